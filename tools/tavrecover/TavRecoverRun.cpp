#include "tools/tavrecover/TavRecoverRun.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/NamedLock.h"
#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "platform/Utf8Path.h"
#include "recovery/common/Config.h"
#include "recovery/common/RecoverCommon.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/CameraPurge.h"
#include "recovery/store/FileDisposal.h"
#include "recovery/store/RecoverProcess.h"
#include "recovery/store/RepairState.h"
#include "recovery/store/SafetySettings.h"
#include "recovery/store/StoreLock.h"
#include "recovery/store/StorePaths.h"
#include "tools/tavrecover/TavRecoverDays.h"
#include "tools/tavrecover/TavRecoverJson.h"
#include "tools/tavrecover/TavRecoverProgress.h"
#include "tools/tavrecover/TavRecoverReport.h"
#include "tools/tavrecover/TavRecoverSummary.h"

namespace tavrecover {
namespace {

using platform::IsFolder;

// Makes DIR the tool's folder: the log, the index tree and config4.ini are
// all found from the program's folder.
void UseToolFolder(const std::string& folder) {
  platform::SetToolFolder(folder);
  // The configuration reader's log was built at program start; build it
  // again so that its lines go to DIR/logs as well.
  g_CommonLog = CRecoverLog();
}

std::string ConfigPathOfTool() {
  return platform::JoinPath(platform::JoinPath(platform::GetModuleFolder(), "etc"), "config4.ini");
}

void ShowAll(CRecoverProcess& process, ProgressReporter& reporter) {
  for (int32_t position : process.m_arSelect) reporter.Update(process.GetItemInfo(position));
}

// Runs DoRecover on its own thread and polls the days as the dialog does,
// turning an interrupt into the run's own cancel.
void RunAndWatch(CRecoverProcess& process, RunIo& io, ProgressReporter& reporter) {
  std::atomic<bool> finished{false};
  process.PrepareRunStates();
  std::thread worker([&process, &finished] {
    RecoverThreadProc(&process);
    finished = true;
  });
  bool cancelSent = false;
  while (!finished) {
    std::this_thread::sleep_for(std::chrono::milliseconds(io.pollMilliseconds));
    // The request waits until the worker has begun its run.
    if (!cancelSent && io.interrupted != nullptr && io.interrupted->load() && process.m_bRunning) {
      process.RequestCancel();
      cancelSent = true;
      reporter.Note(
          "cancelling: the day in work is put back as it was; press Ctrl-C again to stop at once "
          "(the next run then cleans up what is left)");
    }
    ShowAll(process, reporter);
  }
  worker.join();
  ShowAll(process, reporter);
  reporter.Finish();
}

// What keeps a second run out while this one works: the single-instance lock
// that Rebuild4 takes too, and the lock of the save folder itself, which a
// run of any tool folder sees.
struct RunLocks {
  std::unique_ptr<platform::NamedLock> instance;
  CStoreLock store;
};

// A report takes the store's lock only when its file is there already: it
// makes no file in the save folder.
bool TakeRunLocks(const std::string& saveFolder, RunLocks& locks, std::ostream& err, bool reportOnly) {
  bool held = false;
  locks.instance = platform::CreateNamedLock(kSingleInstanceLockName, &held);
  if (!locks.instance) {
    if (held) {
      err << "tavrecover: another recovery run (Rebuild4 or tavrecover) is running; nothing was "
             "changed\n";
    } else {
      err << "tavrecover: the single-instance lock cannot be taken in "
          << platform::NamedLockFolder(kSingleInstanceLockName) << "; nothing was changed\n";
    }
    return false;
  }
  if (reportOnly && !platform::EntryExists(StoreLockPath(saveFolder))) return true;
  switch (locks.store.Take(saveFolder)) {
    case StoreLockResult::Taken: return true;
    case StoreLockResult::Busy: err << "tavrecover: " << StoreBusyText(saveFolder) << '\n'; return false;
    case StoreLockResult::Failed:
      err << "tavrecover: " << StoreLockFailedText(saveFolder, locks.store.Error()) << '\n';
      return false;
  }
  return false;
}

// The end of the run: one line per selected day, the days a cancel left,
// and the rebuilt days that had no old database (`hadNoOldDatabase`, taken
// before the run). True when every day was rebuilt.
bool ReportDays(CRecoverProcess& process, const std::vector<int32_t>& positions,
                const std::vector<int>& hadNoOldDatabase, std::ostream& out) {
  const std::string logFile = TodaysLogFile(process.m_log);
  std::vector<int> notDone, fromFilesAlone;
  bool allRebuilt = true;
  for (int32_t position : positions) {
    const _struct_item_info item = process.GetItemInfo(position);
    const DayFailure failure = process.GetDayFailure(position);
    allRebuilt = allRebuilt && item.bCompleted;
    if (item.bCompleted) {
      out << FinalLine(item.nDay, DayOutcome::Rebuilt) << '\n';
      if (std::find(hadNoOldDatabase.begin(), hadNoOldDatabase.end(), item.nDay) != hadNoOldDatabase.end())
        fromFilesAlone.push_back(item.nDay);
    } else if (!failure.reason.empty()) {
      out << FinalLine(item.nDay, DayOutcome::Failed, FailureDetail(failure, logFile)) << '\n';
    } else {
      out << FinalLine(item.nDay, DayOutcome::NotDone) << '\n';
      notDone.push_back(item.nDay);
    }
  }
  for (const std::string& line : {NotDoneLine(notDone), FromFilesAloneLine(fromFilesAlone)})
    if (!line.empty()) out << line << '\n';
  return allRebuilt;
}

std::vector<int> DaysWithoutOldDatabase(const std::vector<_struct_item_info>& records,
                                        const std::vector<int32_t>& positions, const std::string& indexRoot) {
  std::vector<int> days;
  for (int32_t position : positions) {
    const int day = records[static_cast<size_t>(position)].nDay;
    if (!HasOldDatabase(indexRoot, day)) days.push_back(day);
  }
  return days;
}

int NoDayFolders(const std::string& saveFolder, std::ostream& err) {
  err << "tavrecover: no day folders (tav_YYYYMMDD) in " << saveFolder
      << ": give the save folder that holds tav_YYYYMMDD folders\n";
  return kExitUsage;
}

// The quarantine folder and the mass-deletion guard of the run: the
// command line over the tool's own settings (Rebuild4.ini). False (said on
// `err`) when the quarantine folder cannot be used.
bool ApplySafetyOptions(const Options& options, CRecoverProcess& process, std::ostream& err) {
  const SafetySettings safety = ReadSafetySettings(SafetySettingsPath());
  if (!options.force) process.m_massDeletionLimit = safety.massDeletion;
  const std::string quarantine =
      options.quarantineDir.empty() ? safety.quarantineFolder : options.quarantineDir;
  if (quarantine.empty()) return true;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(platform::Utf8Path(quarantine), ec);
  const std::filesystem::path save = std::filesystem::absolute(platform::Utf8Path(options.saveFolder), ec);
  // Inside the save folder the quarantined files would be found again as
  // recordings (or in the way of the recorder).
  if (QuarantineLiesInStore(platform::Utf8Text(save.lexically_normal()),
                            platform::Utf8Text(folder.lexically_normal()))) {
    err << "tavrecover: the quarantine folder " << quarantine << " lies inside the save folder\n";
    return false;
  }
  if (!IsFolder(quarantine) && !IsFolder(platform::Utf8Text(folder.parent_path()))) {
    err << "tavrecover: no such quarantine folder (nor its parent): " << quarantine << '\n';
    return false;
  }
  process.m_strQuarantineFolder = platform::Utf8Text(folder.lexically_normal());
  return true;
}

// --report: the run on scratch copies, and what it would change.
int RunReport(const Options& options, CRecoverProcess& process, const std::string& indexRoot, RunIo& io) {
  ReportSetup setup{options.saveFolder, indexRoot, process.m_strQuarantineFolder,
                    [&io](CRecoverProcess& copy) {
                      ProgressReporter reporter(io.out, io.liveLine);
                      RunAndWatch(copy, io, reporter);
                    }};
  std::vector<DayReport> days;
  std::string error;
  if (!MakeReport(process, setup, days, error)) {
    io.err << "tavrecover: no report: " << error << '\n';
    return kExitReportError;
  }
  PrintReport(days, io.out);
  std::vector<DaySummary> summary;
  summary.reserve(days.size());
  for (const DayReport& day : days) summary.push_back(day.summary);
  io.out << SummaryTable(summary);
  io.out.flush();
  if (!options.jsonFile.empty() && !WriteJsonFile(options.jsonFile, ReportJson(days))) {
    io.err << "tavrecover: the report could not be written to " << options.jsonFile << '\n';
    return kExitReportError;
  }
  const bool cancelled = io.interrupted != nullptr && io.interrupted->load();
  if (cancelled) return kExitReportError;
  for (const DayReport& day : days)
    if (!day.failure.empty() && day.summary.outcome != DaySummaryOutcome::Guarded) return kExitReportError;
  return ReportHasChanges(days) ? kExitReportChanges : kExitReportNoChange;
}

}  // namespace

int RunRecovery(const Options& options, RunIo& io) {
  if (!options.toolDir.empty()) {
    if (!IsFolder(options.toolDir)) {
      io.err << "tavrecover: no such tool folder: " << options.toolDir << '\n';
      return kExitUsage;
    }
    UseToolFolder(options.toolDir);
  }
  if (!IsFolder(options.saveFolder)) {
    io.err << "tavrecover: no such save folder: " << options.saveFolder << '\n';
    return kExitUsage;
  }
  // A day folder or any other folder given by mistake: nothing to do, and
  // no lock file left in it.
  if (BuildDayRecords(options.saveFolder, "").empty()) return NoDayFolders(options.saveFolder, io.err);
  // Held to the end of the run, from before anything is written.
  RunLocks locks;
  if (!TakeRunLocks(options.saveFolder, locks, io.err, options.report)) return kExitLocked;
  g_strConfigPath = ConfigPathOfTool();
  load_config();
  g_bAutoMode = options.autoMode;

  // Built after the tool folder is set: its log objects take the program path.
  auto process = std::make_unique<CRecoverProcess>();
  process->SetTextSource(io.texts);
  if (options.deleteUnregistered && !CanTellRegisteredCameras()) {
    io.err << "tavrecover: " << RefusePurge(process->m_log, "RecoverProcess") << '\n';
    return kExitUsage;
  }
  const StatusTextSource texts = io.texts ? io.texts : StatusTextSource(BuiltInStatusText);

  std::vector<_struct_item_info> records = BuildDayRecords(options.saveFolder, texts(kTextWaiting));
  std::vector<int32_t> positions;
  int missingDay = 0;
  if (!SelectDays(records, options.days, positions, missingDay)) {
    io.err << "tavrecover: no day folder tav_" << missingDay << " in " << options.saveFolder << '\n';
    return kExitUsage;
  }
  if (positions.empty()) return NoDayFolders(options.saveFolder, io.err);
  const std::string indexRoot = ChooseIndexRoot(options.saveFolder);
  io.out << "index databases: " << indexRoot << '\n'
         << "log: " << RecoverLogFolder(process->m_log.m_strModulePath) << '\n';
  const std::vector<int> hadNoOldDatabase = DaysWithoutOldDatabase(records, positions, indexRoot);

  process->m_strRecoverFolder = options.saveFolder;
  process->m_arItemInfo = records;
  process->m_arSelect = positions;
  process->m_bDeleteUnregistered = options.deleteUnregistered;
  // This tool has no dialog: its log lines do not name one.
  process->m_repairWriteTexts = kToolRepairWriteTexts;
  if (!ApplySafetyOptions(options, *process, io.err)) return kExitUsage;
  process->ResetPendingItems();
  if (options.report) return RunReport(options, *process, indexRoot, io);

  // As the dialog does whenever it shows a folder, so that an interrupted
  // repair resumes on this folder.
  platform::WritePrivateProfileStringA(kRepairSection, kRepairFolderKey, options.saveFolder, g_strConfigPath);

  ProgressReporter reporter(io.out, io.liveLine);
  RunAndWatch(*process, io, reporter);

  const bool allCompleted = ReportDays(*process, positions, hadNoOldDatabase, io.out);
  const std::vector<DaySummary> summary = process->GetDaySummaries();
  io.out << SummaryTable(summary);
  io.out.flush();
  if (!options.jsonFile.empty() && !WriteJsonFile(options.jsonFile, RunSummaryJson(summary))) {
    io.err << "tavrecover: the summary could not be written to " << options.jsonFile << '\n';
    return kExitNotCompleted;
  }
  return allCompleted ? kExitCompleted : kExitNotCompleted;
}

}  // namespace tavrecover
