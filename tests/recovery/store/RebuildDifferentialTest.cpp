// The same store rebuilt twice over, once with the plain algorithm (every
// file opened by each function that asks about it, JPEG pictures decoded
// whole, the old database looked up per row) and once with each file's
// header region and the old rows read once: the runs end alike, leave the
// same files byte for byte, the same day database and the same log lines,
// damaged files of every codec included, and files kept for a failed repair.
// Likewise the fast path with and without its read-ahead, also on a store
// whose files change under the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/FileFaults.h"
#include "tests/recovery/store/RunHarness.h"

namespace {

using namespace testsupport;
using idxdb::testing::ExecOnDatabase;
using idxdb::testing::QueryDatabase;
using idxdb::testing::SqlRow;

// Every file below the save folder by relative path: its bytes, or for a day
// database the rows of its tables as text (its pages may lie differently).
std::map<std::string, std::string> Snapshot(const std::string& save) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(save)) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string name = std::filesystem::relative(entry.path(), save).string();
    if (entry.path().extension() != ".db") {
      files[name] = ReadAll(path);
      continue;
    }
    for (const char* table : {"idx_tb", "cnt_tb", "sqlite_sequence"}) {
      std::string text;
      for (const SqlRow& row : QueryDatabase(path, std::string("SELECT * FROM ") + table + ";")) {
        for (const auto& value : row) text += (value ? "'" + *value + "'" : "NULL") + ",";
        text += "\n";
      }
      files[name + ":" + table] = text;
    }
  }
  return files;
}

std::vector<std::string> FileNames(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& entry : files) names.push_back(entry.first);
  return names;
}

using DamageList = std::vector<std::pair<tavgen::Damage, int>>;

// Damages the files of `recording`, in minute order, one kind each;
// Damage::None leaves a file sound.
void DamageFiles(const std::vector<std::string>& paths, const tavgen::StoreRecording& recording,
                 const DamageList& damage) {
  const std::string id = "_" + tavgen::DefaultRecordingId(recording) + ".tav";
  std::vector<std::string> files;
  for (const std::string& path : paths)
    if (path.size() > id.size() && path.compare(path.size() - id.size(), id.size(), id) == 0)
      files.push_back(path);
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), damage.size()) << id;
  for (size_t i = 0; i < damage.size(); ++i)
    if (damage[i].first != tavgen::Damage::None) Damage(files[i], damage[i].first, damage[i].second);
}

tavgen::StoreRecording Video(tavgen::Codec codec, int camera, int hour, int minute, int second, int seconds,
                             bool sound) {
  tavgen::StoreRecording r = Recording(camera, hour, minute, seconds);
  r.second = second;
  r.codec = codec;
  r.extra_frames = codec == tavgen::Codec::Jpeg ? 0 : 9;
  r.with_audio = sound;
  r.width = 320;
  r.height = 240;
  return r;
}

// Recordings of every codec over hour borders, with and without sound and
// with extended files; files with every kind of damage, repairable or not,
// among them next minute's files that the count of the file before reads,
// and first files of a recording, whose resolution the run probes.
std::vector<std::string> WriteStore(RunHarness& run) {
  using tavgen::Codec;
  using tavgen::Damage;
  std::vector<tavgen::StoreRecording> recordings = tavgen::DemoStore(kDay, 3);
  struct Damaged {
    tavgen::StoreRecording recording;
    DamageList damage;
  };
  const std::vector<Damaged> damaged = {
      {Recording(5, 9, 0, 60 * 8),
       {{Damage::ShortHeader, 0},
        {Damage::TablesBeyondData, 3},
        {Damage::FileEndZero, 0},
        {Damage::TrailingBytes, 100},
        {Damage::OverwrittenEntry, 2},
        {Damage::BrokenChain, 2},
        {Damage::AbsurdCount, 0},
        {Damage::WrongCodec, 0}}},
      // MPEG-4 with sound: damaged next minute's files, repaired or deleted.
      {Video(Codec::Mpeg4, 6, 8, 0, 0, 60 * 5, true),
       {{Damage::None, 0},
        {Damage::TablesBeyondData, 2},
        {Damage::FileEndZero, 0},
        {Damage::ShortHeader, 0},
        {Damage::TrailingBytes, 7}}},
      // H.264 without sound over an hour border, a rescan and a cut table.
      {Video(Codec::H264, 7, 11, 58, 30, 200, false),
       {{Damage::None, 0},
        {Damage::OverwrittenEntry, 1},
        {Damage::HeaderOnly, 0},
        {Damage::NegativeCount, 0}}},
      // JPEG with sound: its first file repaired before its size is probed.
      {Video(Codec::Jpeg, 8, 13, 10, 0, 60 * 3, true),
       {{Damage::TablesBeyondData, 1}, {Damage::BrokenChain, 3}}},
      // JPEG whose first file is lost: the size comes from the second.
      {Video(Codec::Jpeg, 9, 14, 0, 0, 60 * 2, false), {{Damage::WrongDataOffset, 0}}},
      // MPEG-4 whose first file is cut inside its picture data.
      {Video(Codec::Mpeg4, 10, 15, 30, 0, 60 * 2, false), {{Damage::TablesBeyondData, 40}}},
  };
  for (const Damaged& d : damaged) recordings.push_back(d.recording);
  std::vector<std::string> paths = run.Write(recordings);
  for (const Damaged& d : damaged) DamageFiles(paths, d.recording, d.damage);
  return paths;
}

