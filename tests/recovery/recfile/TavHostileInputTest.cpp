#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/recfile/TavUnite.h"
#include "tests/recovery/recfile/TavTestSupport.h"
#include "tools/tavgen/TavGenRandom.h"

using tavgen::Codec;
using testsupport::ScratchFolder;

namespace {

// A generated file with random bytes written over its header and tables,
// and sometimes cut or lengthened.
std::vector<uint8_t> ScrambledFile(tavgen::Random& random, int round) {
  tavgen::RecordingSpec spec =
      testsupport::SmallSpec(static_cast<Codec>(round % 3), random.Between(0, 8), random.Between(0, 4));
  spec.seed = static_cast<uint32_t>(round);
  std::vector<uint8_t> bytes = tavgen::SerializeRecording(tavgen::MakeRecording(spec));
  const _struct_file_header header = testsupport::HeaderOf(bytes);
  const int tablesEnd =
      static_cast<int>(kTavHeaderSize) + 24 * header.video_count + 20 * header.audio_count + 8;
  for (int flips = random.Between(1, 6); flips > 0; --flips) {
    bytes[static_cast<size_t>(random.Between(0, tablesEnd - 1))] = static_cast<uint8_t>(random.Next());
  }
  switch (random.Between(0, 3)) {
    case 0: bytes.resize(static_cast<size_t>(random.Between(0, static_cast<int>(bytes.size())))); break;
    case 1: bytes.insert(bytes.end(), static_cast<size_t>(random.Between(1, 3000)), 0xFF); break;
    default: break;
  }
  return bytes;
}

}  // namespace

// Damaged input of every shape gives result codes: no crash, no overflow, no
// huge allocation (the sanitizer build watches), and a repair never makes a
// file longer than its tables can describe.
TEST(TavHostileInputTest, ScrambledFilesOnlyGiveResultCodes) {
  ScratchFolder folder;
  tavgen::Random random(20240105);
  const std::string main = folder.File("05_1.tav");
  const std::string extended = folder.File("05_1_01.tav");
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const std::vector<uint8_t> bytes = ScrambledFile(random, round);
    ASSERT_EQ(0, tavgen::WriteBytes(main, bytes));
    const int check = CheckTavFile(main);
    EXPECT_TRUE(check >= -3 && check <= 0);
    const int repair = ReconstructTav(main);
    EXPECT_TRUE(repair == 0 || repair == -1);
    EXPECT_LE(TavFileLength(main), int64_t{65536} + 2 * int64_t{INT32_MAX});
    if (repair == 0) {
      // A repaired file is at least consistent in its length.
      EXPECT_NE(-3, CheckTavFile(main));
    }
    ASSERT_EQ(0, tavgen::WriteBytes(extended, ScrambledFile(random, round + 1)));
    const int unite = UniteTavData(main, extended);
    EXPECT_TRUE(unite == 0 || unite == -1 || unite == kTavIoError);
    EXPECT_TRUE(TavPathExists(main) || !TavPathExists(extended));
    TavDeleteFile(main);
    TavDeleteFile(extended);
  }
  EXPECT_TRUE(folder.Names().empty());
}
