/*
 * Takes a recovery from the choice of folder to the exit, as a state machine over the view, the
 * list model and the run. OnInitDialog reads the configuration and fills the list; OnStart starts
 * a run, or cancels the one under way. During a run a one-shot timer of 100 ms leads to
 * PollProgress, which copies changed items to the list and calls FinishRun at the end. A completed
 * first run sets g_bSecondPass and posts another start, so a full recovery is two runs under one
 * store lock. List rows, m_arItems and the run's items share one index.
 */
#include "recovery/ui/RecoverDlgLogic.h"

#include <algorithm>
#include <cstdlib>

#include "platform/PathSeparator.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "recovery/common/Config.h"
#include "recovery/common/RunState.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/CameraPurge.h"
#include "recovery/store/RepairState.h"
#include "recovery/store/StorePaths.h"
#include "recovery/ui/DayList.h"
#include "recovery/ui/FolderChoice.h"

bool g_bSecondPass = false;

namespace {

constexpr const char* kModule = "RecoverDlg";
constexpr int kLevel = 1;
constexpr int kPollIntervalMs = 100;
constexpr int kNothingToDoExitMs = 3000;

// Cuts off the seven characters of the prefix: CAMERA_12 gives 12. A name no longer than the
// prefix gives 0, the value of the default folder entry.
int CameraNumberOfSection(const std::string& section) {
  const std::string prefix = "CAMERA_";
  if (section.size() <= prefix.size()) return 0;
  return DigitStringToInt(section.substr(prefix.size()));  // camera sections end in digits only
}

// Removes one separator at the end; a folder that is just a separator is the root and stays.
std::string WithoutTrailingSeparator(std::string folder) {
  if (folder.size() > 1 && folder.back() == platform::kPathSeparator) folder.pop_back();
  return folder;
}

}  // namespace

CRecoverDlgLogic::CRecoverDlgLogic(IRecoverDlgView& view, CCheckListModel& list, IRecoverRun& run,
                                   RecoverDlgServices services)
    : m_view(view), m_listDays(list), m_recover(run), m_services(std::move(services)) {}

std::string CRecoverDlgLogic::Text(int id) const {
  return m_services.text ? m_services.text(id) : std::string();
}

void CRecoverDlgLogic::OnInitDialog() {
  m_strModuleFolder = WithoutTrailingSeparator(platform::GetModuleFolder());
  g_strConfigPath = platform::JoinPath(platform::JoinPath(m_strModuleFolder, "etc"), "config4.ini");
  load_config();

  m_view.AddCameraEntry(Text(kStrDefaultFolder), 0);
  std::vector<std::string> sections;
  get_camera_sections(sections);
  for (const std::string& section : sections) {
    m_view.AddCameraEntry(get_config_value(section, "CameraName", ""), CameraNumberOfSection(section));
  }
  m_view.SelectCameraEntry(0);

  platform::GetPrivateProfileStringA(kRepairSection, "SaveFolder", m_strModuleFolder, m_strSaveFolder,
                                     g_strConfigPath);
  std::string repairDate;
  platform::GetPrivateProfileStringA(kRepairSection, kRepairDateKey, "", repairDate, g_strConfigPath);
  // Any other text leaves the date at 0, which ChooseFolderToRecover takes as no repair date.
  if (IsDigitString(repairDate)) m_nRepairDate = DigitStringToInt(repairDate);

  ChooseFolderToRecover();

  m_listDays.InitHeaderCheckBox();
  BuildDayList();
  if (m_recover.ItemCount() > 0) {
    FillDayRows();
    if (g_bAutoMode) {
      CheckDayRow();
    } else {
      m_listDays.CheckAllRows();
    }
  }
  m_view.SetControlChecked(kIdAutoExit, true);

  if (!g_bAutoMode && !WriteRepairOK()) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1,
                   "{1022}OnInitDialog() Repair Date Write Error. ");
  }
  if (g_bAutoMode) {
    // The start is posted, not called, so the rest of this method, with its log lines and the
    // button caption, comes before the run.
    m_view.LockDownForAutoMode();
    m_view.PostStartCommand();
  }
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1009}Start This Program");
  const std::string programVersion = m_services.programVersion ? m_services.programVersion() : "";
  // The version text goes through "%s", so a percent sign in it is not read as a format.
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s",
                 ("{1020}Recover Version:" + programVersion).c_str());
  const std::string libraryVersion =
      m_services.languageLibraryVersion ? m_services.languageLibraryVersion() : "";
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s",
                 ("{1021}Dll Version:" + libraryVersion).c_str());
  UpdateStartButton();
}

