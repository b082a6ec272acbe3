#include "recovery/store/CameraScan.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>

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

// What a guarded scan holds, with its paths looked up by name (a hostile
// store may hold many thousands).
struct ScanHolds {
  std::vector<HeldFile>& files;
  std::map<std::string, size_t> bases;  // a held base file's place in `files`
  std::set<std::string> extended;       // held and waiting extended files
};

// The folder to recover, the day and camera being scanned, and the log.
struct ScanContext {
  const std::string& folder;
  int day = 0;
  int cam = 0;
  CRecoverLog& log;
  const CFileDisposal& disposal;
  // With a mass-deletion guard: the unreadable files left in place.
  ScanHolds* holds = nullptr;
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

enum class FileCheck { Readable, Gone, Kept, Held };

// Checks one file with GetCNTInfo and deletes it when it stays unreadable
// (Gone), or, for a guarded run, leaves it in place and holds it. Kept when
// a file operation failed: the file is then kept as it is.
FileCheck CheckFile(const ScanContext& scan, _struct_cnt_info& rec, const std::string& path, bool listed) {
  const _struct_cnt_info listedRow = rec;
  const int result = GetCNTInfo(scan.folder, scan.day, rec, scan.log);
  if (result == 0) return FileCheck::Readable;
  if (scan.holds != nullptr && IsUnreadableResult(result)) {
    LogUnreadableFile(result, path, scan.cam, scan.log);
    scan.holds->files.emplace_back(path, result, listedRow, 0, listed);
    if (listed) scan.holds->bases[path] = scan.holds->files.size() - 1;
    else scan.holds->extended.insert(path);
    return FileCheck::Held;
  }
  return DisposeOfUnreadableFile(result, path, scan.cam, scan.log, scan.disposal) ? FileCheck::Kept
                                                                                  : FileCheck::Gone;
}

// Whether the scan holds the base file at `basePath`; then the unite of the
// extended file at `extendedPath` waits with it.
bool WaitsWithHeldBase(const ScanContext& scan, const std::string& basePath, const std::string& extendedPath,
                       const std::string& extendedId) {
  if (scan.holds == nullptr) return false;
  const auto base = scan.holds->bases.find(basePath);
  if (base == scan.holds->bases.end()) return false;
  scan.holds->files[base->second].waitingExtended.push_back({extendedPath, extendedId});
  scan.holds->extended.insert(extendedPath);
  return true;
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

// Unites the extended file into its base, once the base is settled: made
// from the extended file when it is missing.
void FinishUnite(const ScanContext& scan, const std::string& basePath, const std::string& extendedPath) {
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

// Makes sure the base of a readable extended file exists, checks it, and
// unites the two. `rec` names the base.
void UniteWithBase(const ScanContext& scan, _struct_cnt_info& rec, const std::string& basePath,
                   const std::string& extendedPath, const std::string& extendedId) {
  // A base name taken by a folder, a link or a special file is no recording:
  // nothing is written there, and the extended file stays a recording of its own.
  if (PathExists(basePath) && !IsRegularStoreFile(basePath)) {
    scan.log.WriteLog(kModule, __LINE__, kLevel, kLogErr, scan.cam, -1,
                      "{3033}Extended file not united, its base is no recording file [path:%s][ext_path:%s]",
                      basePath.c_str(), extendedPath.c_str());
    return;
  }
  if (!PathExists(basePath) && !MakeBaseFromExtended(scan, basePath, extendedPath)) return;

  const FileCheck base = CheckFile(scan, rec, basePath, true);
  if (base == FileCheck::Kept) return;
  // The unite waits until the run knows whether the held base goes.
  if (base == FileCheck::Held && WaitsWithHeldBase(scan, basePath, extendedPath, extendedId)) return;
  FinishUnite(scan, basePath, extendedPath);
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
  const std::string extendedId = rec.rec_id;
  const std::string extendedPath =
      MakeStorePath(scan.folder, scan.day, scan.cam, hour, rec.minute, extendedId);
  const std::string baseId = extendedId.substr(0, extendedId.size() - kExtensionSuffix);
  const std::string basePath = MakeStorePath(scan.folder, scan.day, scan.cam, hour, rec.minute, baseId);
  rec.hour = hour;
  rec.cam_id = scan.cam;

  // A file that could not be read for a failed file operation is left as it
  // is, and so is its partner: uniting them now could decide on a file whose
  // state is unknown. The scan lists both; a later run unites them.
  const FileCheck extended = CheckFile(scan, rec, extendedPath, false);
  if (extended == FileCheck::Kept || extended == FileCheck::Held) return;
  if (!PathExists(extendedPath)) return;
  rec.rec_id = baseId;
  if (WaitsWithHeldBase(scan, basePath, extendedPath, extendedId)) return;
  UniteWithBase(scan, rec, basePath, extendedPath, extendedId);
}

// A kill during a unite or a repair leaves its hidden result file beside the
// recording; the recording itself is still whole.
// `listed` is the hour folder's whole listing.
void RemoveLeftoverRecordingCopies(const ScanContext& scan, const std::string& hourFolder,
                                   const std::vector<platform::FolderEntry>& listed) {
  RemoveLeftoverCopiesAmong(
      hourFolder, listed,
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

// A held extended file, or one waiting with its held base: the run settles
// it with the held files, so it is no recording of its own.
bool IsHeldExtendedFile(const ScanContext& scan, const std::string& path) {
  return scan.holds != nullptr && scan.holds->extended.count(path) != 0;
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
    if (scan.holds != nullptr && IsHeldExtendedFile(scan, MakeStorePath(scan.folder, scan.day, scan.cam, hour,
                                                                        row.minute, row.rec_id)))
      continue;
    row.cam_id = scan.cam;
    row.hour = hour;
    arCNT.push_back(row);
  }
}

// Removes the hour's leftover copies, unites its extended files, then lists
// its recordings: one listing serves all three where there is nothing to
// unite (the copies removed are hidden names, never among the recordings).
// False when the hour folder cannot be listed.
bool ScanHour(const ScanContext& scan, int hour, std::vector<_struct_cnt_info>& arCNT) {
  const std::string hourFolder = MakeStorePath(scan.folder, scan.day, scan.cam, hour, -1, "");
  std::vector<platform::FolderEntry> listed;
  if (!ListAllStoreEntries(hourFolder, listed, scan.log, scan.cam)) return false;
  RemoveLeftoverRecordingCopies(scan, hourFolder, listed);
  std::vector<platform::FolderEntry> entries;
  PickStoreEntries(listed, kRecordingPattern, entries);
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
  return GetRecordedList(folder, day, cam, arCNT, log, disposal, nullptr);
}

int GetRecordedList(const std::string& folder, int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                    CRecoverLog& log, const CFileDisposal& disposal, std::vector<HeldFile>* held) {
  arCNT.clear();
  std::optional<ScanHolds> holds;
  if (held != nullptr) {
    held->clear();
    holds.emplace(ScanHolds{*held, {}, {}});
  }
  std::vector<int> hours;
  int skipped = 0;
  if (!ListNumberedFolders(MakeStorePath(folder, day, cam, -1, -1, ""), "??", hours, skipped, log, cam))
    return -1;
  const ScanContext scan{folder, day, cam, log, disposal, holds ? &*holds : nullptr};
  // An hour folder that cannot be listed fails the camera: its recordings
  // would otherwise drop out of the index as if they were gone.
  for (int hour : hours)
    if (!ScanHour(scan, hour, arCNT)) return -1;
  return 0;
}

void FinishWaitingUnites(const std::string& folder, int day, int cam, const HeldFile& base, CRecoverLog& log,
                         const CFileDisposal& disposal) {
  const ScanContext scan{folder, day, cam, log, disposal, nullptr};
  for (size_t i = 0; i < base.waitingExtended.size(); ++i) {
    const std::string& extendedPath = base.waitingExtended[i].path;
    // The first waited for the base itself; the others for the unite before.
    if (i == 0) {
      FinishUnite(scan, base.path, extendedPath);
      continue;
    }
    if (!PathExists(extendedPath)) continue;
    _struct_cnt_info rec = base.row;
    UniteWithBase(scan, rec, base.path, extendedPath, base.waitingExtended[i].recId);
  }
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
