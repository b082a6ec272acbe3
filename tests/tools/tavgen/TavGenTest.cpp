/*
 * Tests the recordings, stores and damage that tavgen makes, both through its library and through
 * its command-line program. The bytes are read back by small parsers kept here, which do not
 * depend on the generator, and by the recovery code's own check and decoders. Spec gives the small
 * recording that many tests start from and vary. Tests that write files use the fixture's
 * temporary folder, made anew for each test and removed after it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "recovery/recfile/TavCheck.h"
#include "tests/support/TempFolder.h"
#include "tools/tavgen/TavGen.h"

using tavgen::Codec;

namespace {

class TavGenFolder : public ::testing::Test {
 protected:
  void SetUp() override { m_root = testsupport::MakeTempFolder("tavgen_tests_"); }
  void TearDown() override { std::filesystem::remove_all(m_root); }
  std::string File(const std::string& name) const { return (m_root / name).string(); }
  std::filesystem::path m_root;
};

tavgen::RecordingSpec Spec(Codec codec, int audio = 0) {
  tavgen::RecordingSpec spec;
  spec.codec = codec;
  spec.start = MakeFileTime(2024, 1, 5, 7, 5, 0, 0);
  spec.video_count = 12;
  // Only the two video codecs get extra frames; the marker test below reads the 9 back from the
  // MPEG-4 entries.
  spec.extra_frames = codec == Codec::Jpeg ? 0 : 9;
  spec.audio_count = audio;
  spec.width = 88;
  spec.height = 72;
  return spec;
}

// Width and height from the baseline frame header (FF C0) of a JPEG picture.
bool JpegSize(const std::vector<uint8_t>& jpeg, int& width, int& height) {
  // Starts behind the two-byte start marker and steps from segment to segment. The bound keeps the
  // furthest read, at i + 8, inside the data.
  for (size_t i = 2; i + 9 < jpeg.size();) {
    if (jpeg[i] != 0xFF) return false;
    const uint8_t marker = jpeg[i + 1];
    const size_t length = static_cast<size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
    if (marker == 0xC0) {
      // Marker, length and sample precision take five bytes, then come the height and only after
      // it the width, each high byte first.
      height = jpeg[i + 5] << 8 | jpeg[i + 6];
      width = jpeg[i + 7] << 8 | jpeg[i + 8];
      return true;
    }
    // The length counts its own two bytes but not the two of the marker, hence the 2 added here.
    i += 2 + length;
  }
  return false;
}

// Reads numbers bit by bit, highest bit first, from byte `from` on: Read(3) on the byte 0xA0 (1010
// 0000) gives 5. It keeps a reference, so the bytes must outlive it, and it does not check for
// their end, so callers must stay within them.
class Bits {
 public:
  Bits(const std::vector<uint8_t>& bytes, size_t from) : m_bytes(bytes), m_bit(from * 8) {}
  uint32_t Read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++m_bit) {
      value = value << 1 | ((m_bytes[m_bit / 8] >> (7 - m_bit % 8)) & 1u);
    }
    return value;
  }

 private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_bit;
};

// Gives the index of the first zero of 00 00 01 `code`, so what follows the code begins 4 bytes
// later; npos when it is not found.
size_t FindStartCode(const std::vector<uint8_t>& bytes, uint8_t code, size_t from = 0) {
  for (size_t i = from; i + 3 < bytes.size(); ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == code) return i;
  }
  return std::string::npos;
}

}  // namespace

TEST_F(TavGenFolder, RecordingsOfEveryCodecAreSoundAndDeterministic) {
  for (Codec codec : {Codec::Jpeg, Codec::Mpeg4, Codec::H264}) {
    for (int audio : {0, 7}) {
      SCOPED_TRACE(static_cast<int>(codec) * 10 + audio);
      const std::vector<uint8_t> bytes =
          tavgen::SerializeRecording(tavgen::MakeRecording(Spec(codec, audio)));
      ASSERT_EQ(0, tavgen::WriteBytes(File("00_1.tav"), bytes));
      EXPECT_EQ(0, CheckTavFile(File("00_1.tav")));
      // The same specification must give the same bytes again, so nothing may depend on the clock
      // or on an earlier call. The other seed below must change them, which shows that the seed is
      // used.
      EXPECT_EQ(bytes, tavgen::SerializeRecording(tavgen::MakeRecording(Spec(codec, audio))));
      tavgen::RecordingSpec other = Spec(codec, audio);
      other.seed = 2;
      EXPECT_NE(bytes, tavgen::SerializeRecording(tavgen::MakeRecording(other)));
    }
  }
}

TEST_F(TavGenFolder, EntriesCarryTheMarkersOfTheirCodec) {
  const auto jpeg = tavgen::MakeRecording(Spec(Codec::Jpeg));
  for (const auto& entry : jpeg.video) {
    int width = 0, height = 0;
    ASSERT_TRUE(JpegSize(entry.data, width, height));
    EXPECT_EQ(88, width);
    EXPECT_EQ(72, height);
    // A JPEG picture ends with the marker FF D9.
    EXPECT_EQ(0xD9, entry.data.back());
    EXPECT_EQ(0xFF, entry.data[entry.data.size() - 2]);
  }
  const std::vector<uint8_t> mpeg4Start = {0, 0, 1, 0xB6};
  for (const auto& entry : tavgen::MakeRecording(Spec(Codec::Mpeg4)).video) {
    EXPECT_TRUE(std::equal(mpeg4Start.begin(), mpeg4Start.end(), entry.data.begin()));
    EXPECT_EQ(9, entry.extra_frames);
  }
  const auto h264 = tavgen::MakeRecording(Spec(Codec::H264));
  // An H.264 access unit delimiter: the low five bits of 0x09 give unit type 9.
  const std::vector<uint8_t> delimiter = {0, 0, 1, 0x09, 0x10};
  for (const auto& entry : h264.video) {
    EXPECT_TRUE(std::equal(delimiter.begin(), delimiter.end(), entry.data.begin()));
  }
  EXPECT_EQ(88, StreamInfoWidth(h264.header));
  EXPECT_EQ(72, StreamInfoHeight(h264.header));
}

TEST(TavGenMpeg4Test, ConfigurationCarriesTheLayerSize) {
  const std::vector<uint8_t> config = tavgen::MakeMpeg4Config(352, 288);
  ASSERT_EQ(32u, config.size());
  const size_t sequence = FindStartCode(config, 0xB0);
  const size_t object = FindStartCode(config, 0xB5);
  const size_t video = FindStartCode(config, 0x00);
  const size_t layer = FindStartCode(config, 0x20);
  ASSERT_EQ(0u, sequence);
  ASSERT_LT(sequence, object);
  ASSERT_LT(object, video);
  ASSERT_LT(video, layer);
  // A missing code gives npos, the largest size_t, which fails an ASSERT_LT when it stands on the
  // left. `layer` stands only on the right, so it needs a check of its own.
  ASSERT_NE(std::string::npos, layer);
  // The layer header has no byte alignment, so its fields must be read strictly in order. ASSERT
  // guards the values that would bring in further fields and shift all later ones; the single bits
  // expected to be 1 without a remark are marker bits.
  Bits bits(config, layer + 4);
  bits.Read(1);                  // random_accessible_vol
  EXPECT_EQ(1u, bits.Read(8));   // simple object type
  ASSERT_EQ(0u, bits.Read(1));   // no object layer identifier
  ASSERT_NE(15u, bits.Read(4));  // no extended aspect ratio
  ASSERT_EQ(0u, bits.Read(1));   // no control parameters
  ASSERT_EQ(0u, bits.Read(2));   // rectangular
  EXPECT_EQ(1u, bits.Read(1));
  const uint32_t resolution = bits.Read(16);
  EXPECT_GT(resolution, 0u);
  EXPECT_EQ(1u, bits.Read(1));
  ASSERT_EQ(0u, bits.Read(1));  // no fixed rate
  EXPECT_EQ(1u, bits.Read(1));
  EXPECT_EQ(352u, bits.Read(13));
  EXPECT_EQ(1u, bits.Read(1));
  EXPECT_EQ(288u, bits.Read(13));
  EXPECT_EQ(1u, bits.Read(1));
}

TEST_F(TavGenFolder, DemoStoreSpansHoursMinutesMidnightAndExtendedFiles) {
  int result = -1;
  const auto paths = tavgen::WriteStore(m_root.string(), tavgen::DemoStore(20240105, 1), 5, &result);
  ASSERT_EQ(0, result);
  const std::string camera = (m_root / "tav_20240105" / "00000").string();
  // Each file lies in the folder of its own hour and is named after its minute, followed by the
  // start of the whole recording. The file in 07 therefore still carries 065830. The order of the
  // paths is compared too.
  const std::vector<std::string> expected = {
      camera + "/06/58_20240105065830.tav", camera + "/06/59_20240105065830.tav",
      camera + "/07/00_20240105065830.tav", camera + "/10/15_20240105101500.tav",
      camera + "/10/16_20240105101500.tav", camera + "/10/16_20240105101500_01.tav",
      camera + "/10/17_20240105101500.tav", camera + "/23/59_20240105235900.tav"};
  EXPECT_EQ(expected, paths);
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(0, CheckTavFile(path));
  }
  // The recording's rhythm goes on across the minute border (every 500 ms
  // from 06:58:30), and the midnight file ends within its day.
  const auto minute59 = tavgen::ReadBytes(paths[1]);
  // The video index begins right behind the file header, so this is the minute's first entry.
  _struct_video_index first;
  DecodeVideoIndex(minute59.data() + kTavHeaderSize, first);
  EXPECT_EQ("20240105065900000", FormatTimeText(first.time));
  _struct_file_header last;
  // The temporary vector lives until the end of the full statement, so the pointer stays valid for
  // the whole decoding.
  DecodeFileHeader(tavgen::ReadBytes(paths[7]).data(), last);
  // At one picture every 500 ms from 23:59:00, the 120th and last falls at 59.5 seconds, still on
  // the same day.
  EXPECT_EQ("20240105235959500", FormatTimeText(last.file_end));
  // Base and extended file split one minute between them.
  _struct_file_header base, extended;
  DecodeFileHeader(tavgen::ReadBytes(paths[4]).data(), base);
  DecodeFileHeader(tavgen::ReadBytes(paths[5]).data(), extended);
  EXPECT_LT(base.file_end, extended.file_start);
  // Together the two files hold one full minute: 60 audio entries, and 120 video entries at two a
  // second. None is lost or doubled by the split.
  EXPECT_EQ(base.audio_count + extended.audio_count, 60);
  EXPECT_EQ(base.video_count + extended.video_count, 120);
}

TEST(TavGenStoreTest, DaysFollowTheCalendar) {
  // 2024 is a leap year, so one day after 28 February is the 29th and two days after is 1 March.
  // Month 13 is no date and gives -1.
  EXPECT_EQ(20240229, tavgen::AddDays(20240228, 1));
  EXPECT_EQ(20240301, tavgen::AddDays(20240228, 2));
  EXPECT_EQ(20250101, tavgen::AddDays(20241231, 1));
  EXPECT_EQ(-1, tavgen::AddDays(20241301, 1));
}

TEST(TavGenDamageTest, NamesRoundTripAndOutOfTableDamageIsRefused) {
  // The bound takes NegativeCount as the last value of the enumeration; a damage added behind it
  // is not covered until the bound moves.
  for (int i = 0; i <= static_cast<int>(tavgen::Damage::NegativeCount); ++i) {
    const auto damage = static_cast<tavgen::Damage>(i);
    tavgen::Damage back = tavgen::Damage::None;
    EXPECT_TRUE(tavgen::ParseDamage(tavgen::DamageName(damage), back));
    EXPECT_EQ(damage, back);
  }
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(tavgen::MakeRecording(Spec(Codec::H264)));
  // The recording has 12 video entries, numbered 0 to 11, so 12 lies just past the table.
  EXPECT_FALSE(tavgen::ApplyDamage(bytes, tavgen::Damage::OverwrittenEntry, 12));
  EXPECT_FALSE(tavgen::ApplyDamage(bytes, tavgen::Damage::BrokenChain, 0));
}

namespace {

// Gives the program's exit code, or -1 when the shell did not end normally, which no exit code
// from 0 to 255 can be mistaken for. The arguments reach the shell unquoted, so paths in them must
// not contain spaces.
int RunTavgen(const std::string& arguments) {
  const std::string command = std::string(TAVGEN_PROGRAM) + " " + arguments + " >/dev/null 2>&1";
  // The test's own command, with paths of its own temporary folder.
  const int status = std::system(command.c_str());  // NOLINT(cert-env33-c)
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(TavGenFolder, CommandLineWritesFilesAndStores) {
  EXPECT_EQ(0, RunTavgen("--help"));
  const std::string file = File("05_1.tav");
  EXPECT_EQ(2, RunTavgen(file + " --codec h264"));  // no command
  EXPECT_EQ(0, RunTavgen("file " + file + " --codec h264 --count 5 --audio 2 --seed 9"));
  EXPECT_EQ(0, CheckTavFile(file));
  // Writes over the sound file of the step before, so the -3 below comes from the ten trailing
  // bytes.
  EXPECT_EQ(0, RunTavgen("file " + file + " --codec jpeg --count 3 --damage trailing:10"));
  EXPECT_EQ(-3, CheckTavFile(file));
  EXPECT_EQ(2, RunTavgen("file " + file + " --codec vp9"));
  EXPECT_EQ(2, RunTavgen("file " + file + " --damage overwritten-entry:50"));
  // Cameras numbered as a recorder does: from 1, as config4.ini lists them.
  EXPECT_EQ(0, RunTavgen("store " + File("store") + " --cameras 2 --day 20240228 --days 2"));
  EXPECT_EQ(0, CheckTavFile(File("store/tav_20240229/00002/23/59_20240229235900.tav")));
  EXPECT_EQ(0, CheckTavFile(File("store/tav_20240228/00001/06/58_20240228065830.tav")));
  EXPECT_FALSE(std::filesystem::exists(File("store/tav_20240228/00000")));
  // Camera 0 appears only when it is asked for; without --day the store is made for 20240105.
  EXPECT_EQ(0, RunTavgen("store " + File("zero") + " --cameras 1 --first-camera 0"));
  EXPECT_TRUE(std::filesystem::exists(File("zero/tav_20240105/00000")));
  EXPECT_FALSE(std::filesystem::exists(File("store/tav_20240301")));
}
