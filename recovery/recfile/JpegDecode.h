#pragma once
// Decodes one JPEG picture from memory into a planar 4:2:0 picture.
#include <cstdint>

// Parameters of DecodeJpegToYuv. The caller zero-fills the record and sets
// `data` and `data_length` (and the options it wants); on success it
// releases `picture` with ReleaseJpegPicture.
struct _struct_jpeg_decode {
  const uint8_t* data = nullptr;  // in: the JPEG bytes
  int32_t data_length = 0;        // in
  uint8_t* picture = nullptr;     // out: luma plane, then Cb, then Cr
  int32_t picture_size = 0;       // out: width * height * 3 / 2
  int32_t width = 0;              // out: decoded width
  int32_t height = 0;             // out: decoded height, made even
  int32_t image_width = 0;        // out: width stated in the JPEG header
  int32_t image_height = 0;       // out: height stated in the JPEG header
  int32_t scale_denom = 0;        // in: > 1 decodes scaled by 1 / scale_denom
  int32_t full_quality = 0;       // in: 1 keeps the library's default settings
  int32_t grey = 0;               // in: 1 fills both chroma planes with 128
  int32_t no_dither = 0;          // in: 1 switches dithering off
};

// The largest decoded side accepted; a header stating more is treated as
// damaged rather than allocated and decoded.
inline constexpr int32_t kMaxJpegDecodeSide = 8192;

// 0 on success (outputs filled), -1 on any error (nothing to release).
int DecodeJpegToYuv(_struct_jpeg_decode& decode);
// The picture size DecodeJpegToYuv (all options zero) would give, from the
// start of the decode alone where the rest provably cannot fail: 0 with
// `width` and `height` (made even) filled; kJpegSizeFails where the decode
// fails for certain; kJpegSizeUndecided where only the full decode can tell.
// The one failure it cannot foresee is a picture the memory cannot hold.
inline constexpr int kJpegSizeFails = -1;
inline constexpr int kJpegSizeUndecided = -2;
int ProbeJpegSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height);
// Frees the picture of a successful decode and clears the pointer.
void ReleaseJpegPicture(_struct_jpeg_decode& decode);
