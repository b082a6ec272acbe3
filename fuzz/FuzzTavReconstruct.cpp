// In-place repair of an arbitrary recording file, on a copy in a private
// folder: the repair must end with a result code, never a crash, and a file
// it reports as repaired must pass the consistency check (or hold no entry at
// all: a bare header is repaired by cutting what follows it, and the check
// still calls it damaged, so the caller deletes it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/FileInfo.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavRepair.h"

namespace {

bool IsBareHeader(const std::string& path) {
  CTavFile file;
  _struct_file_header header;
  return file.Open(path, CTavFile::Mode::ReadOnly) && ReadFileHeader(file, header) &&
         file.Length() <= header.data_offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder folder;
  const std::string path = folder.Write("00_20240105070500.tav", data, size);
  if (path.empty()) return 0;

  const int result = ReconstructTav(path);
  fuzz::Expect(result == 0 || result == -1, "ReconstructTav gives 0 or -1");
  if (result == 0) {
    const int check = CheckTavFile(path);
    fuzz::Expect(check == 0 || (check == -2 && IsBareHeader(path)), "a repaired file passes the check");
    std::string start, end, count;
    fuzz::Expect(check != 0 || GetDataInfo(path, "", "", start, end, count) == 0, "a repaired file is readable");
  }
  return 0;
}
