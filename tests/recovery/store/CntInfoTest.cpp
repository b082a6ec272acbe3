// GetCNTInfo over generated files in a store tree: the minute row, the one
// repair of a damaged file, and the files it rejects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "recovery/recfile/DataInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/store/StoreMinuteRow.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tools/tavgen/TavGen.h"

namespace {

// Writes generated recordings to the store path of one camera minute, lets GetCNTInfo fill the row
// of that minute, and compares the row, the file bytes and the log text. The log tells the
// outcomes apart: it stays empty for a file that is accepted as it is, names error and repair for
// a mended one, and only the error for a rejected one. Row and FilePath must name the same minute,
// as GetCNTInfo gets no path but derives it from the root, the day and the row.
constexpr int kDay = 20240105;
constexpr int kCamera = 3;

class CntInfo : public FileInfoTestFolder {
 protected:
  // The log writes below the folder of its program file: point it at one
  // inside the test folder.
  void SetUp() override {
    FileInfoTestFolder::SetUp();
    const std::string program = PathOf("Rebuild4");
    // The temporary stream closes at the end of this statement, so the file exists before the log
    // is given its path.
    std::ofstream(program).put('x');
    m_log.m_strModulePath = program;
    m_log.m_nLogLevel = 1;
  }
  std::string LogText() const {
    std::string text;
    const std::filesystem::path folder = m_root / "logs" / "recover";
    std::error_code error;
    // With the error code, a log folder that does not exist gives an empty range instead of an
    // exception. The text is then empty, which is how the tests recognise that nothing was logged.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::ifstream in(entry.path());
      std::stringstream content;
      content << in.rdbuf();
      text += content.str();
    }
    return text;
  }
  static int Occurrences(const std::string& text, const std::string& code) {
    int count = 0;
    for (size_t at = text.find(code); at != std::string::npos; at = text.find(code, at + 1)) ++count;
    return count;
  }
  // Sets only the fields that identify the minute; the times, img and size are left for GetCNTInfo
  // to fill.
  _struct_cnt_info Row() const {
    _struct_cnt_info rec;
    rec.rec_id = "rec";
    rec.cam_id = kCamera;
    rec.hour = 7;
    rec.minute = 5;
    return rec;
  }
  std::string FilePath() const { return tavgen::StoreFilePath(m_root.string(), kDay, kCamera, 7, 5, "rec"); }
  // Ten JPEG pictures, one every 500 ms from 07:05:03.250.
  static tavgen::Recording Recording() {
    tavgen::RecordingSpec spec;
    spec.start = MakeFileTime(2024, 1, 5, 7, 5, 3, 250);
    spec.video_count = 10;
    spec.interval_ms = 500;
    spec.width = 64;
    spec.height = 48;
    return tavgen::MakeRecording(spec);
  }
  // Returns the bytes as written, damage included, so that a test can compare them with the file
  // afterwards. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
  // returns a value.
  std::vector<uint8_t> WriteFile(const tavgen::Recording& recording, tavgen::Damage damage, int param) {
    std::vector<uint8_t> bytes = tavgen::SerializeRecording(recording);
    if (damage != tavgen::Damage::None) {
      EXPECT_TRUE(tavgen::ApplyDamage(bytes, damage, param));
    }
    EXPECT_EQ(tavgen::WriteBytes(FilePath(), bytes), 0);
    return bytes;
  }
  CRecoverLog m_log;
};

