#include "recovery/store/UnreadableFile.h"

#include "recovery/common/RecoverLog.h"
#include "recovery/indexdb/OldMinuteRow.h"
#include "recovery/recfile/FileInfo.h"
#include "recovery/store/FileDisposal.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;

}  // namespace

bool IsUnreadableResult(int result) { return result != 0 && result != kTavIoError; }

void LogUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log, bool removed) {
  if (removed)
    log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                 "{3003}Call: GetCNTInfo() Error [err:%d][path:%s]", result, path.c_str());
  else
    log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                 "{3003}Call: GetCNTInfo() Error, file not deleted [err:%d][path:%s]", result, path.c_str());
}

bool DisposeOfUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log,
                             const CFileDisposal& disposal) {
  if (!IsUnreadableResult(result)) {
    log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                 "{3007}Call: GetCNTInfo() I/O Error, file kept [err:%d][path:%s]", result, path.c_str());
    return true;
  }
  // A file that another program holds open (or a read-only folder) stays:
  // the log must not let it pass for deleted. A quarantine that failed says
  // so itself.
  const bool removed = disposal.Remove(path, DisposalReason::Unreadable, result, cam, log);
  LogUnreadableFile(result, path, cam, log, removed || disposal.Quarantines());
  return false;
}

bool DisposeOfUnreadableFile(int result, const std::string& path, int cam, CRecoverLog& log) {
  return DisposeOfUnreadableFile(result, path, cam, log, CFileDisposal());
}

bool CarryOverKeptMinute(const std::string& bakDbPath, const std::string& path, _struct_cnt_info& row,
                         CRecoverLog& log) {
  if (idxdb::ReadOldMinuteRow(bakDbPath, row) != idxdb::kOldMinuteRowFound) return false;
  log.WriteLog(kModule, __LINE__, kLevel, kLogInf, row.cam_id, -1,
               "{1025}Kept file's minute row taken from the old database [path:%s]", path.c_str());
  return true;
}
