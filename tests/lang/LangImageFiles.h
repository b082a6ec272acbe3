#pragma once
// The recovery images (lang/RecoveryImages.cpp) as the files the Windows
// language libraries embed: bitmap 129 as a 24-bit BMP file, icon 130 as an
// ICO file with one 32-bit image and its mask.
#include <string>

#include "platform/LanguageLibraryAbi.h"

namespace testsupport {

std::string EncodeBmpFile(const TavLangImage& image);
std::string EncodeIcoFile(const TavLangImage& image);

}  // namespace testsupport
