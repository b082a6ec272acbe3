// Uniting two arbitrary recording files (a main file and its extended file,
// split from one input). Whatever the inputs, the main file exists afterwards,
// every temporary file is gone, the extended file is gone unless uniting
// failed (a header that cannot be read keeps both files), and uniting two
// consistent files leaves a consistent file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavUnite.h"

namespace {

int CountEntries(const std::string& folder) {
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++entries;
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [mainBytes, extendedBytes] = fuzz::SplitInTwo(data, size);
  fuzz::ScratchFolder folder;
  const std::string mainPath = folder.Write("05_20240105070500.tav", mainBytes.data(), mainBytes.size());
  const std::string extendedPath =
      folder.Write("05_20240105070500_01.tav", extendedBytes.data(), extendedBytes.size());
  if (mainPath.empty() || extendedPath.empty()) return 0;

  const bool bothSound = CheckTavFile(mainPath) == 0 && CheckTavFile(extendedPath) == 0;
  const int result = UniteTavData(mainPath, extendedPath);
  fuzz::Expect(result == 0 || result == -1, "UniteTavData gives 0 or -1");
  fuzz::Expect(TavPathExists(mainPath), "the main file is never lost");
  const bool extendedStays = TavPathExists(extendedPath);
  fuzz::Expect(!extendedStays || result == -1, "the extended file is gone after uniting");
  fuzz::Expect(CountEntries(folder.Path()) == (extendedStays ? 2 : 1), "no temporary file is left behind");
  if (result == 0 && bothSound) fuzz::Expect(CheckTavFile(mainPath) == 0, "a united file passes the check");
  return 0;
}
