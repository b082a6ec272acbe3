#pragma once
// The recovery run: rebuilds the index databases of the selected days of one
// save folder on a worker thread, while the owner polls the day records.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/common/RunState.h"
#include "recovery/indexdb/RcvDataBaseManager.h"
#include "recovery/store/FileDisposal.h"
#include "recovery/store/ItemInfo.h"
#include "recovery/store/MassDeletionGuard.h"
#include "recovery/store/RepairState.h"
#include "recovery/store/RunSummary.h"
#include "recovery/store/StatusTexts.h"

class CRunPath;

// Why a day failed: the reason of its status text, the file the failing step
// worked on and the system's error number (0 when the system gave none).
struct DayFailure {
  std::string reason;
  std::string path;
  int error = 0;
};

class CRecoverProcess {
 public:
  CRecoverProcess();
  ~CRecoverProcess();
  CRecoverProcess(const CRecoverProcess&) = delete;
  CRecoverProcess& operator=(const CRecoverProcess&) = delete;

  // One whole run over m_arSelect. Runs on the worker thread.
  void DoRecover();

  // A copy of day record `index`; during that day's merge its progress is
  // the merge's own. An invalid index gives an empty record.
  _struct_item_info GetItemInfo(int index);
  // Replaces day record `index` whole; an invalid index is ignored.
  void SetItemInfo(int index, const _struct_item_info& item);
  // Shows every day not yet completed as waiting, at 0 %.
  void ResetPendingItems();
  // Why day record `index` failed in this run, for an owner that can show
  // more than the status text; an empty reason when the day did not fail.
  DayFailure GetDayFailure(int index);

  // Ends the run at a cancel: restores the day's database and marks it.
  int SetCancelState(int index, _struct_item_info& item);
  // Marks the day as failed with the reason text; the run goes on.
  int SetFailedState(int index, const std::string& reason, _struct_item_info& item);

  // The camera scan and purge below m_strRecoverFolder, logging through m_log.
  // With `held`, the scan holds the unreadable files a unite would give up.
  int GetRecordedList(int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                      std::vector<HeldFile>* held = nullptr);
  int DeleteData(int day, int cam, const std::vector<_struct_cnt_info>& rows);

  // The owner's side of the run states: both to 0 before a start. On a
  // cancel, while the run is active both go from 0 to 1, and the run stops at
  // its next check and ends itself; with no active run both become 2.
  void PrepareRunStates();
  void RequestCancel();

  // Where the status texts come from (the language library); built-in
  // English texts until one is set. Set only while no worker runs.
  void SetTextSource(StatusTextSource source);

  // Test seam: sees every record the run stores, on the worker thread, right
  // after it was stored. Set only while no worker runs.
  void SetItemObserverForTesting(std::function<void(int index, const _struct_item_info&)> observer);

  std::string m_strRecoverFolder;
  std::vector<_struct_item_info> m_arItemInfo;
  std::vector<int32_t> m_arSelect;
  std::atomic<int32_t> m_nRunState{kRunStateRunning};
  std::atomic<int32_t> m_nMergeIndex{-1};
  CRcvDataBaseManager m_db;
  bool m_bDeleteUnregistered = false;
  // The run as first built, for comparisons and benchmarks, with the same
  // results: each recording file opened by every function that asks about
  // it and a JPEG picture decoded whole for its size (GetCNTInfo,
  // GetSoundFromFile, GetResolutionFromFile), and one lookup per row in the
  // old database (GetCntReserveFromOldDB, GetIdxAndInsert), instead of each
  // file's header region read once and the old rows read once. Read when a
  // run starts (RunPath.h).
  bool m_bPlainAlgorithm = false;
  // On the fast path, the header regions of a camera's next files are read
  // by a pool of threads while the run works; the same results. Off for
  // comparisons and benchmarks. Read when a run starts.
  bool m_bReadAhead = true;
  // Where the files the run gives up go: moved into this folder, under their
  // paths relative to the save folder; empty: deleted. Read when a run starts.
  std::string m_strQuarantineFolder;
  // The guard against deleting most of a camera's files of a day at once;
  // off (percent 0) unless the owner sets it. Read when a run starts.
  MassDeletionLimit m_massDeletionLimit;
  // Writes the summary of each day to the log at the end of the run ({1041}).
  bool m_bLogSummary = false;
  // Sees every file the run gives up, and the message of every line the run
  // logs, on the worker thread. Set only while no worker runs.
  std::function<void(const DisposalEvent&)> m_fnDisposalObserver;
  std::function<void(const std::string& message)> m_fnLogObserver;
  // The index root of the run; empty: chosen from the save folder when the
  // run starts (ChooseIndexRoot). A run on copies names the copies' root.
  std::string m_strIndexRoot;
  // What the last run did to each day it took, in its order. Read only once
  // the run has ended.
  std::vector<DaySummary> GetDaySummaries() const { return m_summary.Days(); }

