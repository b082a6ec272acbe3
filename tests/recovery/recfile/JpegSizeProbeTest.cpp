// ProbeJpegSize against the full DecodeJpegToYuv: wherever the probe
// decides, the decode gives the same size or fails alike. Pictures of every
// size of the resolution table, other codings, and damaged ones.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "recovery/recfile/JpegDecode.h"
#include "recovery/recfile/TavFormat.h"

namespace {

struct Coding {
  int components = 3;  // 1 grey, 3 colour
  bool progressive = false;
  bool arithmetic = false;
  int restartRows = 0;   // restart interval in MCU rows
  int lumaSampling = 2;  // 2: 4:2:0, 1: 4:4:4
};

struct EncodeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void EncodeFailed(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<EncodeError*>(cinfo->err)->jump, 1);
}

// A small gradient picture, cheap to make at any size.
std::vector<uint8_t> Encode(int width, int height, const Coding& coding = {}) {
  jpeg_compress_struct cinfo{};
  EncodeError error{};
  cinfo.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = EncodeFailed;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(out);  // NOLINT(cppcoreguidelines-no-malloc): jpeg_mem_dest's buffer comes from malloc
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = coding.components;
  cinfo.in_color_space = coding.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 50, TRUE);
  if (coding.progressive) jpeg_simple_progression(&cinfo);
  cinfo.arith_code = coding.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = coding.restartRows;
  if (coding.components == 3) {
    cinfo.comp_info[0].h_samp_factor = coding.lumaSampling;
    cinfo.comp_info[0].v_samp_factor = coding.lumaSampling;
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * static_cast<size_t>(coding.components));
  while (cinfo.next_scanline < cinfo.image_height) {
    for (size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<uint8_t>((i * 7 + size_t{cinfo.next_scanline} * 3) & 0xFF);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);  // NOLINT(cppcoreguidelines-no-malloc): jpeg_mem_dest's buffer comes from malloc
  return bytes;
}

struct Outcome {
  int probe = 0;
  int32_t width = 0, height = 0;
};

// Probes and decodes `bytes`; fails the test where they disagree.
Outcome ProbeAgreesWithDecode(const std::vector<uint8_t>& bytes) {
  Outcome outcome;
  const auto* data = bytes.empty() ? nullptr : bytes.data();
  const auto length = static_cast<int32_t>(bytes.size());
  outcome.probe = ProbeJpegSize(data, length, outcome.width, outcome.height);
  _struct_jpeg_decode decode{};
  decode.data = data;
  decode.data_length = length;
  const int decoded = DecodeJpegToYuv(decode);
  if (decoded == 0) ReleaseJpegPicture(decode);
  if (outcome.probe == 0) {
    EXPECT_EQ(decoded, 0) << "the probe gave a size where the decode fails";
    EXPECT_EQ(outcome.width, decode.width);
    EXPECT_EQ(outcome.height, decode.height);
  } else if (outcome.probe == kJpegSizeFails) {
    EXPECT_NE(decoded, 0) << "the probe gave up where the decode succeeds";
  } else {
    EXPECT_EQ(outcome.probe, kJpegSizeUndecided);
  }
  return outcome;
}

const int kTableSizes[][2] = {
    {320, 240},   {160, 120},   {1280, 1024}, {192, 144},   {1280, 960},  {8192, 4320}, {7680, 4320},
    {4096, 2160}, {3840, 2400}, {3840, 2160}, {3200, 2400}, {2560, 1600}, {2304, 1728}, {2048, 1536},
    {2048, 1152}, {2048, 1080}, {1920, 1200}, {1920, 1080}, {1680, 1050}, {1600, 1200}, {1600, 768},
    {1440, 1080}, {1440, 900},  {1400, 1050}, {1366, 768},  {1280, 800},  {1280, 768},  {1280, 720},
    {1280, 600},  {1152, 870},  {1152, 864},  {1120, 750},  {1024, 768},  {1024, 600},  {1024, 576},
    {1024, 480},  {864, 480},   {854, 480},   {832, 624},   {800, 600},   {800, 480},   {768, 576},
    {720, 576},   {720, 483},   {720, 480},   {704, 576},   {704, 480},   {704, 288},   {704, 240},
    {640, 400},   {640, 350},   {640, 200},   {480, 320},   {400, 240},   {352, 288},   {352, 240},
    {320, 180},   {176, 144},   {176, 120},   {128, 96},    {2560, 1440}, {1600, 1050}, {1600, 1024},
    {1600, 900},  {960, 480},   {720, 486},   {640, 360},   {400, 300},   {960, 720},
};

TEST(JpegSizeProbe, EverySizeOfTheTableIsDecidedAsTheDecodeGivesIt) {
  for (const auto& size : kTableSizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    const Outcome outcome = ProbeAgreesWithDecode(Encode(size[0], size[1]));
    EXPECT_EQ(outcome.probe, 0);
    EXPECT_EQ(outcome.width, size[0]);
    EXPECT_EQ(outcome.height, size[1] & ~1);
  }
}

