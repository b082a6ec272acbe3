// gGetStreamInfo over configuration bytes written field by field here.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "recovery/recfile/mp4spvd/mp4spvd.h"

namespace {

// Packs fields with the most significant bit first. m_used counts the bits taken in the last byte;
// 0 means that the next bit opens a new byte.
class BitWriter {
 public:
  // Writes the low `bits` bits of the value and drops higher ones. On an empty writer, Put(5, 3)
  // sets the bits 101 and leaves the byte 0xA0.
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (m_used == 0) m_bytes.push_back(0);
      if ((value >> i) & 1) m_bytes.back() |= static_cast<uint8_t>(0x80 >> m_used);
      m_used = (m_used + 1) % 8;
    }
  }
  // Stuffing up to the byte border: a 0 bit then ones, as the stream has it.
  void Stuff() {
    // The 0 bit is written even on a byte border, where the stuffing becomes a whole byte 0x7F.
    // With three bits used it adds 01111.
    Put(0, 1);
    while (m_used != 0) Put(1, 1);
  }
  void StartCode(uint8_t code) {
    // Start codes lie on byte borders. A byte that is only partly filled keeps zeros in its
    // remaining bits.
    m_used = 0;
    for (uint8_t b : {uint8_t{0}, uint8_t{0}, uint8_t{1}, code}) m_bytes.push_back(b);
  }
  std::vector<uint8_t> m_bytes;

 private:
  int m_used = 0;
};

// The defaults describe a plain rectangular 352 x 288 layer, and a test case names just what
// differs. Designated initialisers must follow the order of these members.
struct LayerOptions {
  uint32_t width = 352;
  uint32_t height = 288;
  bool layerIdentifier = false;
  bool extendedPar = false;
  bool controlWithVbv = false;
  bool fixedRate = false;
  uint32_t shape = 0;
  uint32_t timeResolution = 30000;
  bool withSequenceHeaders = true;
  bool breakLastMarker = false;
};

// The fields have no separators, so the order and width of each Put matter: one wrong bit count
// shifts everything behind it, the size included.
std::vector<uint8_t> MakeConfig(const LayerOptions& o) {
  BitWriter w;
  if (o.withSequenceHeaders) {
    w.StartCode(0xB0);
    w.Put(0xF5, 8);  // profile_and_level_indication
    w.StartCode(0xB5);
    w.Put(1, 1);  // is_visual_object_identifier
    w.Put(2, 4);  // visual_object_verid
    w.Put(1, 3);  // priority
    w.Put(1, 4);  // visual_object_type: video
    w.Put(0, 1);  // video_signal_type
    w.Stuff();
    w.StartCode(0x00);
  }
  // The layer header starts here; without the sequence headers this is the first start code of the
  // configuration.
  w.StartCode(0x20);
  w.Put(0, 1);
  w.Put(0x11, 8);
  w.Put(o.layerIdentifier ? 1 : 0, 1);
  if (o.layerIdentifier) w.Put(0x5 << 3 | 0x1, 7);  // verid 5, priority 1
  // The value 0xF announces an extended aspect ratio, and only then do its two 8-bit parts follow.
  w.Put(o.extendedPar ? 0xF : 0x1, 4);
  if (o.extendedPar) w.Put(0x0C0B, 16);
  w.Put(o.controlWithVbv ? 1 : 0, 1);
  if (o.controlWithVbv) {
    w.Put(1, 2);  // chroma_format
    w.Put(1, 1);  // low_delay
    w.Put(1, 1);  // vbv_parameters
    // The vbv fields take 3 * 16 + 3 + 11 + 1 + 16 = 79 bits, marker bits included, which a reader
    // must skip exactly.
    for (int i = 0; i < 3; ++i) {
      w.Put(0x1234, 15);
      w.Put(1, 1);
    }
    w.Put(5, 3);
    w.Put(0x123, 11);
    w.Put(1, 1);
    w.Put(0x1234, 15);
    w.Put(1, 1);
  }
  // Shape 2, binary only, carries no size in the standard. This builder still writes width and
  // height for it, so the reader has to decide by the shape.
  w.Put(o.shape, 2);
  w.Put(1, 1);
  w.Put(o.timeResolution, 16);
  w.Put(1, 1);
  w.Put(o.fixedRate ? 1 : 0, 1);
  // The width of this field depends on timeResolution, so a case that combines fixedRate with
  // another resolution may need a different bit count.
  if (o.fixedRate) w.Put(1001, 15);  // 30000 needs 15 bits
  w.Put(1, 1);
  w.Put(o.width, 13);
  w.Put(1, 1);
  w.Put(o.height, 13);
  w.Put(o.breakLastMarker ? 0 : 1, 1);
  w.Put(0, 1);  // interlaced
  w.Stuff();
  return w.m_bytes;
}

