// DecodeJpegToYuv over pictures encoded by the recording generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "recovery/recfile/JpegDecode.h"
#include "recovery/recfile/TavFormat.h"
#include "tools/tavgen/TavGen.h"

namespace {

// FF C0 is the marker that opens a baseline frame header; the stated height and width follow it at
// fixed distances.
constexpr std::array<uint8_t, 2> kStartOfFrame = {0xFF, 0xC0};

// Owns one decode record. The destructor releases the picture on every path, after a failed decode
// too, and copying is deleted because two copies would release the same picture twice.
struct Decoded {
  int result = -1;
  _struct_jpeg_decode record{};
  Decoded() = default;
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;
  ~Decoded() { ReleaseJpegPicture(record); }
};

// The record only borrows the bytes of `jpeg`, so the vector must stay alive and unchanged until
// the call returns.
void Decode(const std::vector<uint8_t>& jpeg, Decoded& out, int32_t scale = 0, int32_t grey = 0) {
  out.record.data = jpeg.data();
  out.record.data_length = static_cast<int32_t>(jpeg.size());
  out.record.scale_denom = scale;
  out.record.grey = grey;
  out.result = DecodeJpegToYuv(out.record);
}

TEST(JpegDecode, GivesThePlanarPictureAndItsSizes) {
  struct Case {
    int width, height, scale;
    int32_t decodedWidth, decodedHeight;
  };
  // A scale of 2 halves both sides, so 640 x 480 gives 320 x 240 and a picture_size of 320 * 240 *
  // 3 / 2 = 115200. The odd height is rounded down after decoding, while the odd width 35 is kept:
  // 35 * 16 * 3 / 2 = 840.
  const Case cases[] = {
      {320, 240, 0, 320, 240},
      {720, 483, 0, 720, 482},  // an odd height loses its last row
      {640, 480, 2, 320, 240},
      {35, 17, 0, 35, 16},  // odd width: chroma keeps whole 2 x 2 blocks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "/" << c.scale);
    const std::vector<uint8_t> jpeg = tavgen::EncodeJpegPicture(c.width, c.height, 3, 7, 80);
    ASSERT_FALSE(jpeg.empty());
    Decoded d;
    Decode(jpeg, d, c.scale);
    ASSERT_EQ(d.result, 0);
    EXPECT_EQ(d.record.width, c.decodedWidth);
    EXPECT_EQ(d.record.height, c.decodedHeight);
    // The image sizes are those stated in the JPEG, before scaling and before the last row is
    // dropped: 483 here beside a decoded height of 482.
    EXPECT_EQ(d.record.image_width, c.width);
    EXPECT_EQ(d.record.image_height, c.height);
    EXPECT_EQ(d.record.picture_size, c.decodedWidth * c.decodedHeight * 3 / 2);
    EXPECT_NE(d.record.picture, nullptr);
  }
}

TEST(JpegDecode, GreyFillsBothChromaPlanesWith128) {
  const std::vector<uint8_t> jpeg = tavgen::EncodeJpegPicture(64, 48, 1, 1, 75);
  Decoded colour;
  Decoded grey;
  Decode(jpeg, colour);
  Decode(jpeg, grey, 0, 1);
  ASSERT_EQ(colour.result, 0);
  ASSERT_EQ(grey.result, 0);
  // The luma plane comes first with 64 * 48 = 3072 bytes; the two chroma planes follow with 1536
  // bytes together.
  const int luma = 64 * 48;
  const uint8_t* chroma = grey.record.picture + luma;
  EXPECT_TRUE(std::all_of(chroma, chroma + luma / 2, [](uint8_t v) { return v == 128; }));
  EXPECT_TRUE(std::equal(colour.record.picture, colour.record.picture + luma, grey.record.picture));
  // The colour decode must have real chroma, or the check for 128 above would also pass if the
  // grey flag did nothing.
  const uint8_t* colourChroma = colour.record.picture + luma;
  EXPECT_FALSE(std::all_of(colourChroma, colourChroma + luma / 2, [](uint8_t v) { return v == 128; }));
}

TEST(JpegDecode, DataEndingInsideThePictureStillGivesItsSize) {
  std::vector<uint8_t> jpeg = tavgen::EncodeJpegPicture(320, 240, 2, 5, 90);
  // Half the bytes still hold the whole header, so the size is known; the library only warns about
  // the missing scan data.
  jpeg.resize(jpeg.size() / 2);
  Decoded d;
  Decode(jpeg, d);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.record.width, 320);
  EXPECT_EQ(d.record.height, 240);
}

TEST(JpegDecode, UndecodableDataFails) {
  const std::vector<uint8_t> picture = tavgen::EncodeJpegPicture(64, 48, 1, 1, 75);
  const std::vector<uint8_t> headerOnly(picture.begin(), picture.begin() + 20);
  const std::vector<uint8_t> noMarker(100, 0x42);
  const std::vector<uint8_t> startMarkerOnly = {0xFF, 0xD8};
  for (const auto* data : {&headerOnly, &noMarker, &startMarkerOnly}) {
    Decoded d;
    Decode(*data, d);
    EXPECT_EQ(d.result, -1);
    EXPECT_EQ(d.record.picture, nullptr);
  }
  // A record with no data pointer and a length of zero has to fail as well.
  _struct_jpeg_decode empty{};
  EXPECT_EQ(DecodeJpegToYuv(empty), -1);
}

TEST(JpegDecode, LibraryMessagesNeverReachStandardError) {
  std::vector<uint8_t> cut = tavgen::EncodeJpegPicture(64, 48, 1, 1, 75);
  cut.resize(cut.size() / 2);                   // a warning: premature end
  const std::vector<uint8_t> zeros(100, 0x00);  // an error: not a JPEG file
  int32_t width = 0, height = 0;
  // Capturing starts after the encoding, so only messages from the decode and the probe can fail
  // the test.
  testing::internal::CaptureStderr();
  for (const std::vector<uint8_t>* data : std::initializer_list<const std::vector<uint8_t>*>{&cut, &zeros}) {
    Decoded d;
    Decode(*data, d);
    ProbeJpegSize(data->data(), static_cast<int32_t>(data->size()), width, height);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(JpegDecode, AbsurdStatedSizeFailsWithoutDecoding) {
  // A few hundred bytes that claim 60000 x 60000 pixels: refused rather
  // than allocated and decoded row by row.
  std::vector<uint8_t> jpeg = tavgen::EncodeJpegPicture(16, 16, 1, 1, 75);
  const auto sof = std::search(jpeg.begin(), jpeg.end(), kStartOfFrame.begin(), kStartOfFrame.end());
  ASSERT_NE(sof, jpeg.end());
  // Skips two marker bytes, two length bytes and one precision byte, which puts `at` on the height
  // and `at + 2` on the width.
  const size_t at = static_cast<size_t>(sof - jpeg.begin()) + 5;  // marker, length, precision
  for (size_t i : {at, at + 2}) {
    // JPEG stores both sides with the high byte first: 60000 is 0xEA60, written as EA 60.
    jpeg[i] = 60000 >> 8;
    jpeg[i + 1] = 60000 & 0xFF;
  }
  Decoded d;
  Decode(jpeg, d);
  EXPECT_EQ(d.result, -1);
  EXPECT_EQ(d.record.picture, nullptr);
}

}  // namespace
