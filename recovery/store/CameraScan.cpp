#include "recovery/store/CameraScan.h"

#include <cstdio>

#include "recovery/common/RecoverLog.h"
#include "recovery/recfile/TavUnite.h"
#include "recovery/store/FileDisposal.h"
#include "recovery/store/LeftoverCopies.h"
#include "recovery/store/RecordingName.h"
#include "recovery/store/StoreFiles.h"
#include "recovery/store/StoreMinuteRow.h"
#include "recovery/store/StorePaths.h"
#include "recovery/store/StoreWalk.h"
#include "recovery/store/UnreadableFile.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;
// "_" plus two characters in front of ".tav" mark an extended file.
constexpr size_t kExtensionSuffix = 3;

// The folder to recover, the day and camera being scanned, and the log.
struct ScanContext {
  const std::string& folder;
  int day;
  int cam;
  CRecoverLog& log;
  const CFileDisposal& disposal;
};

bool HasExtendedSuffix(const std::string& name) { return name.size() >= 7 && name[name.size() - 7] == '_'; }

// Parses a listed name into `row`. The name must also be exactly the file
// name that the row stands for, since every later step (reading, deleting,
// uniting) rebuilds the path from the row: a name such as
// "05_1234.tav_01.tav" would otherwise make the scan act on another file.
// An empty recording id would make that path the hour folder itself.
bool ParseListedName(_struct_cnt_info& row, const std::string& name) {
  if (GetRecIDandMinFromFile(row, name) != 0 || row.rec_id.empty()) return false;
  char minute[16];
  std::snprintf(minute, sizeof(minute), "%02d_", row.minute);
  return name == minute + row.rec_id + ".tav";
}

void LogUnparsedName(const ScanContext& scan, const std::string& name) {
  scan.log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1,
                    "{3006}Call: GetRecIDandMinFromFile() Error [err:%d][path:%s]", -1, name.c_str());
}

// Checks one file with GetCNTInfo and deletes it when it stays unreadable.
// False when a file operation failed: the file is then kept as it is.
bool CheckOrDelete(const ScanContext& scan, _struct_cnt_info& rec, const std::string& path) {
  const int result = GetCNTInfo(scan.folder, scan.day, rec, scan.log);
  if (result == 0) return true;
  return !DisposeOfUnreadableFile(result, path, scan.cam, scan.log, scan.disposal);
}

// Puts the extended file in the place of its missing base. A copy, as the
// recorder's layout expects; when that fails (a full disk), the extended
// file itself is moved there, which needs no space and leaves the file that
// uniting the copy with the extended file would. False, both names left as
// they are, when neither works.
bool MakeBaseFromExtended(const ScanContext& scan, const std::string& basePath,
                          const std::string& extendedPath) {
  if (CopyStoreFile(extendedPath, basePath)) return true;
  if (MoveStoreFile(extendedPath, basePath)) {
    scan.log.WriteLog(kModule, __LINE__, kLevel, kLogInf, scan.cam, -1,
                      "{1033}Extended file moved to its base name, the copy failed [path:%s][ext_path:%s]",
                      basePath.c_str(), extendedPath.c_str());
    return true;
  }
  scan.log.WriteLog(kModule, __LINE__, kLevel, kLogErr, scan.cam, -1,
                    "{3032}Extended file neither copied nor moved to its base name [path:%s][ext_path:%s]",
                    basePath.c_str(), extendedPath.c_str());
  return false;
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
  const std::string extendedPath =
      MakeStorePath(scan.folder, scan.day, scan.cam, hour, rec.minute, rec.rec_id);
  const std::string baseId = rec.rec_id.substr(0, rec.rec_id.size() - kExtensionSuffix);
  const std::string basePath = MakeStorePath(scan.folder, scan.day, scan.cam, hour, rec.minute, baseId);
  rec.hour = hour;
  rec.cam_id = scan.cam;

  // A file that could not be read for a failed file operation is left as it
  // is, and so is its partner: uniting them now could decide on a file whose
  // state is unknown. The scan lists both; a later run unites them.
  if (!CheckOrDelete(scan, rec, extendedPath)) return;
  if (!PathExists(extendedPath)) return;
  // A base name taken by a folder, a link or a special file is no recording:
  // nothing is written there, and the extended file stays a recording of its own.
  if (PathExists(basePath) && !IsRegularStoreFile(basePath)) {
    scan.log.WriteLog(kModule, __LINE__, kLevel, kLogErr, scan.cam, -1,
                      "{3033}Extended file not united, its base is no recording file [path:%s][ext_path:%s]",
                      basePath.c_str(), extendedPath.c_str());
    return;
  }
  if (!PathExists(basePath) && !MakeBaseFromExtended(scan, basePath, extendedPath)) return;

  rec.rec_id = baseId;
  if (!CheckOrDelete(scan, rec, basePath)) return;
  if (!PathExists(basePath) && !MakeBaseFromExtended(scan, basePath, extendedPath)) return;
  // Moved in place of the base: there is nothing left to unite.
  if (!PathExists(extendedPath)) return;

  // The file a unite gives up leaves as any other file the run gives up;
  // without a quarantine the unite deletes or renames over it itself.
  TavGiveUp giveUp;
  if (scan.disposal.Quarantines())
    giveUp = [&scan](const std::string& path) {
      return scan.disposal.Remove(path, DisposalReason::UniteGivenUp, 0, scan.cam, scan.log);
    };
  int result = UniteTavData(basePath, extendedPath, giveUp);
  if (result == kTavIoError)
    // Nothing was given up: the extended file is listed as a recording of
    // its own below, and a later run unites the two.
    scan.log.WriteLog(kModule, __LINE__, kLevel, kLogErr, scan.cam, -1,
                      "{3008}Call: UniteTavData() Error, both files kept [err:%d][path:%s][ext_path:%s]",
                      result, basePath.c_str(), extendedPath.c_str());
  else if (result != 0)
    scan.log.WriteLog(kModule, __LINE__, kLevel, kLogErr, scan.cam, -1,
                      "{3008}Call: UniteTavData() Error [err:%d][path:%s][ext_path:%s]", result,
                      basePath.c_str(), extendedPath.c_str());
  else
    scan.log.WriteLog(kModule, __LINE__, kLevel, kLogInf, scan.cam, -1,
                      "{1015}Call: UniteTavData() [path:%s][ext_path:%s]", basePath.c_str(),
                      extendedPath.c_str());
}