// The run's log lines without their time stamp and thread, with the save
// folder named alike.
std::vector<std::string> LogLines(RunHarness& run) {
  std::vector<std::string> lines;
  const std::string folder = run.Tool().Path() + "/logs/recover";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::istringstream text(ReadAll(entry.path().string()));
    for (std::string line; std::getline(text, line);) {
      size_t at = 0;
      for (int field = 0; field < 3 && at != std::string::npos; ++field) at = line.find(',', at + 1);
      line = at == std::string::npos ? line : line.substr(at + 1);
      for (size_t p = line.find(run.Save()); p != std::string::npos; p = line.find(run.Save()))
        line.replace(p, run.Save().size(), "<save>");
      lines.push_back(line);
    }
  }
  return lines;
}

// The two runs ended alike and left the same files, rows and log lines.
void ExpectSameEnd(RunHarness& reference, RunHarness& other, const std::vector<const char*>& codes) {
  const _struct_item_info a = reference.Item(0), b = other.Item(0);
  EXPECT_TRUE(a.bCompleted);
  EXPECT_EQ(b.bCompleted, a.bCompleted);
  EXPECT_EQ(b.nProgress, a.nProgress);
  EXPECT_EQ(b.strText, a.strText);
  const std::vector<std::string> log = LogLines(reference);
  EXPECT_EQ(LogLines(other), log);
  // The store exercises what the caller expects of it.
  for (const char* code : codes)
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const std::string& line) {
      return line.find(code) != std::string::npos;
    })) << code;
  const auto expected = Snapshot(reference.Save()), actual = Snapshot(other.Save());
  ASSERT_EQ(FileNames(actual), FileNames(expected));
  EXPECT_FALSE(expected.empty());
  for (const auto& [name, content] : expected) {
    if (name.find(".db:") != std::string::npos) EXPECT_EQ(actual.at(name), content) << name;
    else EXPECT_TRUE(actual.at(name) == content) << name << " differs";
  }
}

// Three passes over the damaged store: first without a day database, then
// again over the first run's database with values only the recorder could
// have set, some of them out of range; the third damages the files anew and
// lets every repair fail at its cut: the files are kept and their minutes
// carried over from the second pass's database.
void ExpectSameRunsOnDamagedStore(RunHarness& reference, RunHarness& other) {
  for (RunHarness* run : {&reference, &other}) {
    WriteStore(*run);
    run->SelectDays({kDay});
  }
  const std::string recorderValues =
      "UPDATE idx_tb SET rec_trigger=4, rec_mode=2, keyword1='0A', interval=1000 WHERE idx_id%2=0;"
      "UPDATE idx_tb SET quality=5, keyword2='ab' WHERE idx_id%3=0;"
      "UPDATE cnt_tb SET reserve01='K'||cnt_id WHERE cnt_id%3=0;";
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    for (RunHarness* run : {&reference, &other}) {
      if (pass == 1) {
        ASSERT_EQ(ExecOnDatabase(run->DbPath(kDay), recorderValues), 0);
      }
      if (pass == 2) {
        WriteStore(*run);
        platform::ScopedFileFaults faults({1, platform::FileOp::Truncate, true});
        run->Run();
        EXPECT_TRUE(faults.Fired());
      } else {
        run->Run();
      }
    }
    // The store exercises repairs and deletions.
    std::vector<const char*> codes = {"{1013}", "{1017}", "{3003}"};
    if (pass == 2) codes.insert(codes.end(), {"{3007}", "{1025}"});
    ExpectSameEnd(reference, other, codes);
  }
}

