#pragma once
// A libjpeg data source that reads from a block of memory, for the
// release 6b interface, which has none of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// Installs the memory source over `data` (`length` bytes) on a created
// decompressor. The source record and its 4096-byte transfer buffer come
// from the decompressor's permanent pool when first needed.
void InstallJpegMemorySource(j_decompress_ptr cinfo, const uint8_t* data, size_t length);

// The data the library has not read yet on a decompressor whose source is
// the memory source: from its read position to the end. Empty once the data
// has ended (the source then hands over only false end-of-image markers).
void JpegMemorySourceRest(j_decompress_ptr cinfo, const uint8_t*& rest, size_t& length);