// A kill during a unite or a repair leaves its hidden result file beside the
// recording; the recording itself is still whole.
void RemoveLeftoverRecordingCopies(const ScanContext& scan, int hour) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  RemoveLeftoverCopies(
      hourFolder,
      [](const std::string& target) {
        _struct_cnt_info row;
        return ParseListedName(row, target);
      },
      scan.log, scan.cam);
}

constexpr const char* kRecordingPattern = "??_*.tav";
constexpr const char* kExtendedPattern = "??_*_??.tav";

// Unites the extended files among the hour's `entries` (its recording
// files, kRecordingPattern). False when there were none: nothing changed.
bool ResolveExtendedFiles(const ScanContext& scan, int hour,
                          const std::vector<platform::FolderEntry>& entries) {
  // Entries that are no regular files are reported once, with the recordings.
  std::vector<std::string> names;
  for (const platform::FolderEntry& entry : entries)
    if (entry.type == platform::EntryType::RegularFile &&
        platform::MatchesWildcard(entry.name, kExtendedPattern))
      names.push_back(entry.name);
  if (names.empty()) return false;
  scan.log.WriteLog(kModule, __LINE__, kLevel, kLogInf, scan.cam, -1,
                    "{1016}ExtendedFileFound [nExtFileNum:%d]", static_cast<int>(names.size()));
  for (const std::string& name : names) {
    if (!HasExtendedSuffix(name)) continue;
    ResolveExtendedFile(scan, hour, name);
  }
  return true;
}

void AddRecordingRows(const ScanContext& scan, int hour, const std::vector<platform::FolderEntry>& entries,
                      std::vector<_struct_cnt_info>& arCNT) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  for (const platform::FolderEntry& entry : entries) {
    if (!IsRecordingFileEntry(hourFolder, entry, scan.log, scan.cam)) continue;
    _struct_cnt_info row;
    if (!ParseListedName(row, entry.name)) {
      LogUnparsedName(scan, entry.name);
      continue;
    }
    row.cam_id = scan.cam;
    row.hour = hour;
    arCNT.push_back(row);
  }
}

// Unites the hour's extended files, then lists its recordings: one listing
// serves both where there is nothing to unite. False when the hour folder
// cannot be listed.
bool ScanHour(const ScanContext& scan, int hour, std::vector<_struct_cnt_info>& arCNT) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  std::vector<platform::FolderEntry> entries;
  if (!ListStoreEntries(hourFolder, kRecordingPattern, entries, scan.log, scan.cam)) return false;
  if (ResolveExtendedFiles(scan, hour, entries) &&
      !ListStoreEntries(hourFolder, kRecordingPattern, entries, scan.log, scan.cam))
    return false;
  AddRecordingRows(scan, hour, entries, arCNT);
  return true;
}

}  // namespace

int GetRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                    CRecoverLog& log) {
  return GetRecordedList(folder, day, cam, arCNT, log, CFileDisposal());
}

int GetRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                    CRecoverLog& log, const CFileDisposal& disposal) {
  arCNT.clear();
  std::vector<int> hours;
  int skipped = 0;
  if (!ListNumberedFolders(MakeStorePath(folder, day, cam, -1, -1, ""), "??", hours, skipped, log, cam))
    return -1;
  const ScanContext scan{folder, day, cam, log, disposal};
  // An hour folder that cannot be listed fails the camera: its recordings
  // would otherwise drop out of the index as if they were gone.
  for (int hour : hours) {
    RemoveLeftoverRecordingCopies(scan, hour);
    if (!ScanHour(scan, hour, arCNT)) return -1;
  }
  return 0;
}

bool PeekRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT) {
  arCNT.clear();
  std::vector<platform::FolderEntry> entries;
  if (!SearchStoreEntries(MakeStorePath(folder, day, cam, -1, -1, ""), "??", entries)) return false;
  std::vector<int> hours;
  NumberedFolders(entries, hours, [](const platform::FolderEntry&) {});
  for (int hour : hours) {
    if (!SearchStoreEntries(MakeStorePath(folder, day, cam, hour, -1, ""), kRecordingPattern, entries))
      return false;
    for (const platform::FolderEntry& entry : entries) {
      if (entry.type != platform::EntryType::RegularFile) continue;
      if (platform::MatchesWildcard(entry.name, kExtendedPattern) && HasExtendedSuffix(entry.name))
        return false;
      _struct_cnt_info row;
      if (!ParseListedName(row, entry.name)) continue;
      row.cam_id = cam;
      row.hour = hour;
      arCNT.push_back(row);
    }
  }
  return true;
}
