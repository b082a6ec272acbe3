// GetResolutionFromFile and ResolutionOfRegion: the picture size of a
// recording by its codec, and its resolution code.
#include "recovery/recfile/MediaProbe.h"

#include <cstdint>

#include "recovery/recfile/JpegDecode.h"
#include "recovery/recfile/ResolutionCodes.h"
#include "recovery/recfile/TavBuffer.h"
#include "recovery/recfile/TavTables.h"
#include "recovery/recfile/mp4spvd/mp4spvd.h"

namespace {

struct PictureSize {
  int32_t width = 640;
  int32_t height = 480;
};

// The size the full decode of a JPEG picture gives.
bool DecodedJpegSize(const uint8_t* data, int32_t length, PictureSize& size) {
  _struct_jpeg_decode decode{};
  decode.data = data;
  decode.data_length = length;
  if (DecodeJpegToYuv(decode) != 0) return false;
  size.width = decode.width;
  size.height = decode.height;
  ReleaseJpegPicture(decode);
  return true;
}

// The same size from the start of the decode where that settles it.
bool ProbedJpegSize(const uint8_t* data, int32_t length, PictureSize& size) {
  int32_t width = 0;
  int32_t height = 0;
  const int probe = ProbeJpegSize(data, length, width, height);
  if (probe == kJpegSizeUndecided) return DecodedJpegSize(data, length, size);
  if (probe != 0) return false;
  size.width = width;
  size.height = height;
  return true;
}

// Reads the first JPEG picture, which lies at data_offset plus the first
// entry's offset (the first offset need not be 0), and learns its size with
// `sizeOf`. False on any failure.
template <typename Source, typename SizeOf>
bool ProbeJpegSizeOf(const Source& file, const _struct_file_header& header, SizeOf sizeOf,
                     PictureSize& size) {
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
  return sizeOf(buffer.get(), entry.size, size);
}

// The MPEG-4 library's answer, or the default size when it has none.
void ProbeMpeg4Size(const _struct_file_header& header, PictureSize& size) {
  _struct_mp4_stream_info info{};
  if (gGetStreamInfo(header.stream_info, sizeof(header.stream_info), &info) != 0) return;
  size.width = info.width[0] | (info.width[1] << 8);
  size.height = info.height[0] | (info.height[1] << 8);
}

// The resolution code from the header of an open file or a region read
// from it, the JPEG size learned with `jpegSizeOf`.
template <typename Source, typename SizeOf>
int ResolutionOf(const Source& file, SizeOf jpegSizeOf) {
  _struct_file_header header;
  if (!ReadFileHeader(file, header)) return 0;

  PictureSize size;
  switch (ProbedVideoKindOfCodec(header.codec)) {
    case TavVideoKind::Jpeg:
      if (!ProbeJpegSizeOf(file, header, jpegSizeOf, size)) return 0;
      break;
    case TavVideoKind::Mpeg4: ProbeMpeg4Size(header, size); break;
    case TavVideoKind::H264:
      size.width = StreamInfoWidth(header);
      size.height = StreamInfoHeight(header);
      break;
    case TavVideoKind::Unknown: break;
  }
  return ResolutionCodeOf(size.width, size.height);
}

}  // namespace

int GetResolutionFromFile(const std::string& path) {
  CTavFile file;
  if (!file.Open(path, CTavFile::Mode::ReadOnly)) return 0;
  return ResolutionOf(file, DecodedJpegSize);
}

int ResolutionOfRegion(const CTavHeaderRegion& region) {
  switch (region.GetState()) {
    case CTavHeaderRegion::State::Read: return ResolutionOf(region, ProbedJpegSize);
    case CTavHeaderRegion::State::Failed: return GetResolutionFromFile(region.Path());
    default: return 0;
  }
}
