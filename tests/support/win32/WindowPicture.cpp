/*
 * Copies a window's pixels from the display with GDI and stores them as a PNG that is put together
 * by hand. SaveWindowPicture joins the two halves: CaptureWindow fills a vector of pixels,
 * EncodePng turns it into the bytes of a file, and WriteFile writes them. No image library is
 * needed, since StoredZlib wraps the rows without compressing them and PutChunk adds lengths and
 * checksums. A window just shown must be painted before it is captured, which PumpMessages gives
 * it time for.
 */
#include "tests/support/win32/WindowPicture.h"

#include <cstdint>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testsupport {
namespace {

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts `data` alone, while the checksum covers the type as well. IEND therefore has
// length 0 but still a checksum over its four letters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const std::string body = type + data;
  out += body;
  PutBig32(out, Crc32(body));
}

// The image rows as a zlib stream of stored (uncompressed) blocks: large
// files, but no compressor needed.
std::string StoredZlib(const std::string& raw) {
  // The two header bytes read as one number must be a multiple of 31: 0x7801 is 30721, or 31 *
  // 991.
  std::string out("\x78\x01", 2);
  // The two running sums of Adler-32 over the uncompressed bytes. Reducing them after every byte
  // keeps them far from overflowing.
  uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  size_t at = 0;
  // A block's length has 16 bits, so 100000 bytes become a block of 65535 and a final one of
  // 34465. The loop tests at its end because even empty input needs one block marked as final.
  do {
    const size_t length = std::min<size_t>(65535, raw.size() - at);
    out += static_cast<char>(at + length == raw.size() ? 1 : 0);
    // Length and complement go low byte first, unlike the checksum after the blocks, which goes
    // high byte first.
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  PutBig32(out, (b << 16) | a);
  return out;
}

std::string EncodePng(int width, int height, const std::vector<uint32_t>& bgra) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = bgra[static_cast<size_t>(y) * width + x];
      raw += static_cast<char>((pixel >> 16) & 0xFF);
      raw += static_cast<char>((pixel >> 8) & 0xFF);
      raw += static_cast<char>(pixel & 0xFF);
    }
  }
  std::string header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  // The length is given because the zero bytes would otherwise end the literal early.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace

bool CaptureWindow(HWND window, int& width, int& height, std::vector<uint32_t>& pixels) {
  RECT bounds;
  if (!GetWindowRect(window, &bounds)) return false;
  width = bounds.right - bounds.left;
  height = bounds.bottom - bounds.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // With the top row first and 32 bits a pixel, rows have no padding and the whole bitmap can be
  // copied in one piece in the order EncodePng expects.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool drawn = false;
  if (memory != nullptr && bitmap != nullptr) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // What the window shows on the display, children included (Wine's
    // PrintWindow draws the background only).
    HDC windowDc = GetWindowDC(window);
    drawn = windowDc != nullptr && BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
    if (windowDc != nullptr) ReleaseDC(window, windowDc);
    // GDI may hold drawing calls back in a batch; they must be finished before the bitmap's memory
    // is read directly.
    GdiFlush();
    if (drawn) {
      const auto* source = static_cast<const uint32_t*>(bits);
      pixels.assign(source, source + static_cast<size_t>(width) * height);
      // The top byte has no defined value in this format; clearing it makes equal colours compare
      // equal.
      for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back first.
    SelectObject(memory, previous);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (memory != nullptr) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return drawn;
}

bool SaveWindowPicture(HWND window, const std::string& path) {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  if (!CaptureWindow(window, width, height, pixels)) return false;
  WriteFile(path, EncodePng(width, height, pixels));
  return Exists(path);
}

void PumpMessages(int milliseconds) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
  // Pending messages are handled at least once, even for 0 milliseconds. The short sleep keeps the
  // wait from using a whole processor.
  do {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  } while (GetTickCount64() < end);
}

}  // namespace testsupport
