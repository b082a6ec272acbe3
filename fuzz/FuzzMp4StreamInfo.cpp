// The MPEG-4 stream information reader on arbitrary configuration bytes. The
// bytes are copied to a buffer of exactly their length so a read past the
// stated length is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/mp4spvd/mp4spvd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::unique_ptr<uint8_t[]> config(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(config.get(), data, size);

  _struct_mp4_stream_info info{};
  _struct_mp4_stream_info before = info;
  const int result = gGetStreamInfo(config.get(), static_cast<int>(size), &info);
  fuzz::Expect(result <= 0 && result >= MP4SPVD_NO_SIZE, "a known result code");
  if (result != MP4SPVD_OK) {
    fuzz::Expect(std::memcmp(&info, &before, sizeof(info)) == 0, "a failure leaves the record untouched");
  }
  // A null buffer or a negative length must be refused, not read.
  fuzz::Expect(gGetStreamInfo(nullptr, static_cast<int>(size), &info) == MP4SPVD_BAD_ARGUMENT || size == 0,
               "null bytes refused");
  gGetStreamInfo(config.get(), -static_cast<int>(size) - 1, &info);
  return 0;
}
