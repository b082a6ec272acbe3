// Reading a sound recording's minute row while one file operation fails: the
// minute scan deletes files whose row cannot be read, so a single failed read
// must never make a sound file look unreadable, nor change it.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "recovery/recfile/FileInfo.h"
#include "recovery/recfile/TavTime.h"
#include "tests/recovery/recfile/FileInfoTestFolder.h"
#include "tests/support/FaultLoop.h"
#include "tools/tavgen/TavGen.h"

namespace {

using testsupport::FailEachOperation;
using testsupport::FaultShot;

// The fixture joins the temporary folder, which gives the test m_root and PathOf, with a codec as
// parameter, so every codec runs as a separate test in its own fresh folder.
class MinuteRowFaultTest : public FileInfoTestFolder, public ::testing::WithParamInterface<tavgen::Codec> {};

TEST_P(MinuteRowFaultTest, OneFailedOperationNeitherLosesNorChangesASoundFile) {
  std::ofstream(PathOf("Rebuild4")).put('x');
  CRecoverLog log;
  log.m_strModulePath = PathOf("Rebuild4");
  log.m_nLogLevel = 1;
  tavgen::RecordingSpec spec;
  spec.codec = GetParam();
  spec.start = MakeFileTime(2024, 1, 5, 7, 5, 3, 250);
  spec.video_count = 10;
  spec.audio_count = 5;
  spec.extra_frames = GetParam() == tavgen::Codec::Jpeg ? 0 : 9;
  spec.width = 64;
  spec.height = 48;
  // Serialized once, outside the loop: the same bytes are written before a run and compared with
  // the file after it, so any changed byte shows.
  const std::vector<uint8_t> sound = tavgen::SerializeRecording(tavgen::MakeRecording(spec));
  // Day, camera 3, hour 7, minute 5 and id "rec" must match the row filled in below, and the start
  // time 07:05:03.250 lies in that minute.
  const std::string path = tavgen::StoreFilePath(m_root.string(), 20240105, 3, 7, 5, "rec");

  int result = 0;
  const auto summary = FailEachOperation([&] { ASSERT_EQ(0, tavgen::WriteBytes(path, sound)); },
                                         [&] {
                                           // A new row for each run, so nothing filled in by an
                                           // earlier attempt can hide a failed read.
                                           _struct_cnt_info rec;
                                           rec.rec_id = "rec";
                                           rec.cam_id = 3;
                                           rec.hour = 7;
                                           rec.minute = 5;
                                           result = GetCNTInfoAt(path, 20240105, rec, log);
                                         },
                                         [&](const FaultShot&) {
                                           // Only 0 passes here, even though an operation failed:
                                           // an I/O error code would fail the test too.
                                           EXPECT_EQ(result, 0) << "the scan would delete a sound file";
                                           EXPECT_EQ(tavgen::ReadBytes(path), sound);
                                         });
  testsupport::PrintSummary(
      std::string("GetCNTInfo of a sound file, codec ") + std::to_string(static_cast<int>(GetParam())),
      summary);
}

INSTANTIATE_TEST_SUITE_P(Codecs, MinuteRowFaultTest,
                         ::testing::Values(tavgen::Codec::Jpeg, tavgen::Codec::Mpeg4, tavgen::Codec::H264));

}  // namespace
