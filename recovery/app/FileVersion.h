#pragma once
// The version text of a program or library file, read from the file on disk.
#include <string>

// "a.b.c.d" from the file's version record, followed by "(private build)"
// when the record has a translation and a private-build text; empty when
// the file has no record.
std::string GetFileVersionText(const std::string& path);
