// MPEG-4 and H.264 entry data and the MPEG-4 stream configuration.
#include "tools/tavgen/TavGen.h"
#include "tools/tavgen/TavGenRandom.h"

namespace tavgen {
namespace {

class BitWriter {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) PutBit((value >> i) & 1u);
  }
  void PutBit(uint32_t bit) {
    if (m_used == 0) m_bytes.push_back(0);
    if (bit) m_bytes.back() |= static_cast<uint8_t>(0x80u >> m_used);
    m_used = (m_used + 1) % 8;
  }
  // next_start_code(): one zero bit, then ones up to the byte border.
  void AlignWithStuffing() {
    PutBit(0);
    while (m_used != 0) PutBit(1);
  }
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  int m_used = 0;
};

void Append(std::vector<uint8_t>& to, std::initializer_list<uint8_t> bytes) { to.insert(to.end(), bytes); }

// Payload bytes without 00 (so no start code can appear inside an entry) and
// without FF (so no JPEG marker appears either).
void AppendPayload(std::vector<uint8_t>& to, size_t count, uint32_t seed) {
  Random random(seed);
  for (size_t i = 0; i < count; ++i) to.push_back(static_cast<uint8_t>(random.Between(1, 254)));
}

}  // namespace

std::vector<uint8_t> MakeMpeg4Config(int width, int height) {
  std::vector<uint8_t> config;
  Append(config, {0x00, 0x00, 0x01, 0xB0, 0x03});  // visual object sequence, simple profile L3
  Append(config, {0x00, 0x00, 0x01, 0xB5});        // visual object
  BitWriter vo;
  vo.Put(0, 1);  // is_visual_object_identifier
  vo.Put(1, 4);  // visual_object_type: video
  vo.Put(0, 1);  // video_signal_type
  vo.AlignWithStuffing();
  config.insert(config.end(), vo.Bytes().begin(), vo.Bytes().end());
  Append(config, {0x00, 0x00, 0x01, 0x00});  // video object 0
  Append(config, {0x00, 0x00, 0x01, 0x20});  // video object layer 0
  BitWriter vol;
  vol.Put(0, 1);    // random_accessible_vol
  vol.Put(1, 8);    // video_object_type_indication: simple object
  vol.Put(0, 1);    // is_object_layer_identifier
  vol.Put(1, 4);    // aspect_ratio_info: square pixels
  vol.Put(0, 1);    // vol_control_parameters
  vol.Put(0, 2);    // video_object_layer_shape: rectangular
  vol.Put(1, 1);    // marker
  vol.Put(30, 16);  // vop_time_increment_resolution
  vol.Put(1, 1);    // marker
  vol.Put(0, 1);    // fixed_vop_rate
  vol.Put(1, 1);    // marker
  vol.Put(static_cast<uint32_t>(width) & 0x1FFF, 13);
  vol.Put(1, 1);  // marker
  vol.Put(static_cast<uint32_t>(height) & 0x1FFF, 13);
  vol.Put(1, 1);  // marker
  vol.Put(0, 1);  // interlaced
  vol.Put(1, 1);  // obmc_disable
  vol.Put(0, 1);  // sprite_enable
  vol.Put(0, 1);  // not_8_bit
  vol.Put(0, 1);  // quant_type
  vol.Put(1, 1);  // complexity_estimation_disable
  vol.Put(1, 1);  // resync_marker_disable
  vol.Put(0, 1);  // data_partitioned
  vol.Put(0, 1);  // scalability
  vol.AlignWithStuffing();
  config.insert(config.end(), vol.Bytes().begin(), vol.Bytes().end());
  config.resize(32, 0);
  return config;
}

std::vector<uint8_t> MakeMpeg4Vop(bool intra, int bytes, uint32_t seed) {
  // The start of an entry is built whole: GCC 12 at -O3 takes appending it
  // to a new vector for a write into a region of size 0.
  std::vector<uint8_t> vop = {
      0x00, 0x00, 0x01, 0xB6,
      static_cast<uint8_t>(intra ? 0x10 : 0x50)};  // vop_coding_type I or P, then time bits
  if (bytes > 5) AppendPayload(vop, static_cast<size_t>(bytes - 5), seed);
  return vop;
}

std::vector<uint8_t> MakeH264AccessUnit(bool idr, int bytes, uint32_t seed) {
  // Access unit delimiter, then the start of the slice (built whole, as above).
  std::vector<uint8_t> unit = {
      0x00, 0x00, 0x01, 0x09, 0x10, 0x00, 0x00, 0x01, static_cast<uint8_t>(idr ? 0x65 : 0x41)};
  if (bytes > 9) AppendPayload(unit, static_cast<size_t>(bytes - 9), seed);
  return unit;
}

}  // namespace tavgen