TEST(JpegSizeProbe, OddHeightsTinyPicturesAndSidesBeyondTheLimit) {
  const int sizes[][2] = {{1, 1}, {1, 2}, {3, 1}, {17, 9}, {640, 481}, {8192, 8}, {8193, 8}, {8, 8193}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1]);
    const Outcome outcome = ProbeAgreesWithDecode(Encode(size[0], size[1], {1}));
    const bool tooLarge = size[0] > kMaxJpegDecodeSide || size[1] > kMaxJpegDecodeSide;
    EXPECT_EQ(outcome.probe, tooLarge ? kJpegSizeFails : 0);
  }
}

TEST(JpegSizeProbe, OtherCodingsAreDecidedOnlyWhenSequentialAndHuffmanCoded) {
  struct Case {
    const char* name = nullptr;
    Coding coding;
    bool decided = false;
  };
  const Case cases[] = {
      {"grey", {1}, true},
      {"4:4:4", {3, false, false, 0, 1}, true},
      {"restart markers", {3, false, false, 1}, true},
      {"progressive", {3, true}, false},
      {"arithmetic", {3, false, true}, false},
      {"grey progressive", {1, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = Encode(352, 288, c.coding);
    ASSERT_FALSE(bytes.empty());
    const Outcome outcome = ProbeAgreesWithDecode(bytes);
    EXPECT_EQ(outcome.probe == 0, c.decided);
  }
}

// Offset of the entropy-coded data: just after the SOS segment.
size_t ScanStart(const std::vector<uint8_t>& bytes) {
  for (size_t i = 2; i + 3 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) return i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
  return 0;
}

TEST(JpegSizeProbe, DamagedPicturesNeverGetASizeTheDecodeWouldNotGive) {
  const std::vector<uint8_t> good = Encode(320, 240, {3, false, false, 2});
  const size_t scan = ScanStart(good);
  ASSERT_GT(scan, 0u);
  std::vector<std::vector<uint8_t>> damaged;
  // Cut in the headers, at the scan, inside it and just before the end.
  for (size_t cut :
       {size_t{1}, size_t{2}, size_t{20}, scan - 1, scan, scan + 100, good.size() - 2, good.size() - 1})
    damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
  // Markers that the end of the decode reads after the scan.
  const std::vector<std::vector<uint8_t>> markers = {
      {0xFF, 0xD8},                          // a second start of image
      {0xFF, 0xC0, 0x00, 0x02},              // a second frame header
      {0xFF, 0xDA, 0x00, 0x02},              // a second scan
      {0xFF, 0xC4, 0x00, 0x03, 0x55},        // a damaged Huffman table
      {0xFF, 0xDB, 0x00, 0x03, 0x77},        // a damaged quantisation table
      {0xFF, 0x05},                          // an unknown marker
      {0xFF, 0xFE, 0x00, 0x04, 0x41, 0x42},  // a comment, harmless
      {0xFF, 0xD3},                          // an unexpected restart marker
  };
  for (const auto& marker : markers) {
    for (size_t at : {scan + 10, good.size() - 2}) {
      std::vector<uint8_t> bytes = good;
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), marker.begin(), marker.end());
      damaged.push_back(bytes);
    }
  }
  // Trailing bytes after the end of image, and a missing end of image.
  std::vector<uint8_t> trailing = good;
  trailing.insert(trailing.end(), {0xFF, 0xD8, 0xFF, 0xC0, 0x12});
  damaged.push_back(trailing);
  damaged.emplace_back(good.begin(), good.end() - 2);
  // Random bytes overwritten anywhere, many times.
  std::mt19937 random(7);
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> bytes = good;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t at = random() % bytes.size();
      bytes[at] = (random() % 3 == 0) ? 0xFF : static_cast<uint8_t>(random());
    }
    damaged.push_back(bytes);
  }
  int sizes = 0, failures = 0;
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const int probe = ProbeAgreesWithDecode(damaged[i]).probe;
    sizes += probe == 0;
    failures += probe == kJpegSizeFails;
  }
  // Damage inside the scan data alone is decided; the probe is not a mere
  // fallback to the decode for damaged pictures.
  EXPECT_GT(sizes, 50);
  EXPECT_GT(failures, 10);
}

TEST(JpegSizeProbe, NoDataFailsAsTheDecodeDoes) {
  ProbeAgreesWithDecode({});
  ProbeAgreesWithDecode({0xFF, 0xD8});
  ProbeAgreesWithDecode({0x12, 0x34, 0x56});
  int32_t width = 0, height = 0;
  EXPECT_EQ(ProbeJpegSize(nullptr, 10, width, height), kJpegSizeFails);
}

}  // namespace
