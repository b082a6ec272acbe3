// gGetStreamInfo: walks the start codes of an MPEG-4 Visual configuration
// and reads the picture size from the first video object layer header.
#include "recovery/recfile/mp4spvd/mp4spvd.h"

#include <cstddef>
#include <cstring>

#include "recovery/recfile/mp4spvd/BitReader.h"

namespace mp4spvd {
namespace {

constexpr uint32_t kVisualObjectSequence = 0xB0;
constexpr uint32_t kVisualObject = 0xB5;
constexpr uint32_t kLayerFirst = 0x20;
constexpr uint32_t kLayerLast = 0x2F;

constexpr uint32_t kShapeRectangular = 0;
constexpr uint32_t kShapeGrayscale = 3;
constexpr uint32_t kExtendedPar = 0xF;
constexpr uint32_t kVisualObjectTypeVideo = 1;

// Index of the code byte of the next 00 00 01 xx at or after `from`, or
// `size` when there is none.
size_t FindStartCode(const uint8_t* data, size_t size, size_t from) {
  for (size_t i = from; i + 3 < size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i + 3;
  }
  return size;
}

// Bits needed to write (resolution - 1), at least 1.
int TimeIncrementBits(uint32_t resolution) {
  int bits = 1;
  while (bits < 16 && (1u << bits) < resolution) ++bits;
  return bits;
}

struct LayerSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The fields before the shape: type, identifier, aspect ratio and the
// optional control parameters with their VBV block.
bool SkipLayerPreamble(BitReader& bits, uint32_t& verid) {
  uint32_t flag = 0;
  uint32_t value = 0;
  if (!bits.Skip(1 + 8)) return false;    // random_accessible_vol, video_object_type_indication
  if (!bits.Read(1, flag)) return false;  // is_object_layer_identifier
  if (flag && (!bits.Read(4, verid) || !bits.Skip(3))) return false;
  if (!bits.Read(4, value)) return false;  // aspect_ratio_info
  if (value == kExtendedPar && !bits.Skip(8 + 8)) return false;
  if (!bits.Read(1, flag)) return false;  // vol_control_parameters
  if (!flag) return true;
  if (!bits.Skip(2 + 1)) return false;    // chroma_format, low_delay
  if (!bits.Read(1, flag)) return false;  // vbv_parameters
  if (!flag) return true;
  return bits.Skip(15) && bits.ReadMarker() && bits.Skip(15) && bits.ReadMarker() &&  // bit rate
         bits.Skip(15) && bits.ReadMarker() && bits.Skip(3) &&                        // buffer size
         bits.Skip(11) && bits.ReadMarker() && bits.Skip(15) && bits.ReadMarker();    // occupancy
}

// Parses one video_object_layer header (the bytes after its start code).
int ParseLayer(const uint8_t* data, size_t size, uint32_t verid, LayerSize& out) {
  BitReader bits(data, size);
  if (!SkipLayerPreamble(bits, verid)) return MP4SPVD_BAD_LAYER;

  uint32_t shape = 0;
  if (!bits.Read(2, shape)) return MP4SPVD_BAD_LAYER;
  if (shape == kShapeGrayscale && verid != 1 && !bits.Skip(4)) return MP4SPVD_BAD_LAYER;
  if (!bits.ReadMarker()) return MP4SPVD_BAD_LAYER;

  uint32_t resolution = 0;
  if (!bits.Read(16, resolution) || resolution == 0) return MP4SPVD_BAD_LAYER;
  if (!bits.ReadMarker()) return MP4SPVD_BAD_LAYER;
  uint32_t fixedRate = 0;
  if (!bits.Read(1, fixedRate)) return MP4SPVD_BAD_LAYER;
  if (fixedRate && !bits.Skip(TimeIncrementBits(resolution))) return MP4SPVD_BAD_LAYER;

  // Only a rectangular layer states its size; other shapes carry masks.
  if (shape != kShapeRectangular) return MP4SPVD_NO_SIZE;
  LayerSize size13;
  if (!bits.ReadMarker() || !bits.Read(13, size13.width) || !bits.ReadMarker() ||
      !bits.Read(13, size13.height) || !bits.ReadMarker()) {
    return MP4SPVD_BAD_LAYER;
  }
  if (size13.width == 0 || size13.height == 0) return MP4SPVD_BAD_LAYER;
  out = size13;
  return MP4SPVD_OK;
}

// A visual object header gives the version that later layers inherit, and
// tells whether the object is video at all.
bool ParseVisualObject(const uint8_t* data, size_t size, uint32_t& verid) {
  BitReader bits(data, size);
  uint32_t flag = 0;
  uint32_t type = 0;
  if (!bits.Read(1, flag)) return false;  // is_visual_object_identifier
  if (flag && (!bits.Read(4, verid) || !bits.Skip(3))) return false;
  return bits.Read(4, type) && type == kVisualObjectTypeVideo;
}

int ParseConfiguration(const uint8_t* data, size_t size, LayerSize& out) {
  uint32_t verid = 1;
  bool videoObject = true;
  size_t code = FindStartCode(data, size, 0);
  while (code < size) {
    const uint32_t value = data[code];
    const size_t body = code + 1;
    const size_t next = FindStartCode(data, size, body);
    const size_t bodyEnd = next < size ? next - 3 : size;
    const size_t bodySize = bodyEnd > body ? bodyEnd - body : 0;
    if (value == kVisualObjectSequence) {
      verid = 1;
      videoObject = true;
    } else if (value == kVisualObject) {
      verid = 1;
      videoObject = ParseVisualObject(data + body, bodySize, verid);
    } else if (value >= kLayerFirst && value <= kLayerLast && videoObject) {
      return ParseLayer(data + body, bodySize, verid, out);
    }
    // Video object headers (0x00-0x1F) carry no fields; user data and
    // other codes are skipped.
    code = next;
  }
  return MP4SPVD_NO_LAYER;
}

void WriteLe16(uint8_t* target, uint32_t value) {
  target[0] = static_cast<uint8_t>(value & 0xFF);
  target[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace
}  // namespace mp4spvd

extern "C" MP4SPVD_API int gGetStreamInfo(const uint8_t* config, int length, void* info) {
  if (config == nullptr || info == nullptr || length <= 0) return MP4SPVD_BAD_ARGUMENT;
  mp4spvd::LayerSize size;
  const int result = mp4spvd::ParseConfiguration(config, static_cast<size_t>(length), size);
  if (result != MP4SPVD_OK) return result;
  auto* record = static_cast<_struct_mp4_stream_info*>(info);
  mp4spvd::WriteLe16(record->width, size.width);
  mp4spvd::WriteLe16(record->height, size.height);
  return MP4SPVD_OK;
}
