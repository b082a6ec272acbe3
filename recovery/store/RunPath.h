#pragma once
// The two ways a run reads its recording files and does a day's database
// work, chosen once when the run starts: the fast path (the default) and the
// plain path, the algorithm as first built, kept as the reference the
// differential tests compare the fast path against. Both give the same
// files, rows and log lines.
#include <memory>
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/indexdb/RcvDataBaseManager.h"

// Reads one camera's minute files, one after the other.
class CMinuteFileReader {
 public:
  virtual ~CMinuteFileReader() = default;
  // GetCNTInfo's result and row for `rec`'s file below the save folder `root`.
  virtual int ReadMinuteRow(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log) = 0;
  // After a file whose row could not be read (it may be gone or changed):
  // nothing read ahead is used again.
  virtual void ForgetReadAhead() = 0;
  // The sound flag and the resolution code of the file read last, at `path`.
  virtual int Sound(const std::string& path) const = 0;
  virtual int Resolution(const std::string& path) const = 0;
};

// The camera whose files the run lists after those being read, if any.
struct CameraToCome {
  std::string folder;  // the save folder
  int day = 0;
  int cam = -1;  // -1: none
};

class CRunPath {
 public:
  virtual ~CRunPath() = default;
  // A reader for the files of one camera, the `rows` the run reads at
  // `paths`, in this order. `next` is the camera after it, whose files may
  // be read ahead while the reader is at its last files. One reader at a
  // time.
  virtual std::unique_ptr<CMinuteFileReader> NewCameraReader(const std::vector<_struct_cnt_info>& rows,
                                                             const std::vector<std::string>& paths,
                                                             const CameraToCome& next) = 0;
  // Before the run changes the files of a camera to come itself (a purge),
  // and when it leaves a day: nothing more is read ahead of them, and no
  // file of theirs is held open.
  virtual void DropReadAhead() = 0;
  // The day's database work (GetCntReserveFromOldDB, InsertCNTArray,
  // GetIdxAndInsert): their results.
  virtual int CarryOverReserves(CRcvDataBaseManager& db, std::vector<_struct_cnt_info>& rows) const = 0;
  virtual int InsertMinuteRows(CRcvDataBaseManager& db, const std::vector<_struct_cnt_info>& rows) const = 0;
  virtual int MergeDay(CRcvDataBaseManager& db, const std::vector<_struct_resolution_info>& resolutions,
                       const std::vector<_struct_recid_info>& sounds) const = 0;
};

// The plain path when `plainAlgorithm`, else the fast path, which with
// `readAhead` has the header regions of a camera's next files read by a
// pool of threads while the run works (CTavReadAhead), from the last files
// of the camera before on (CNextCameraReadAhead).
std::unique_ptr<CRunPath> MakeRunPath(bool plainAlgorithm, bool readAhead = true);
