// Repair of an arbitrary recording file in a private folder: the repair must
// end with a result code, never a crash; a failed repair leaves the file byte
// for byte as it was and no file beside it; and a file it reports as
// repaired must pass the consistency check, except where the repair leaves
// things as they are on purpose: a bare header (nothing to keep; the check
// still calls it damaged and the caller deletes it) and a codec the check
// does not know (the repair has no frame check for it). (A video table with a
// gap is rescanned, an audio table with a gap cut before the gap.)
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/DataInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFile.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavReconstruct.h"
#include "recovery/recfile/TavTables.h"

namespace {

// True for the results the repair leaves damaged on purpose (see above).
bool IsLeftAsItIs(const std::string& path) {
  CTavFile file;
  _struct_file_header header;
  if (!file.Open(path, CTavFile::Mode::ReadOnly) || !ReadFileHeader(file, header)) return false;
  if (file.Length() <= header.data_offset) return true;
  return RequiredDataOffset(header.codec) != header.data_offset;
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The repair's hidden copy is named after the recording with a leading ".".
bool HasRepairCopy(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind(".00_", 0) == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder folder;
  const std::string path = folder.Write("00_20240105070500.tav", data, size);
  if (path.empty()) return 0;

  const int result = ReconstructTav(path);
  fuzz::Expect(result == 0 || result == -1, "ReconstructTav gives 0 or -1 (no file operation fails here)");
  if (result != 0) {
    fuzz::Expect(ReadWhole(path) == std::vector<uint8_t>(data, data + size),
                 "a failed repair changes nothing");
  }
  fuzz::Expect(!HasRepairCopy(folder.Path()), "the repair leaves no copy beside the recording");
  if (result == 0) {
    const int check = CheckTavFile(path);
    fuzz::Expect(check == 0 || (check == -2 && IsLeftAsItIs(path)), "a repaired file passes the check");
    std::string start, end, count;
    fuzz::Expect(check != 0 || GetDataInfo(path, "", "", start, end, count) == 0,
                 "a repaired file is readable");
  }
  return 0;
}