TEST_F(CntInfo, FillsTheMinuteRowOfASoundFile) {
  const std::vector<uint8_t> bytes = WriteFile(Recording(), tavgen::Damage::None, 0);
  _struct_cnt_info rec = Row();
  ASSERT_EQ(GetCNTInfo(m_root.string(), kDay, rec, m_log), 0);
  // Times are hour, minute, second and milliseconds as one number: 07:05:03.250 is 70503250. The
  // tenth picture comes 9 * 500 ms later, at 07:05:07.750.
  EXPECT_EQ(rec.start_time, 70503250);
  EXPECT_EQ(rec.end_time, 70507750);
  EXPECT_EQ(rec.img, 10);
  EXPECT_EQ(rec.size, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(LogText(), "");
}

TEST_F(CntInfo, RepairsADamagedFileOnceAndReadsItAgain) {
  const std::vector<uint8_t> sound = tavgen::SerializeRecording(Recording());
  WriteFile(Recording(), tavgen::Damage::TrailingBytes, 10);
  _struct_cnt_info rec = Row();
  ASSERT_EQ(GetCNTInfo(m_root.string(), kDay, rec, m_log), 0);
  EXPECT_EQ(rec.img, 10);
  // The size must be that of the undamaged file, so the row was read after the repair took the ten
  // extra bytes off.
  EXPECT_EQ(rec.size, static_cast<int64_t>(sound.size()));
  EXPECT_EQ(CheckTavFile(FilePath()), 0);
  const std::string log = LogText();
  EXPECT_EQ(Occurrences(log, "{1013}Call: GetDataInfo() Error [err:-3][path:" + FilePath() + "]"), 1);
  EXPECT_EQ(Occurrences(log, "{1017}Call: ReconstructTav() [path:" + FilePath() + "]"), 1);
  // Two entries in all, the error and the repair: a second failed read or another repair would
  // raise the count.
  EXPECT_EQ(Occurrences(log, "RecoverProcess("), 2);
  EXPECT_EQ(Occurrences(log, "[CAMERA_00003]"), 2);
}

TEST_F(CntInfo, RejectsUnusableFilesWithoutRepairingThem) {
  // This damage is reported as -2, which is rejected at once, while the -3 of the trailing bytes
  // leads to a repair. The file must keep its bytes and the row its zero start time.
  const std::vector<uint8_t> damaged = WriteFile(Recording(), tavgen::Damage::WrongCodec, 0);
  _struct_cnt_info rec = Row();
  EXPECT_EQ(GetCNTInfo(m_root.string(), kDay, rec, m_log), -1);
  EXPECT_EQ(tavgen::ReadBytes(FilePath()), damaged);
  EXPECT_EQ(rec.start_time, 0);
  const std::string log = LogText();
  EXPECT_EQ(Occurrences(log, "{1013}Call: GetDataInfo() Error [err:-2][path:" + FilePath() + "]"), 1);
  EXPECT_EQ(Occurrences(log, "ReconstructTav"), 0);

  _struct_cnt_info missing = Row();
  // No file was written for minute 6, so this row covers the missing file.
  missing.minute = 6;
  EXPECT_EQ(GetCNTInfo(m_root.string(), kDay, missing, m_log), -1);
}

// Little-endian int32 at `at` of the file bytes.
void PutInt32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  // The value is shifted as unsigned, so negative numbers are stored in two's complement: -5
  // becomes the bytes FB FF FF FF.
  for (size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// Moves the start of the table row at `row` (video or audio: both begin with
// offset and size) `by` bytes earlier, keeping its end and so the chain.
std::function<void(std::vector<uint8_t>&)> StartEarlier(size_t row, int32_t by) {
  // With `by` 10, an entry of offset 0 and size n becomes offset -10 and size n + 10; the end
  // stays at n, where the next entry begins.
  return [row, by](std::vector<uint8_t>& bytes) {
    _struct_audio_index entry;
    DecodeAudioIndex(bytes.data() + row, entry);
    PutInt32(bytes, row, entry.offset - by);
    PutInt32(bytes, row + 4, entry.size + by);
  };
}

TEST_F(CntInfo, NegativeTableValuesThatBreakNoChainNorLengthKeepTheFile) {
  struct Case {
    const char* name;
    tavgen::Codec codec;
    int video;
    int audio;
    std::function<void(std::vector<uint8_t>&)> damage;
    // For MPEG-4 this is not the number of table rows: three entries with nine extra frames each
    // are expected to give 21.
    int img;
  };
  // The audio table follows the video rows directly, so this position holds only for a case with
  // exactly three of them.
  const size_t audioRowOfThreePictures = kTavHeaderSize + 3 * kTavVideoIndexSize;
  const Case cases[] = {
      {"jpeg, first audio offset -10", tavgen::Codec::Jpeg, 3, 2, StartEarlier(audioRowOfThreePictures, 10),
       3},
      {"mpeg-4, first video offset -4", tavgen::Codec::Mpeg4, 3, 0, StartEarlier(kTavHeaderSize, 4), 21},
      {"jpeg, audio_count -5 without audio data", tavgen::Codec::Jpeg, 2, 0,
       [](std::vector<uint8_t>& bytes) { PutInt32(bytes, 64, -5); }, 2},
  };
  // The cases share one path, each overwriting the file of the one before, and one log, which is
  // therefore checked once after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tavgen::RecordingSpec layout;
    layout.codec = c.codec;
    layout.start = MakeFileTime(2024, 1, 5, 7, 5, 3, 250);
    layout.video_count = c.video;
    layout.interval_ms = 1000;
    layout.extra_frames = c.codec == tavgen::Codec::Jpeg ? 0 : 9;
    layout.audio_count = c.audio;
    layout.width = 64;
    layout.height = 48;
    std::vector<uint8_t> bytes = tavgen::SerializeRecording(tavgen::MakeRecording(layout));
    c.damage(bytes);
    ASSERT_EQ(tavgen::WriteBytes(FilePath(), bytes), 0);
    EXPECT_EQ(CheckTavFile(FilePath()), 0);
    _struct_cnt_info rec = Row();
    EXPECT_EQ(GetCNTInfo(m_root.string(), kDay, rec, m_log), 0);
    EXPECT_EQ(rec.img, c.img);
    // Unchanged bytes show that the row was read from the file as it stands, without a repair
    // rewriting the negative values.
    EXPECT_EQ(tavgen::ReadBytes(FilePath()), bytes);
  }
  EXPECT_EQ(LogText(), "");
}

TEST_F(CntInfo, RangeWithoutPicturesCountsZeroInsteadOfRejectingTheFile) {
  // file_start after file_end, pictures on both sides of them.
  tavgen::Recording recording = Recording();
  // Picture 6 lies at 3.250 + 6 * 0.5 = 6.250 s and picture 3 at 4.750 s, so no time is both at or
  // after the start and at or before the end.
  recording.header.file_start = recording.video[6].time;
  recording.header.file_end = recording.video[3].time;
  WriteFile(recording, tavgen::Damage::None, 0);
  _struct_cnt_info rec = Row();
  ASSERT_EQ(GetCNTInfo(m_root.string(), kDay, rec, m_log), 0);
  EXPECT_EQ(rec.img, 0);
  // The row takes the header's times as they are, start after end, without swapping them or using
  // those of the first and last picture.
  EXPECT_EQ(rec.start_time, 70506250);
  EXPECT_EQ(rec.end_time, 70504750);
}

}  // namespace