TEST(RebuildDifferentialTest, PlainAlgorithmAndReadOnceLeaveTheSameStoreAndLog) {
  RunHarness perRow, readOnce;
  perRow.process->m_bPlainAlgorithm = true;
  readOnce.process->m_bPlainAlgorithm = false;
  ExpectSameRunsOnDamagedStore(perRow, readOnce);
}

TEST(RebuildDifferentialTest, ReadAheadOnAndOffLeaveTheSameStoreAndLog) {
  RunHarness alone, readAhead;
  alone.process->m_bReadAhead = false;
  readAhead.process->m_bReadAhead = true;
  ExpectSameRunsOnDamagedStore(alone, readAhead);
}

// Files of the camera being read change under the run, after the read-ahead
// has had time to read them: one damaged (and repaired), one deleted, one
// grown, one replaced by another recording's file. A run that read ahead
// reads each of them again at its turn and ends as the run without.
TEST(RebuildDifferentialTest, ReadAheadRereadsFilesThatChangeUnderTheRun) {
  RunHarness alone, readAhead;
  alone.process->m_bReadAhead = false;
  readAhead.process->m_bReadAhead = true;
  for (RunHarness* run : {&alone, &readAhead}) {
    const std::vector<std::string> paths =
        run->Write({Recording(3, 10, 0, 60 * 30), Recording(3, 11, 0, 60 * 5)});
    ASSERT_EQ(paths.size(), 35u);
    run->SelectDays({kDay});
    int updates = 0;
    run->onUpdate = [&paths, &updates](int, const _struct_item_info& item) {
      // The third file's row is done: the files after it are read ahead.
      if (item.nProgress == 0 || ++updates != 3) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Damage(paths[6], tavgen::Damage::TablesBeyondData, 3);
      std::filesystem::remove(paths[8]);
      Damage(paths[10], tavgen::Damage::TrailingBytes, 100);
      testsupport::WriteFile(paths[12], testsupport::ReadFile(paths[31]));  // another recording, same file
      Damage(paths[14], tavgen::Damage::OverwrittenEntry, 2);
    };
    run->Run();
    run->onUpdate = nullptr;
  }
  ExpectSameEnd(alone, readAhead, {"{1013}", "{1017}"});
}

// The next camera's files are read ahead while the run reads the last files
// of the camera before; they change under the run after that read: camera 4's
// files in place (damaged and repaired, grown, replaced by another
// recording's file), camera 5 loses one and has one damaged. Each is read
// again at its turn, and the run ends as the run without read-ahead.
TEST(RebuildDifferentialTest, ReadAheadRereadsNextCameraFilesThatChangeUnderTheRun) {
  RunHarness alone, readAhead;
  alone.process->m_bReadAhead = false;
  readAhead.process->m_bReadAhead = true;
  for (RunHarness* run : {&alone, &readAhead}) {
    const std::vector<std::string> paths =
        run->Write({Recording(3, 10, 0, 60 * 30), Recording(4, 10, 0, 60 * 30), Recording(4, 11, 0, 60 * 5),
                    Recording(5, 10, 0, 60 * 30)});
    ASSERT_EQ(paths.size(), 95u);
    run->SelectDays({kDay});
    int camera = 0, rows = 0;
    run->onUpdate = [&paths, &camera, &rows](int, const _struct_item_info& item) {
      if (item.nProgress == 0) {
        ++camera;
        rows = 0;
        return;
      }
      // The camera's last 16 files are being read: the next camera's files
      // have been listed and are read ahead.
      if (++rows != 20) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (camera == 1) {
        Damage(paths[30 + 6], tavgen::Damage::TablesBeyondData, 3);
        Damage(paths[30 + 10], tavgen::Damage::TrailingBytes, 100);
        testsupport::WriteFile(paths[30 + 12], testsupport::ReadFile(paths[30 + 31]));
        Damage(paths[30 + 14], tavgen::Damage::OverwrittenEntry, 2);
      } else if (camera == 2) {
        std::filesystem::remove(paths[65 + 8]);
        Damage(paths[65 + 3], tavgen::Damage::TablesBeyondData, 3);
      }
    };
    run->Run();
    run->onUpdate = nullptr;
  }
  ExpectSameEnd(alone, readAhead, {"{1013}", "{1017}"});
}

}  // namespace
