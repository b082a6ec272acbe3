// Uniting two arbitrary recording files (a main file and its extended file,
// split from one input). Whatever the inputs, the main file exists afterwards
// and every temporary file is gone; when uniting keeps both files they are
// their inputs byte for byte; when it gives one up (-1) the main file holds
// one of the inputs and the extended file is gone; after a unite the
// extended file is gone, and uniting two consistent files leaves a
// consistent file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavUnite.h"

namespace {

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
  fuzz::Expect(result == 0 || result == -1 || result == kTavIoError, "UniteTavData gives 0, -1 or -5");
  fuzz::Expect(TavPathExists(mainPath), "the main file is never lost");
  const bool extendedStays = TavPathExists(extendedPath);
  fuzz::Expect(extendedStays == (result == kTavIoError), "the extended file stays exactly when kept");
  const std::vector<uint8_t> main = ReadWhole(mainPath);
  if (result == kTavIoError) {
    fuzz::Expect(main == mainBytes && ReadWhole(extendedPath) == extendedBytes, "kept files are unchanged");
  } else if (result == -1) {
    fuzz::Expect(main == mainBytes || main == extendedBytes, "the main file holds one of the inputs");
  }
  fuzz::Expect(CountEntries(folder.Path()) == (extendedStays ? 2 : 1), "no temporary file is left behind");
  if (result == 0 && bothSound) fuzz::Expect(CheckTavFile(mainPath) == 0, "a united file passes the check");
  return 0;
}
