// The merge with an arbitrary old database file: the input is the day's
// current database; the day is rebuilt from fixed minute rows, the old
// values are carried over, the recordings merged and the day swapped. Every
// step ends with a result code, and the day never ends without a database.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "recovery/indexdb/RcvDataBaseManager.h"
#include "recovery/indexdb/testing/DayDatabaseFixture.h"

namespace {

constexpr int kDay = 20240105;

// The minutes the rebuilt day holds: the recordings the seed databases know,
// and one they do not.
std::vector<_struct_cnt_info> RebuiltMinutes() {
  using idxdb::testing::MakeCntRow;
  return {MakeCntRow("20240105070500", 0, 7, 5), MakeCntRow("20240105070500", 0, 7, 6),
          MakeCntRow("20240105235900", 1, 23, 59), MakeCntRow("20240105120000", 2, 12, 0),
          MakeCntRow("20240105130000", 3, 13, 0)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ScratchFolder folder;
  const std::string dayPath = folder.Write("20240105.db", data, size);
  if (dayPath.empty()) return 0;

  CRcvDataBaseManager manager;
  manager.SetBusyTimeoutForTesting([](int) { return 0; });
  if (manager.InitializeDataBase(kDay, folder.Path()) != 0) return 0;

  std::vector<_struct_cnt_info> minutes = RebuiltMinutes();
  const int reserve = manager.GetCntReserveFromOldDB(minutes);
  fuzz::Expect(reserve == 0 || reserve == -1, "GetCntReserveFromOldDB gives 0 or -1");
  if (manager.InsertCNTArray(minutes) != 0) return 0;

  const std::vector<_struct_resolution_info> resolutions = {{"20240105070500", 0, 5}, {"20240105120000", 2, 69}};
  const std::vector<_struct_recid_info> sounds = {{"20240105235900", 1}};
  const int merge = manager.GetIdxAndInsert(resolutions, sounds);
  fuzz::Expect(merge == 0 || merge == -1, "GetIdxAndInsert gives 0 or -1 without a cancel");

  manager.FinalizeDataBase();
  fuzz::Expect(std::filesystem::exists(dayPath) && std::filesystem::file_size(dayPath) > 0,
               "the day keeps a database after the swap");
  if (merge == 0) {
    fuzz::Expect(idxdb::testing::ReadIdxTable(dayPath).size() == 4, "one recording row per rebuilt recording");
  }
  return 0;
}