// Without a repair date the folder is g_strRecoverPath, or the save folder if that is empty. With
// one, the folder stored under kRepairFolderKey is taken up again, and the save folder stands in
// if it is missing or empty.
void CRecoverDlgLogic::ChooseFolderToRecover() {
  std::string folder;
  if (m_nRepairDate < 1) {
    folder = g_strRecoverPath.empty() ? m_strSaveFolder : g_strRecoverPath;
  } else {
    platform::GetPrivateProfileStringA(kRepairSection, kRepairFolderKey, m_strSaveFolder, folder,
                                       g_strConfigPath);
    if (folder.empty()) folder = m_strSaveFolder;
  }
  SetRecoverFolder(folder);
}

// A failed write is logged and no more: the run and the label still get the folder. BuildDayList
// asks the run for its folder, so this comes before any reload of the list.
void CRecoverDlgLogic::SetRecoverFolder(const std::string& folder) {
  if (!platform::WritePrivateProfileStringA(kRepairSection, kRepairFolderKey, folder, g_strConfigPath)) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1,
                   "{1021}OnInitDialog() Repair Folder Name Write Error. ");
  }
  m_recover.SetRecoverFolder(folder);
  m_view.ShowFolder(folder);
}

// Serves the button and the posted command alike. A cancel here is just a request; the poll
// notices the end of the run and FinishRun tidies up.
void CRecoverDlgLogic::OnStart() {
  m_view.FocusDayList();
  if (m_bNowDoing) {
    RequestCancel();
    g_bSecondPass = false;
  } else {
    StartRecover();
  }
}

void CRecoverDlgLogic::StartRecover() {
  RefreshDayRows();
  std::vector<int> rows;
  m_listDays.GetCheckedRows(rows);
  // A row without a record (the folder lost a day between the two runs) is
  // not handed to the run, which requires valid positions.
  const int itemCount = std::min(m_recover.ItemCount(), static_cast<int>(m_arItems.size()));
  // Rows stay in the list between the two runs while the items are read anew. With rows 0 to 4
  // checked and four items left, row 4 is dropped.
  std::erase_if(rows, [itemCount](int row) { return row >= itemCount; });
  m_listDays.m_arLockedRows = rows;
  if (rows.empty()) {
    // Every day of a completed first run is gone: the recovery ends as
    // after its second run.
    if (g_bSecondPass) {
      EndRecovery();
    } else if (g_bAutoMode) {
      m_view.EndMessageLoop(kNothingToDoExitMs);
    }
    return;
  }
  if (!MayStartRun()) return;
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1000}Start Recover");
  // The worker of the previous run may still be finishing its last steps;
  // it must be gone before the states are reset for the next one.
  m_recover.WaitForWorker();
  m_arSelect = rows;
  m_recover.SetSelection(rows);
  m_recover.SetDeleteUnregistered(m_view.IsControlChecked(kIdDeleteUnregistered));

  m_bNowDoing = true;
  m_bCancelRequested = false;
  m_listDays.m_bLocked = true;
  // Done before the worker and the poll timer start, because PollProgress takes kRunStateEnded to
  // mean that the run is over.
  m_recover.PrepareRunStates();
  UpdateStartButton();

  m_view.EnableControl(kIdBrowse, false);
  m_view.EnableControl(kIdDeleteUnregistered, false);
  m_view.EnableControl(kIdCamera, false);
  m_view.StartTimer(kTimerProgress, kPollIntervalMs);
  if (!m_recover.StartWorker()) {
    // No worker: the poll sees an ended run and reports it as cancelled.
    m_recover.RequestCancel();
  }
}

