// Picture-size probing of an arbitrary recording file, the JPEG size probe
// against the full decode, and the JPEG decoder on the raw input bytes with
// the option sets the probe and callers use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/JpegDecode.h"
#include "recovery/recfile/MediaProbe.h"
#include "recovery/recfile/TavHeaderRegion.h"

namespace {

void DecodeWithOptions(const uint8_t* data, size_t size, int scaleDenom, int fullQuality, int grey) {
  _struct_jpeg_decode decode{};
  decode.data = data;
  decode.data_length = static_cast<int32_t>(size);
  decode.scale_denom = scaleDenom;
  decode.full_quality = fullQuality;
  decode.grey = grey;
  decode.no_dither = 1;
  if (DecodeJpegToYuv(decode) != 0) return;
  fuzz::Expect(decode.picture != nullptr, "a decoded picture");
  // A one-row picture decodes to height 0 (the height is made even).
  fuzz::Expect(decode.width > 0 && decode.height >= 0 && decode.width <= kMaxJpegDecodeSide &&
                   decode.height <= kMaxJpegDecodeSide,
               "a decoded size inside the limits");
  fuzz::Expect(decode.picture_size == decode.width * decode.height * 3 / 2, "picture size matches");
  // Touch the whole picture so the sanitizer sees a buffer shorter than stated.
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < decode.picture_size; ++i) sum = sum + decode.picture[i];
  ReleaseJpegPicture(decode);
  fuzz::Expect(decode.picture == nullptr, "released picture pointer cleared");
}

// Where the size probe decides, the full decode must give the same size or
// fail alike.
void ProbeAgreesWithDecode(const uint8_t* data, size_t size) {
  int32_t width = 0;
  int32_t height = 0;
  const int probe = ProbeJpegSize(data, static_cast<int32_t>(size), width, height);
  if (probe == kJpegSizeUndecided) return;
  _struct_jpeg_decode decode{};
  decode.data = data;
  decode.data_length = static_cast<int32_t>(size);
  const int decoded = DecodeJpegToYuv(decode);
  if (decoded == 0) ReleaseJpegPicture(decode);
  fuzz::Expect((probe == 0) == (decoded == 0), "the probe and the decode agree on success");
  if (probe == 0 && decoded == 0) {
    fuzz::Expect(width == decode.width && height == decode.height, "the probe gives the decoded size");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  fuzz::ScratchFolder folder;
  const std::string path = folder.Write("00_20240105070500.tav", data, size);
  if (!path.empty()) {
    const int code = GetResolutionFromFile(path);
    fuzz::Expect(code >= 0 && code <= 69, "resolution code 0 to 69");
    CTavHeaderRegion region;
    region.Read(path);
    fuzz::Expect(ResolutionOfRegion(region) == code, "the region read once gives the same code");
  }
  ProbeAgreesWithDecode(data, size);
  DecodeWithOptions(data, size, 0, 0, 0);
  DecodeWithOptions(data, size, 8, 0, 1);
  DecodeWithOptions(data, size, 2, 1, 0);
  return 0;
}
