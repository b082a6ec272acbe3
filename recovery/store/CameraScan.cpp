#include "recovery/store/CameraScan.h"

#include <cstdio>

#include "recovery/common/RecoverLog.h"
#include "recovery/recfile/FileInfo.h"
#include "recovery/recfile/TavUnite.h"
#include "recovery/store/LeftoverCopies.h"
#include "recovery/store/RecordingName.h"
#include "recovery/store/StoreFiles.h"
#include "recovery/store/StorePaths.h"
#include "recovery/store/UnreadableFile.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;
constexpr int kInfo = 1;
constexpr int kError = 3;
// "_" plus two characters in front of ".tav" mark an extended file.
constexpr size_t kExtensionSuffix = 3;

// The folder to recover, the day and camera being scanned, and the log.
struct ScanContext {
  const std::string& folder;
  int day;
  int cam;
  CRecoverLog& log;
};

bool HasExtendedSuffix(const std::string& name) {
  return name.size() >= 7 && name[name.size() - 7] == '_';
}

// Parses a listed name into `row`. The name must also be exactly the file
// name that the row stands for, since every later step (reading, deleting,
// uniting) rebuilds the path from the row: a name such as
// "05_1234.tav_01.tav" would otherwise make the scan act on another file.
bool ParseListedName(_struct_cnt_info& row, const std::string& name) {
  if (GetRecIDandMinFromFile(row, name) != 0) return false;
  char minute[16];
  std::snprintf(minute, sizeof(minute), "%02d_", row.minute);
  return name == minute + row.rec_id + ".tav";
}

void LogUnparsedName(const ScanContext& scan, const std::string& name) {
  scan.log.WriteLog(kModule, __LINE__, kLevel, kError, -1, -1,
                    "{3006}Call: GetRecIDandMinFromFile() Error [err:%d][path:%s]", -1,
                    name.c_str());
}

// Checks one file with GetCNTInfo and deletes it when it stays unreadable.
// False when a file operation failed: the file is then kept as it is.
bool CheckOrDelete(const ScanContext& scan, _struct_cnt_info& rec, const std::string& path) {
  const int result = GetCNTInfo(scan.folder, scan.day, rec, scan.log);
  if (result == 0) return true;
  return !DisposeOfUnreadableFile(result, path, scan.cam, scan.log);
}

// Checks an extended file and its base file, makes sure the base exists, and
// unites the two.
void ResolveExtendedFile(const ScanContext& scan, int hour, const std::string& name) {
  _struct_cnt_info rec;
  // A base id must be left once the suffix is cut off; a name that leaves
  // none cannot be paired and is reported like any other unreadable name.
  if (!ParseListedName(rec, name) || rec.rec_id.size() <= kExtensionSuffix) {
    LogUnparsedName(scan, name);
    return;
  }
  const std::string extendedPath = MakeStorePath(scan.folder, scan.day, scan.cam, hour,
                                                 rec.minute, rec.rec_id);
  const std::string baseId = rec.rec_id.substr(0, rec.rec_id.size() - kExtensionSuffix);
  const std::string basePath =
      MakeStorePath(scan.folder, scan.day, scan.cam, hour, rec.minute, baseId);
  rec.hour = hour;
  rec.cam_id = scan.cam;

  // A file that could not be read for a failed file operation is left as it
  // is, and so is its partner: uniting them now could decide on a file whose
  // state is unknown. The scan lists both; a later run unites them.
  if (!CheckOrDelete(scan, rec, extendedPath)) return;
  if (!PathExists(extendedPath)) return;
  if (!PathExists(basePath)) CopyStoreFile(extendedPath, basePath);

  rec.rec_id = baseId;
  if (!CheckOrDelete(scan, rec, basePath)) return;
  if (!PathExists(basePath)) CopyStoreFile(extendedPath, basePath);

  int result = UniteTavData(basePath, extendedPath);
  if (result == kTavUniteFilesKept)
    // Nothing was given up: the extended file is listed as a recording of
    // its own below, and a later run unites the two.
    scan.log.WriteLog(kModule, __LINE__, kLevel, kError, scan.cam, -1,
                      "{3008}Call: UniteTavData() Error, both files kept [err:%d][path:%s][ext_path:%s]",
                      result, basePath.c_str(), extendedPath.c_str());
  else if (result != 0)
    scan.log.WriteLog(kModule, __LINE__, kLevel, kError, scan.cam, -1,
                      "{3008}Call: UniteTavData() Error [err:%d][path:%s][ext_path:%s]", result,
                      basePath.c_str(), extendedPath.c_str());
  else
    scan.log.WriteLog(kModule, __LINE__, kLevel, kInfo, scan.cam, -1,
                      "{1015}Call: UniteTavData() [path:%s][ext_path:%s]", basePath.c_str(),
                      extendedPath.c_str());
}

// A kill during a unite or a repair leaves its hidden result file beside the
// recording; the recording itself is still whole.
void RemoveLeftoverRecordingCopies(const ScanContext& scan, int hour) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  RemoveLeftoverCopies(hourFolder, [](const std::string& target) {
    _struct_cnt_info row;
    return target.size() > 1 && target[0] == '.' && ParseListedName(row, target.substr(1));
  });
}

void ResolveExtendedFiles(const ScanContext& scan, int hour) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  std::vector<std::string> names;
  if (ListFolder(hourFolder, "??_*_??.tav", names) != 0 || names.empty()) return;
  scan.log.WriteLog(kModule, __LINE__, kLevel, kInfo, scan.cam, -1,
                    "{1016}ExtendedFileFound [nExtFileNum:%d]", static_cast<int>(names.size()));
  for (const std::string& name : names) {
    if (!HasExtendedSuffix(name)) continue;
    ResolveExtendedFile(scan, hour, name);
  }
}

void ListRecordingFiles(const ScanContext& scan, int hour, std::vector<_struct_cnt_info>& arCNT) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  std::vector<std::string> names;
  if (ListFolder(hourFolder, "??_*.tav", names) != 0) return;
  for (const std::string& name : names) {
    _struct_cnt_info row;
    if (!ParseListedName(row, name)) {
      LogUnparsedName(scan, name);
      continue;
    }
    row.cam_id = scan.cam;
    row.hour = hour;
    arCNT.push_back(row);
  }
}

}  // namespace

int GetRecordedList(const std::string& folder, int day, int cam,
                    std::vector<_struct_cnt_info>& arCNT, CRecoverLog& log) {
  arCNT.clear();
  std::vector<int> hours;
  if (GetNumericFolderList(MakeStorePath(folder, day, cam, -1, -1, ""), "??", hours) != 0)
    return -1;
  const ScanContext scan{folder, day, cam, log};
  for (int hour : hours) {
    RemoveLeftoverRecordingCopies(scan, hour);
    ResolveExtendedFiles(scan, hour);
    ListRecordingFiles(scan, hour, arCNT);
  }
  return 0;
}