// The purge check comes first, so a refused purge takes no lock. After a true result the lock
// stays held until EndRecovery, EndCancelledRecovery or OnDestroy releases it.
bool CRecoverDlgLogic::MayStartRun() {
  const std::string folder = m_recover.RecoverFolder();
  std::string refusal;
  if (m_view.IsControlChecked(kIdDeleteUnregistered) && !CanTellRegisteredCameras()) {
    refusal = RefusePurge(m_log, kModule);
  } else {
    // Held through both runs of the recovery; the second finds it held.
    switch (m_storeLock.Take(folder)) {
      case StoreLockResult::Taken: return true;
      case StoreLockResult::Busy:
        m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1,
                       "{3020}StoreLock() another recovery run is using the save folder [path:%s]",
                       folder.c_str());
        refusal = StoreBusyText(folder);
        break;
      case StoreLockResult::Failed:
        m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1,
                       "{3021}StoreLock() the save folder cannot be locked [err:%d][path:%s]",
                       m_storeLock.Error(), folder.c_str());
        refusal = StoreLockFailedText(folder, m_storeLock.Error());
        break;
    }
  }
  // Unattended, nobody reads a box: the log line says it, and the tool ends
  // as when it has nothing to do.
  if (g_bAutoMode) {
    m_view.EndMessageLoop(kNothingToDoExitMs);
  } else {
    m_view.ShowMessage(refusal);
  }
  return false;
}

// Writes the item texts back to the rows and clears bCompleted. A flag left over from the last run
// would make the first poll count that day as done.
void CRecoverDlgLogic::RefreshDayRows() {
  m_recover.ResetPendingItems();
  const int count = m_recover.ItemCount();
  for (int i = 0; i < count; ++i) {
    _struct_item_info item = m_recover.GetItemInfo(i);
    m_listDays.SetCellText(i, 1, FormatProgressText(item.nProgress));
    m_listDays.SetCellText(i, 2, item.strText);
    item.bCompleted = false;
    m_recover.SetItemInfo(i, item);
  }
}

// m_bNowDoing stays true until FinishRun. The separate flag keeps the request known even if the
// last day completes before the worker sees it.
void CRecoverDlgLogic::RequestCancel() {
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1001}Cancel Recover");
  m_bCancelRequested = true;
  m_recover.RequestCancel();
}

void CRecoverDlgLogic::UpdateStartButton() {
  m_view.SetStartCaption(Text(m_bNowDoing ? kStrStartRunning : kStrStartIdle));
}

void CRecoverDlgLogic::OnTimer(int id) {
  if (id == kTimerProgress) {
    // Stopped before the handler runs, because PollProgress may start the same timer again and a
    // later stop would undo that.
    m_view.StopTimer(id);
    PollProgress();
  } else if (id == kTimerAutoExit) {
    m_view.StopTimer(id);
    OnAutoExitTimer();
  }
}

void CRecoverDlgLogic::PollProgress() {
  bool allDone = true;
  // Read before the items. If the worker completes the last day and ends during the loop, this
  // poll still sees a running state and the next one finds the day completed; the other order
  // could take that run for a cancelled one.
  const int runState = m_recover.RunState();
  const int itemCount = m_recover.ItemCount();
  for (int i : m_arSelect) {
    // A position without an item is passed over and does not hold up the end of the run.
    if (i < 0 || i >= itemCount || i >= static_cast<int>(m_arItems.size())) continue;
    const _struct_item_info item = m_recover.GetItemInfo(i);
    _struct_item_info& shown = m_arItems[static_cast<size_t>(i)];
    // m_arItems holds what the list shows. A step from 40 to 41 rewrites the row and scrolls to
    // it, while an unchanged item leaves the user's scroll position alone.
    if (item.nProgress != shown.nProgress || item.strText != shown.strText) {
      m_listDays.SetCellText(i, 1, FormatProgressText(item.nProgress));
      m_listDays.SetCellText(i, 2, item.strText);
      shown = item;
      m_view.EnsureRowVisible(i);
    }
    if (!item.bCompleted) allDone = false;
  }
  // Tested before the ended state, since a worker that has completed every selected day has
  // usually ended as well.
  if (allDone) {
    FinishRun(true);
  } else if (runState == kRunStateEnded) {
    FinishRun(false);
  } else {
    m_view.StartTimer(kTimerProgress, kPollIntervalMs);
  }
}

