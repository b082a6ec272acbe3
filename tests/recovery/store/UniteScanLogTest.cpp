// The hour scan's report of a unite that kept both files: the log says so,
// both recordings are listed as they were, and the next scan unites them.
#include <gtest/gtest.h>

#include "platform/FileFaults.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavTime.h"
#include "recovery/recfile/TavUnite.h"
#include "recovery/store/CameraScan.h"
#include "tests/recovery/recfile/TavTestSupport.h"
#include "tests/recovery/store/ToolFolderFixture.h"

namespace {

constexpr int kDay = 20240105;
constexpr int kCamera = 1;

TEST(UniteScanLogTest, AFailedRenameKeepsBothFilesAndSaysSo) {
  testsupport::ToolFolder tool;
  const std::string save = tool.Path() + "/save";
  const std::string main = tavgen::StoreFilePath(save, kDay, kCamera, 10, 15, "1234");
  const std::string extended = tavgen::StoreFilePath(save, kDay, kCamera, 10, 15, "1234", "_01");
  tavgen::RecordingSpec first = testsupport::SmallSpec(tavgen::Codec::Jpeg, 4);
  tavgen::RecordingSpec second = first;
  second.start = AddMilliseconds(first.start, 2000);
  second.seed = 3;
  const std::vector<uint8_t> a = tavgen::SerializeRecording(tavgen::MakeRecording(first));
  const std::vector<uint8_t> b = tavgen::SerializeRecording(tavgen::MakeRecording(second));
  ASSERT_EQ(0, tavgen::WriteBytes(main, a));
  ASSERT_EQ(0, tavgen::WriteBytes(extended, b));

  CRecoverLog log;
  std::vector<_struct_cnt_info> rows;
  {
    // The scan reads both sound files without renaming anything; the first
    // rename is the unite's result replacing the main file.
    platform::ScopedFileFaults faults({1, platform::FileOp::Rename, false});
    ASSERT_EQ(0, GetRecordedList(save, kDay, kCamera, rows, log));
    ASSERT_TRUE(faults.Fired());
  }
  const std::string kept =
      "{3008}Call: UniteTavData() Error, both files kept [err:" + std::to_string(kTavIoError) +
      "][path:" + main + "][ext_path:" + extended + "]";
  EXPECT_EQ(1u, tool.LogLinesWith(kept).size());
  EXPECT_EQ(a, tavgen::ReadBytes(main));
  EXPECT_EQ(b, tavgen::ReadBytes(extended));
  ASSERT_EQ(2u, rows.size());

  ASSERT_EQ(0, GetRecordedList(save, kDay, kCamera, rows, log));
  EXPECT_EQ(1u, tool.LogLinesWith("{1015}Call: UniteTavData() [path:" + main).size());
  EXPECT_FALSE(TavPathExists(extended));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ("1234", rows[0].rec_id);
}

}  // namespace
