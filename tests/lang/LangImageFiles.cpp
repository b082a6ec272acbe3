/*
 * Serialises a top-down RGBA image into the bytes of a BMP or ICO file, held in a std::string.
 * Both encoders append strictly in file order, so sizes and offsets are computed up front and must
 * agree with what the pixel loops later append. Integers go out byte by byte in little-endian
 * order, whatever the host's order. Pixels are stored bottom row first and blue first, as both
 * formats expect.
 */
#include "tests/lang/LangImageFiles.h"

#include <cstdint>

namespace testsupport {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// BITMAPINFOHEADER of an uncompressed image; `rows` counts every row stored
// (an icon stores its colour rows and its mask rows).
void PutInfoHeader(std::string& out, uint32_t width, uint32_t rows, uint32_t bits, uint32_t imageBytes) {
  Put32(out, kInfoHeaderSize);
  Put32(out, width);
  Put32(out, rows);
  Put16(out, 1);
  Put16(out, bits);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
}

// The cast comes before the multiplication, so the index is computed in size_t and not in 32 bits.
const uint8_t* PixelAt(const TavLangImage& image, uint32_t x, uint32_t y) {
  return image.rgba + (static_cast<size_t>(y) * image.width + x) * 4;
}

}  // namespace

std::string EncodeBmpFile(const TavLangImage& image) {
  // Rows are padded to a multiple of 4 bytes: width 3 needs 9 bytes and takes 12, width 48 needs
  // exactly 144.
  const uint32_t rowBytes = (image.width * 3 + 3) / 4 * 4;
  const uint32_t imageBytes = rowBytes * image.height;
  // The 14-byte file header plus the info header put the pixels at byte 54.
  const uint32_t offset = 14 + kInfoHeaderSize;
  std::string out = "BM";
  Put32(out, offset + imageBytes);
  Put32(out, 0);
  Put32(out, offset);
  PutInfoHeader(out, image.width, image.height, 24, imageBytes);
  // Testing before decrementing visits height-1 down to 0 and ends without an unsigned wrap;
  // height 0 skips the loop.
  for (uint32_t row = image.height; row-- > 0;) {  // bottom-up
    const size_t start = out.size();
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = PixelAt(image, x, row);
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
    }
    out.append(rowBytes - (out.size() - start), '\0');
  }
  return out;
}

std::string EncodeIcoFile(const TavLangImage& image) {
  // One bit per pixel, rounded up to 32 bits: width 32 takes 4 bytes, width 33 takes 8.
  const uint32_t maskRowBytes = (image.width + 31) / 32 * 4;
  const uint32_t imageBytes = image.width * image.height * 4 + maskRowBytes * image.height;
  const uint32_t offset = 6 + 16;
  std::string out;
  Put16(out, 0);  // ICONDIR
  Put16(out, 1);
  Put16(out, 1);
  // The entry has one byte per dimension; 256 is stored as 0, which the format reads as 256.
  out += static_cast<char>(image.width);  // ICONDIRENTRY
  out += static_cast<char>(image.height);
  out += '\0';
  out += '\0';
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kInfoHeaderSize + imageBytes);
  Put32(out, offset);
  PutInfoHeader(out, image.width, image.height * 2, 32, imageBytes);
  for (uint32_t row = image.height; row-- > 0;) {
    for (uint32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = PixelAt(image, x, row);
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
      out += static_cast<char>(p[3]);
    }
  }
  // The mask: a set bit is a transparent pixel.
  for (uint32_t row = image.height; row-- > 0;) {
    std::string bits(maskRowBytes, '\0');
    for (uint32_t x = 0; x < image.width; ++x) {
      // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Only alpha 0 counts as
      // transparent.
      if (PixelAt(image, x, row)[3] == 0) bits[x / 8] = static_cast<char>(bits[x / 8] | (0x80 >> (x % 8)));
    }
    out += bits;
  }
  return out;
}

}  // namespace testsupport
