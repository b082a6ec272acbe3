// GetResolutionFromFile over generated recordings of every codec.
#include <gtest/gtest.h>

#include <vector>

#include "recovery/recfile/MediaProbe.h"
#include "recovery/recfile/TavTime.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tools/tavgen/TavGen.h"

namespace {

class MediaProbe : public FileInfoTestFolder {
 protected:
  // Uses EXPECT because an ASSERT macro cannot stand in a function that returns a value. Writing
  // the same name again replaces the earlier recording.
  std::string Write(const tavgen::Recording& recording, const std::string& name) {
    std::string path = PathOf(name);
    EXPECT_EQ(tavgen::WriteRecording(path, recording), 0);
    return path;
  }
  static tavgen::Recording Make(tavgen::Codec codec, int width, int height) {
    tavgen::RecordingSpec spec;
    spec.codec = codec;
    spec.start = MakeFileTime(2024, 1, 5, 7, 5, 0, 0);
    spec.video_count = 3;
    spec.extra_frames = codec == tavgen::Codec::Jpeg ? 0 : 9;
    spec.width = width;
    spec.height = height;
    return tavgen::MakeRecording(spec);
  }
};

TEST_F(MediaProbe, CodeOfThePictureSizeForEveryCodec) {
  struct Case {
    tavgen::Codec codec;
    int width, height;
    int code;
  };
  // A code is the one-based place of the size in the resolution table: 320 x 240 is first and
  // gives 1. A size outside the table, such as 640 x 480, gives 0, the same answer as an
  // unreadable file.
  const Case cases[] = {
      {tavgen::Codec::Jpeg, 1280, 720, 28}, {tavgen::Codec::Jpeg, 320, 240, 1},
      {tavgen::Codec::Jpeg, 720, 483, 0},  // decoded as 720 x 482
      {tavgen::Codec::Jpeg, 640, 480, 0},   {tavgen::Codec::Mpeg4, 352, 288, 55},
      {tavgen::Codec::Mpeg4, 960, 720, 69}, {tavgen::Codec::H264, 1920, 1080, 18},
      {tavgen::Codec::H264, 8192, 4320, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.codec) << " " << c.width << "x" << c.height);
    EXPECT_EQ(GetResolutionFromFile(Write(Make(c.codec, c.width, c.height), "r.tav")), c.code);
  }
}

TEST_F(MediaProbe, FirstJpegPictureIsReadAtItsEntryOffset) {
  // The first entry need not start at the data area's first byte.
  tavgen::Recording recording = Make(tavgen::Codec::Jpeg, 1280, 720);
  // The picture now lies at data_offset + 4096, so a probe that ignored the entry's offset would
  // miss it.
  recording.first_video_offset = 4096;
  EXPECT_EQ(GetResolutionFromFile(Write(recording, "offset.tav")), 28);
}

TEST_F(MediaProbe, H264SizeComesFromTheHeaderAlone) {
  tavgen::Recording recording = Make(tavgen::Codec::H264, 1920, 1080);
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(recording);
  // The file ends where the picture data would begin, which a JPEG recording could not survive
  // because its size is read from the first picture.
  bytes.resize(static_cast<size_t>(recording.header.data_offset));  // no picture data at all
  const std::string path = PathOf("header.tav");
  ASSERT_EQ(tavgen::WriteBytes(path, bytes), 0);
  EXPECT_EQ(GetResolutionFromFile(path), 18);
}

TEST_F(MediaProbe, UnreadableSizesGiveCodeZero) {
  tavgen::Recording brokenJpeg = Make(tavgen::Codec::Jpeg, 1280, 720);
  // The length stays the same, so the tables still fit and only the picture itself is unreadable.
  brokenJpeg.video[0].data.assign(brokenJpeg.video[0].data.size(), 0x5A);

  tavgen::Recording cutJpeg = Make(tavgen::Codec::Jpeg, 1280, 720);
  std::vector<uint8_t> cutBytes = tavgen::SerializeRecording(cutJpeg);
  // Leaves 100 bytes of the first picture, fewer than its entry states.
  cutBytes.resize(static_cast<size_t>(cutJpeg.header.data_offset) + 100);

  tavgen::Recording garbageVol = Make(tavgen::Codec::Mpeg4, 352, 288);
  // The MPEG-4 size comes from these configuration bytes, and a run of A5 holds no 00 00 01 start
  // code.
  for (uint8_t& byte : garbageVol.header.stream_info) byte = 0xA5;

  tavgen::Recording negativeCodec = Make(tavgen::Codec::H264, 1920, 1080);
  // 0x80 is -128 when read as a signed byte. It names no codec, so the size is not looked for even
  // though the rest of the recording is intact.
  negativeCodec.header.codec = 0x80;

  EXPECT_EQ(GetResolutionFromFile(Write(brokenJpeg, "broken.tav")), 0);
  ASSERT_EQ(tavgen::WriteBytes(PathOf("cut.tav"), cutBytes), 0);
  EXPECT_EQ(GetResolutionFromFile(PathOf("cut.tav")), 0);
  EXPECT_EQ(GetResolutionFromFile(Write(garbageVol, "vol.tav")), 0);
  EXPECT_EQ(GetResolutionFromFile(Write(negativeCodec, "codec.tav")), 0);
  EXPECT_EQ(GetResolutionFromFile(PathOf("missing.tav")), 0);
}

}  // namespace