struct Result {
  int code;
  uint32_t width;
  uint32_t height;
};

Result Probe(const std::vector<uint8_t>& bytes, int length) {
  _struct_mp4_stream_info info{};
  const int code = gGetStreamInfo(bytes.data(), length, &info);
  // The record holds each side as two bytes, low byte first: 352 is 0x0160, stored as 60 01.
  return {code, static_cast<uint32_t>(info.width[0] | info.width[1] << 8),
          static_cast<uint32_t>(info.height[0] | info.height[1] << 8)};
}

// Configurations are padded to the 32 bytes of the header field.
Result Probe32(std::vector<uint8_t> bytes) {
  // resize would also cut a longer configuration, which is why the size test first asserts that it
  // fits in 32 bytes.
  bytes.resize(32, 0);
  return Probe(bytes, 32);
}

TEST(Mp4StreamInfo, ReadsTheLayerSizeThroughEveryOptionalField) {
  struct Case {
    const char* name = nullptr;
    LayerOptions options;
  };
  const Case cases[] = {
      {"plain", {}},
      {"layer identifier", {.width = 1280, .height = 720, .layerIdentifier = true}},
      {"extended aspect ratio", {.width = 1920, .height = 1080, .extendedPar = true}},
      {"control parameters with vbv",
       {.width = 720, .height = 576, .controlWithVbv = true, .withSequenceHeaders = false}},
      {"fixed vop rate", {.width = 640, .height = 480, .fixedRate = true}},
      {"no sequence headers", {.width = 176, .height = 144, .withSequenceHeaders = false}},
      {"largest 13-bit size", {.width = 8191, .height = 8191}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> config = MakeConfig(c.options);
    ASSERT_LE(config.size(), 32u);
    const Result r = Probe32(config);
    EXPECT_EQ(r.code, MP4SPVD_OK);
    EXPECT_EQ(r.width, c.options.width);
    EXPECT_EQ(r.height, c.options.height);
  }
}

TEST(Mp4StreamInfo, RejectsDamagedOrForeignConfigurations) {
  std::vector<uint8_t> good = MakeConfig({});
  good.resize(32, 0);
  const std::vector<uint8_t> zeros(32, 0);
  std::vector<uint8_t> garbage(32);
  // Neighbouring bytes differ by 37 modulo 256, so two zeros never meet and no start code can
  // arise.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);

  EXPECT_EQ(Probe(zeros, 32).code, MP4SPVD_NO_LAYER);
  EXPECT_EQ(Probe(garbage, 32).code, MP4SPVD_NO_LAYER);
  EXPECT_EQ(Probe32(MakeConfig({.breakLastMarker = true})).code, MP4SPVD_BAD_LAYER);
  EXPECT_EQ(Probe32(MakeConfig({.timeResolution = 0})).code, MP4SPVD_BAD_LAYER);
  EXPECT_EQ(Probe32(MakeConfig({.width = 0})).code, MP4SPVD_BAD_LAYER);
  EXPECT_EQ(Probe32(MakeConfig({.shape = 2})).code, MP4SPVD_NO_SIZE);
  EXPECT_EQ(gGetStreamInfo(nullptr, 32, nullptr), MP4SPVD_BAD_ARGUMENT);
  EXPECT_EQ(Probe(good, 0).code, MP4SPVD_BAD_ARGUMENT);
}

TEST(Mp4StreamInfo, NeverReadsPastTheGivenLength) {
  // Every cut short of the last marker bit fails without touching the
  // record; each cut lies in a buffer of exactly its length, so under the
  // sanitizers an over-read would also stop the test.
  const std::vector<uint8_t> config = MakeConfig({.controlWithVbv = true});
  // Zero means that no length has succeeded yet; if none ever does, the final check fails.
  size_t firstGood = 0;
  for (size_t length = 1; length <= config.size() && firstGood == 0; ++length) {
    std::vector<uint8_t> cut(config.begin(), config.begin() + static_cast<long>(length));
    _struct_mp4_stream_info info{};
    if (gGetStreamInfo(cut.data(), static_cast<int>(cut.size()), &info) == MP4SPVD_OK) {
      firstGood = length;
    } else {
      // The low bytes are enough to show a write, since 352 and 288 end in 0x60 and 0x20, both
      // non-zero.
      EXPECT_EQ(info.width[0] | info.height[0], 0) << length;
    }
  }
  // After the last marker come one interlaced bit and one to eight stuffing bits, at most nine
  // bits. The size can therefore be complete no more than two bytes before the end; an earlier
  // success would mean bits were read that the cut does not hold.
  EXPECT_GE(firstGood, config.size() - 2);
}

}  // namespace
