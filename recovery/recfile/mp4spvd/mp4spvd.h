#pragma once
// mp4spvd: the picture size of an MPEG-4 Visual stream, read from the
// stream's configuration bytes (visual object sequence, visual object,
// video object and video object layer headers).
#include <cstdint>

#if defined(_WIN32)
#define MP4SPVD_API __declspec(dllexport)
#else
#define MP4SPVD_API __attribute__((visibility("default")))
#endif

// The 20-byte stream information record. Built from bytes only, so its
// layout does not depend on the compiler; the caller zero-fills it.
struct _struct_mp4_stream_info {
  uint8_t reserved0[4];
  uint8_t width[2];   // unsigned 16-bit, little-endian
  uint8_t height[2];  // unsigned 16-bit, little-endian
  uint8_t reserved1[12];
};
static_assert(sizeof(_struct_mp4_stream_info) == 20);

// Result codes of gGetStreamInfo.
inline constexpr int MP4SPVD_OK = 0;
inline constexpr int MP4SPVD_BAD_ARGUMENT = -1;
inline constexpr int MP4SPVD_NO_LAYER = -2;   // no video object layer header found
inline constexpr int MP4SPVD_BAD_LAYER = -3;  // layer header cut short or malformed
inline constexpr int MP4SPVD_NO_SIZE = -4;    // layer without a rectangular picture

extern "C" {
// Reads at most `length` bytes of `config`; on MP4SPVD_OK the width and
// height of the first video object layer are in `info` (a
// _struct_mp4_stream_info). Any other result leaves `info` untouched.
MP4SPVD_API int gGetStreamInfo(const uint8_t* config, int length, void* info);
}
