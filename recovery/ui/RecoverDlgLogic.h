#pragma once
// The recovery dialog's behaviour without widgets: initialisation, folder
// and camera choice, the day list, start and cancel, the progress poll with
// its two runs, the automatic exit and the end of the dialog.
#include <functional>
#include <string>
#include <vector>

#include "recovery/common/RecoverLog.h"
#include "recovery/store/ItemInfo.h"
#include "recovery/store/StoreLock.h"
#include "recovery/ui/CheckListModel.h"
#include "recovery/ui/RecoverDlgView.h"
#include "recovery/ui/RecoverRunPort.h"

// True while the second of the two runs of a recovery is under way.
extern bool g_bSecondPass;

// String ids of the dialog's texts.
enum RecoverDlgText : int {
  kStrColumnDate = 52,
  kStrColumnProgress = 53,
  kStrColumnStatus = 54,
  kStrBrowseTitle = 55,
  kStrWaiting = 59,
  kStrStartIdle = 64,
  kStrStartRunning = 65,
  kStrRepairDay = 71,
  kStrDefaultFolder = 728,
};

// Services of the world around the dialog, replaceable in tests.
struct RecoverDlgServices {
  // Text of a string id of the language library.
  std::function<std::string(int id)> text;
  // "{1020}"/"{1021}" version lines: the tool's and the language library's version texts.
  std::function<std::string()> programVersion;
  std::function<std::string()> languageLibraryVersion;
  // Releases the single-instance lock and starts the recorder again.
  std::function<void()> releaseInstanceLock;
  std::function<void()> restartRecorder;
};

class CRecoverDlgLogic {
 public:
  CRecoverDlgLogic(IRecoverDlgView& view, CCheckListModel& list, IRecoverRun& run,
                   RecoverDlgServices services);

  // Everything of the dialog's initialisation after the window exists.
  void OnInitDialog();
  void OnStart();
  void OnTimer(int id);
  void OnBrowse();
  void OnCameraChanged();
  // Close box and Esc: true when the dialog may close now.
  bool OnClose();
  void OnDestroy();

  void StartRecover();
  void RequestCancel();
  void UpdateStartButton();
  void RefreshDayRows();
  int BuildDayList();
  void FillDayRows();
  void CheckDayRow();
  void DeleteOrphanDatabases();

  bool IsNowDoing() const { return m_bNowDoing; }
  const std::string& SaveFolder() const { return m_strSaveFolder; }
  int RepairDate() const { return m_nRepairDate; }
  const std::vector<_struct_item_info>& Items() const { return m_arItems; }
  // Tests shorten the 5-second automatic exit; the program never does.
  void SetAutoExitDelayForTesting(int milliseconds) { m_nAutoExitDelayMs = milliseconds; }

 private:
  std::string Text(int id) const;
  void ChooseFolderToRecover();
  void SetRecoverFolder(const std::string& folder);
  void ReloadDayRows();
  void PollProgress();
  // False, with the reason shown (logged in automode), when a purge cannot
  // tell registered cameras or another run holds the save folder.
  bool MayStartRun();
  void FinishRun(bool allDone);
  // The idle state after a recovery's second run, or after one ended early.
  void EndRecovery();
  void EndCancelledRecovery();
  void OnAutoExitTimer();

  IRecoverDlgView& m_view;
  CCheckListModel& m_listDays;
  IRecoverRun& m_recover;
  RecoverDlgServices m_services;

  std::vector<_struct_item_info> m_arItems;
  std::vector<int> m_arSelect;  // the rows handed to the current run
  bool m_bNowDoing = false;
  bool m_bCancelRequested = false;  // during the current run
  CStoreLock m_storeLock;           // the save folder of the current recovery
  std::string m_strSaveFolder;
  int m_nRepairDate = 0;
  CRecoverLog m_log;
  std::string m_strModuleFolder;
  int m_nAutoExitDelayMs = 5000;
};
