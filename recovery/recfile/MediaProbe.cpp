#include "recovery/recfile/MediaProbe.h"

#include <cstdint>

#include "recovery/recfile/JpegDecode.h"
#include "recovery/recfile/ResolutionCodes.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/mp4spvd/mp4spvd.h"

namespace {

struct PictureSize {
  int32_t width = 640;
  int32_t height = 480;
};

// Decodes the first JPEG picture, which lies at data_offset plus the first
// entry's offset (the first offset need not be 0). False on any failure.
bool ProbeJpegSize(const CTavFile& file, const _struct_file_header& header, PictureSize& size) {
  std::vector<_struct_video_index> first;
  if (header.video_count < 1 || !ReadVideoTable(file, 1, first)) return false;
  const _struct_video_index& entry = first[0];
  if (entry.offset < 0 || entry.size <= 0) return false;
  // A size from a damaged table must lie inside the file before it is
  // allocated.
  const int64_t position = int64_t{header.data_offset} + entry.offset;
  if (position + entry.size > file.Length()) return false;
  TavBuffer buffer;
  if (ReserveBuffer(static_cast<size_t>(entry.size), buffer) != 0) return false;
  if (!file.ReadExactly(position, buffer.get(), static_cast<size_t>(entry.size))) return false;

  _struct_jpeg_decode decode{};
  decode.data = buffer.get();
  decode.data_length = entry.size;
  if (DecodeJpegToYuv(decode) != 0) return false;
  size.width = decode.width;
  size.height = decode.height;
  ReleaseJpegPicture(decode);
  return true;
}

// The MPEG-4 library's answer, or the default size when it has none.
void ProbeMpeg4Size(const _struct_file_header& header, PictureSize& size) {
  _struct_mp4_stream_info info{};
  if (gGetStreamInfo(header.stream_info, sizeof(header.stream_info), &info) != 0) return;
  size.width = info.width[0] | (info.width[1] << 8);
  size.height = info.height[0] | (info.height[1] << 8);
}

}  // namespace

int GetResolutionFromFile(const std::string& path) {
  CTavFile file;
  _struct_file_header header;
  if (!file.Open(path, CTavFile::Mode::ReadOnly) || !ReadFileHeader(file, header)) return 0;

  PictureSize size;
  const int codec = static_cast<int8_t>(header.codec);
  if (codec == 0) {
    if (!ProbeJpegSize(file, header, size)) return 0;
  } else if (codec == 1) {
    ProbeMpeg4Size(header, size);
  } else if (codec >= 2) {
    size.width = StreamInfoWidth(header);
    size.height = StreamInfoHeight(header);
  }
  return ResolutionCodeOf(size.width, size.height);
}