void CRecoverDlgLogic::FinishRun(bool allDone) {
  m_recover.WaitForWorker();  // the worker is at most finishing its last steps
  // Has to be false before the posted start arrives, or OnStart would take that start for a
  // cancel.
  m_bNowDoing = false;
  m_listDays.m_bLocked = false;
  UpdateStartButton();
  // A cancel pressed after the last day completed, before this poll saw
  // it, still ends the recovery.
  if (!allDone || m_bCancelRequested) {
    EndCancelledRecovery();
    return;
  }
  if (!g_bSecondPass) {
    g_bSecondPass = true;
    // The second run gets fresh items from the folder, but the rows and their check marks stay, so
    // the same positions are selected again. The store lock is kept.
    BuildDayList();
    m_view.PostStartCommand();
    return;
  }
  EndRecovery();
}

void CRecoverDlgLogic::EndRecovery() {
  g_bSecondPass = false;
  // Runs while the store lock is still held, so another recovery cannot take the save folder until
  // the clean-up is over.
  DeleteOrphanDatabases();
  m_storeLock.Release();
  if (!g_bAutoMode) {
    m_view.EnableControl(kIdBrowse, true);
    m_view.EnableControl(kIdDeleteUnregistered, true);
  }
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1006}Recover Done");
  // The box is read here and again when the timer fires, so the user can still clear it during the
  // delay.
  if (m_view.IsControlChecked(kIdAutoExit)) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1007}Auto Exit SetTimer");
    m_view.StartTimer(kTimerAutoExit, m_nAutoExitDelayMs);
  }
  if (!g_bAutoMode) m_view.EnableControl(kIdCamera, true);
}

// Unlike EndRecovery, this leaves the orphan databases alone. The exit timer starts in automode
// only; a user who cancels by hand keeps the window.
void CRecoverDlgLogic::EndCancelledRecovery() {
  // The next Start begins again with a first run.
  g_bSecondPass = false;
  m_storeLock.Release();
  if (!g_bAutoMode) {
    m_view.EnableControl(kIdBrowse, true);
    m_view.EnableControl(kIdDeleteUnregistered, true);
  }
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1008}Cancel Done");
  if (g_bAutoMode) m_view.StartTimer(kTimerAutoExit, m_nAutoExitDelayMs);
  m_view.EnableControl(kIdCamera, true);
}

// A run started during the delay, or a cleared box, drops this exit. The timer is not started
// again here; the end of the next run decides anew.
void CRecoverDlgLogic::OnAutoExitTimer() {
  const bool checked = m_view.IsControlChecked(kIdAutoExit);
  if (checked && !m_bNowDoing) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1019}Auto Exit");
    m_view.EndMessageLoop(0);
    return;
  }
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1,
                 "{1018}Auto Exit Cancel[Check:%d][m_bNowDoing:%d]", checked ? 1 : 0, m_bNowDoing ? 1 : 0);
}

bool CRecoverDlgLogic::OnClose() {
  if (!m_bNowDoing) return true;
  RequestCancel();
  return false;
}

void CRecoverDlgLogic::OnDestroy() {
  if (m_bNowDoing) RequestCancel();
  // The run object lives in the dialog: it must outlive its worker.
  m_recover.WaitForWorker();
  // The locks are given up after the worker has gone, and the recorder is restarted last, so it
  // does not start while the worker is still busy or the instance lock is held.
  m_storeLock.Release();
  if (m_services.releaseInstanceLock) m_services.releaseInstanceLock();
  if (m_services.restartRecorder) m_services.restartRecorder();
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1010}Exit This Program");
}

