// Consistency check and minute row of an arbitrary recording file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "recovery/recfile/DataInfo.h"
#include "recovery/recfile/SoundInfo.h"
#include "recovery/recfile/TavCheck.h"
#include "recovery/recfile/TavFormat.h"
#include "recovery/recfile/TavTime.h"

namespace {

// The bounds GetCNTInfo passes: the whole minute of the file's stated start.
void MinuteBounds(const uint8_t* data, size_t size, std::string& lower, std::string& upper) {
  _struct_file_header header;
  if (size >= kTavHeaderSize) DecodeFileHeader(data, header);
  TavTimeFields fields = FileTimeToFields(header.file_start);
  fields.second = 0;
  fields.millisecond = 0;
  lower = FormatTimeText(fields);
  fields.second = 59;
  fields.millisecond = 999;
  upper = FormatTimeText(fields);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder folder;
  const std::string path = folder.Write("00_20240105070500.tav", data, size);
  if (path.empty()) return 0;

  const int check = CheckTavFile(path);
  fuzz::Expect(check <= 0 && check >= -3, "CheckTavFile gives 0, -1, -2 or -3");

  std::string lower, upper, start, end, count;
  MinuteBounds(data, size, lower, upper);
  const int result = GetDataInfo(path, lower, upper, start, end, count);
  fuzz::Expect(result <= 0, "GetDataInfo gives 0 or a negative code");
  if (result == 0) {
    fuzz::Expect(start.size() == 17 && end.size() == 17, "time texts of 17 digits");
  }
  // Unbounded call, as when the caller knows no minute.
  GetDataInfo(path, "", "", start, end, count);
  GetSoundFromFile(path);
  return 0;
}
