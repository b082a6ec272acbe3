// The merge with an arbitrary old database file: the input is the day's
// current database; the day is rebuilt from fixed minute rows, the old
// values are carried over, the recordings merged and the day swapped. Every
// step ends with a result code, and the day never ends without a database.
// The day is built twice, by the functions row by row and by the fast ones
// (old rows read once, several rows a statement), which must leave the same
// day database behind.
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
// one they do not, and enough one-minute recordings and minutes for the fast
// insertions to fill whole statements.
std::vector<_struct_cnt_info> RebuiltMinutes() {
  using idxdb::testing::MakeCntRow;
  std::vector<_struct_cnt_info> minutes = {
      MakeCntRow("20240105070500", 0, 7, 5), MakeCntRow("20240105070500", 0, 7, 6),
      MakeCntRow("20240105235900", 1, 23, 59), MakeCntRow("20240105120000", 2, 12, 0),
      MakeCntRow("20240105130000", 3, 13, 0)};
  for (int minute = 0; minute < 40; ++minute) {
    const std::string id = "202401050" + std::to_string(900 + minute) + "00";
    minutes.push_back(MakeCntRow(id, 4, 9, minute));
  }
  return minutes;
}
constexpr size_t kRebuiltRecordings = 44;

struct DayResult {
  bool built = false;
  int reserve = 0;
  int merge = 0;
  std::vector<_struct_cnt_info> minutes;
  std::vector<idxdb::testing::SqlRow> idxRows, cntRows;
};

DayResult BuildDay(const uint8_t* data, size_t size, bool fast) {
  DayResult out;
  fuzz::ScratchFolder folder;
  const std::string dayPath = folder.Write("20240105.db", data, size);
  if (dayPath.empty()) return out;

  CRcvDataBaseManager manager;
  manager.SetBusyTimeoutForTesting([](int) { return 0; });
  if (manager.InitializeDataBase(kDay, folder.Path()) != 0) return out;

  out.minutes = RebuiltMinutes();
  out.reserve =
      fast ? manager.GetCntReserveFromOldDBFast(out.minutes) : manager.GetCntReserveFromOldDB(out.minutes);
  fuzz::Expect(out.reserve == 0 || out.reserve == -1, "GetCntReserveFromOldDB gives 0 or -1");
  if ((fast ? manager.InsertCNTArrayFast(out.minutes) : manager.InsertCNTArray(out.minutes)) != 0) return out;

  const std::vector<_struct_resolution_info> resolutions = {{"20240105070500", 0, 5},
                                                            {"20240105120000", 2, 69}};
  const std::vector<_struct_recid_info> sounds = {{"20240105235900", 1}};
  out.merge =
      fast ? manager.GetIdxAndInsertFast(resolutions, sounds) : manager.GetIdxAndInsert(resolutions, sounds);
  fuzz::Expect(out.merge == 0 || out.merge == -1, "GetIdxAndInsert gives 0 or -1 without a cancel");

  manager.FinalizeDataBase();
  fuzz::Expect(std::filesystem::exists(dayPath) && std::filesystem::file_size(dayPath) > 0,
               "the day keeps a database after the swap");
  if (out.merge == 0) {
    fuzz::Expect(idxdb::testing::ReadIdxTable(dayPath).size() == kRebuiltRecordings,
                 "one recording row per rebuilt recording");
  }
  out.idxRows = idxdb::testing::QueryDatabase(dayPath, "SELECT * FROM idx_tb ORDER BY idx_id;");
  out.cntRows = idxdb::testing::QueryDatabase(dayPath, "SELECT * FROM cnt_tb ORDER BY cnt_id;");
  out.built = true;
  return out;
}

bool SameMinutes(const std::vector<_struct_cnt_info>& a, const std::vector<_struct_cnt_info>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].reserve01 != b[i].reserve01) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DayResult plain = BuildDay(data, size, false);
  const DayResult fast = BuildDay(data, size, true);
  fuzz::Expect(plain.built == fast.built, "both ways build the day or neither");
  if (!plain.built) return 0;
  fuzz::Expect(plain.reserve == fast.reserve && SameMinutes(plain.minutes, fast.minutes),
               "both ways carry the same reserve01 values over");
  fuzz::Expect(plain.merge == fast.merge, "both ways merge with the same result");
  fuzz::Expect(plain.idxRows == fast.idxRows && plain.cntRows == fast.cntRows,
               "both ways leave the same day database");
  return 0;
}