// Returns 0, or -1 when there is no folder or it cannot be listed. Both item lists are then empty,
// so their lengths still agree. The rows of the list are not touched.
int CRecoverDlgLogic::BuildDayList() {
  m_arItems.clear();
  std::vector<int> days;
  // An empty folder names no folder (the run would look at the root), not
  // the working folder that a search of "" lists.
  const std::string folder = m_recover.RecoverFolder();
  if (folder.empty() || ListDays(folder, days) != 0) {
    m_recover.SetItems({});
    return -1;
  }
  std::vector<_struct_item_info> items;
  const std::string waiting = Text(kStrWaiting);
  for (int day : days) {
    _struct_item_info item;
    item.nDay = day;
    item.strText = waiting;
    items.push_back(item);
  }
  m_arItems = items;
  m_recover.SetItems(items);
  return 0;
}

// Appends at the end, so row and item numbers match only if the list was empty before;
// ReloadDayRows deletes the rows first for that reason.
void CRecoverDlgLogic::FillDayRows() {
  const int count = m_recover.ItemCount();
  for (int i = 0; i < count; ++i) {
    const _struct_item_info item = m_recover.GetItemInfo(i);
    const int row = m_listDays.InsertRow(m_listDays.RowCount(), FormatDayDate(item.nDay));
    m_listDays.SetCellText(row, 1, FormatProgressText(item.nProgress));
    m_listDays.SetCellText(row, 2,
                           item.nDay == m_nRepairDate ? item.strText + Text(kStrRepairDay) : item.strText);
  }
}

void CRecoverDlgLogic::CheckDayRow() {
  int matches = 0;
  for (int row = 0; row < m_listDays.RowCount(); ++row) {
    if (DayFromDateText(m_listDays.CellText(row, 0)) != g_nSelectDate) continue;
    m_listDays.SetRowStateImage(row, CCheckListModel::kImageChecked);
    m_view.EnsureRowVisible(row);
    ++matches;
  }
  // The header is checked when every row matched: one match among three rows leaves it as it is,
  // one match in a list of one row checks it.
  if (matches == m_listDays.RowCount()) m_listDays.SetHeaderImage(CCheckListModel::kImageChecked);
}

void CRecoverDlgLogic::ReloadDayRows() {
  m_listDays.DeleteAllRows();
  BuildDayList();
  if (m_recover.ItemCount() > 0) FillDayRows();
  m_listDays.CheckAllRows();
}

void CRecoverDlgLogic::OnBrowse() {
  std::string path = m_recover.RecoverFolder();
  // Asks until a folder passes the check or the user cancels. A refused path stays in path, so the
  // chooser opens there again; a cancel leaves folder and list unchanged.
  for (;;) {
    if (!m_view.BrowseFolder(path)) return;
    const int message = CheckChosenFolder(path);
    if (message == 0) break;
    m_view.ShowMessage(FormatMessageInserts(Text(message), {std::to_string(kMaxFolderBytes), "64", path}));
  }
  m_view.SelectCameraEntry(0);
  SetRecoverFolder(path);
  ReloadDayRows();
}

// Entry 0 means the default save folder, which also serves a camera section without a
// CamSaveFolder value.
void CRecoverDlgLogic::OnCameraChanged() {
  const int camera = m_view.SelectedCameraValue();
  const std::string folder =
      camera == 0 ? m_strSaveFolder
                  : get_config_value(camera_section_name(camera), "CamSaveFolder", m_strSaveFolder);
  SetRecoverFolder(folder);
  ReloadDayRows();
}

void CRecoverDlgLogic::DeleteOrphanDatabases() {
  ::DeleteOrphanDatabases(platform::JoinPath(m_strModuleFolder, "index"), m_log);
}