  // How failed writes of the repair keys are logged; a tool without a
  // dialog sets its own wording.
  RepairWriteTexts m_repairWriteTexts;
  CRecoverLog m_log;
  std::atomic<bool> m_bRunning{false};
  std::mutex m_lockItems;

 private:
  enum class DayEnd { Next, Cancelled };
  enum class CameraEnd { Next, Failed, Cancelled };

  // Per-day lists owned by the run.
  struct DayLists {
    std::vector<int> arCamID;
    std::vector<_struct_cnt_info> arCNT;
    std::vector<_struct_cnt_info> arCNTDone;
    std::vector<_struct_recid_info> arRecID;
    std::vector<_struct_resolution_info> arResolution;
  };

  DayEnd RecoverDay(int index, const std::string& indexRoot, DayLists& lists);
  void BeginRunSafety();
  void EndDaySummary(int index, DayEnd end);
  void EndRunSummary();
  // Gives up the unreadable files the guard held back for camera `cam`, or
  // keeps them all when that would be a mass deletion: then their old rows
  // take their places in `lists.arCNTDone` and the day is marked.
  void SettleHeldFiles(CMassDeletionGuard& guard, int day, int cam, DayLists& lists);
  // Gives up the held files as a run without the guard does, with the
  // unites that waited on them; the united files' rows take their places.
  void GiveUpHeldFiles(const std::vector<HeldFile>& held, int day, int cam, DayLists& lists);
  std::vector<_struct_cnt_info> ReadUnitedFiles(const HeldFile& base, int day, int cam, DayLists& lists);
  void MarkGuardedDay(int index, _struct_item_info& item);
  CameraEnd RecoverCamera(int index, int day, int cam, _struct_item_info& item, DayLists& lists);
  CameraEnd ReadCameraFiles(int index, int day, int cam, _struct_item_info& item, DayLists& lists,
                            CMassDeletionGuard& guard);
  void CompleteDay(int index, _struct_item_info& item);
  DayEnd Cancel(int index, _struct_item_info& item);
  void FailDay(int index, int reasonId, _struct_item_info& item);
  void NoteDayFailure(int index, int reasonId, int day);
  bool IsCancelRequested() const;
  void EndRun();
  void WriteRepairDateOrLog(int day);
  void WriteRepairOKOrLog();
  std::string Text(int id) const;

  // The failing file of each failed day, written under m_lockItems.
  std::map<int, DayFailure> m_dayFailures;
  StatusTextSource m_textSource;
  // The way this run reads files and does the database work.
  std::unique_ptr<CRunPath> m_pRunPath;
  std::function<void(int, const _struct_item_info&)> m_fnItemObserver;
  // How this run gives up files; deletes until a run starts.
  std::unique_ptr<CFileDisposal> m_pDisposal;
  CRunSummary m_summary;
  // The guard kept unreadable files of the day in work.
  bool m_bDayGuarded = false;
};

// Entry of the worker thread: `param` is the CRecoverProcess to run.
int RecoverThreadProc(void* param);
