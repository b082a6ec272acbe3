#include "recovery/store/RecoverProcess.h"

#include <algorithm>
#include <map>

#include "platform/FileError.h"
#include "recovery/common/Config.h"
#include "recovery/common/StartOptions.h"
#include "recovery/store/CameraPurge.h"
#include "recovery/store/CameraScan.h"
#include "recovery/store/LeftoverCopies.h"
#include "recovery/store/RepairState.h"
#include "recovery/store/RunPath.h"
#include "recovery/store/StoreFiles.h"
#include "recovery/store/StoreMinuteRow.h"
#include "recovery/store/StorePaths.h"
#include "recovery/store/StoreWalk.h"
#include "recovery/store/UnreadableFile.h"

namespace {

constexpr const char* kModule = "RecoverProcess";
constexpr int kLevel = 1;

bool SameRecording(const std::string& recId, int camId, const std::string& otherRecId, int otherCamId) {
  return camId == otherCamId && recId == otherRecId;
}

// Notes the sound and resolution of a recording from its first readable
// file, the one `reader` read last.
void NoteRecordingProperties(const _struct_cnt_info& rec, const std::string& path,
                             const CMinuteFileReader& reader, std::vector<_struct_recid_info>& arRecID,
                             std::vector<_struct_resolution_info>& arResolution) {
  // Searched from the last entry: a recording's files come one after the
  // other, so its entry, once made, is mostly the last.
  const bool soundKnown = std::any_of(arRecID.rbegin(), arRecID.rend(), [&](const auto& entry) {
    return SameRecording(entry.rec_id, entry.cam_id, rec.rec_id, rec.cam_id);
  });
  if (!soundKnown && reader.Sound(path) == 1) arRecID.push_back({rec.rec_id, rec.cam_id});

  // Only the first code of a recording is kept, so only its first file is probed.
  const bool resolutionKnown = std::any_of(
      arResolution.rbegin(), arResolution.rend(),
      [&](const auto& entry) { return SameRecording(entry.rec_id, entry.cam_id, rec.rec_id, rec.cam_id); });
  if (!resolutionKnown) {
    const int code = reader.Resolution(path);
    arResolution.push_back({rec.rec_id, rec.cam_id, code});
  }
}

// The base files the camera's scan held, by path: their places in the held list.
std::map<std::string, size_t> HeldBaseFiles(const CMassDeletionGuard& guard) {
  std::map<std::string, size_t> bases;
  for (size_t i = 0; i < guard.Held().size(); ++i)
    if (guard.Held()[i].listed) bases[guard.Held()[i].path] = i;
  return bases;
}

}  // namespace

CRecoverProcess::CRecoverProcess()
    : m_textSource(BuiltInStatusText), m_pDisposal(std::make_unique<CFileDisposal>()) {}

CRecoverProcess::~CRecoverProcess() = default;

int RecoverThreadProc(void* param) {
  static_cast<CRecoverProcess*>(param)->DoRecover();
  return 0;
}

void CRecoverProcess::SetTextSource(StatusTextSource source) {
  m_textSource = source ? std::move(source) : StatusTextSource(BuiltInStatusText);
}

std::string CRecoverProcess::Text(int id) const { return m_textSource(id); }

_struct_item_info CRecoverProcess::GetItemInfo(int index) {
  _struct_item_info item;
  {
    std::lock_guard<std::mutex> lock(m_lockItems);
    if (index < 0 || static_cast<size_t>(index) >= m_arItemInfo.size()) return item;
    item = m_arItemInfo[static_cast<size_t>(index)];
  }
  if (index == m_nMergeIndex.load()) item.nProgress = m_db.m_nProgress;
  return item;
}

void CRecoverProcess::SetItemInfo(int index, const _struct_item_info& item) {
  {
    std::lock_guard<std::mutex> lock(m_lockItems);
    if (index < 0 || static_cast<size_t>(index) >= m_arItemInfo.size()) return;
    m_arItemInfo[static_cast<size_t>(index)] = item;
  }
  if (m_fnItemObserver) m_fnItemObserver(index, item);
}

void CRecoverProcess::SetItemObserverForTesting(
    std::function<void(int index, const _struct_item_info&)> observer) {
  m_fnItemObserver = std::move(observer);
}

void CRecoverProcess::ResetPendingItems() {
  const std::string waiting = Text(kTextWaiting);
  std::lock_guard<std::mutex> lock(m_lockItems);
  for (_struct_item_info& item : m_arItemInfo) {
    if (item.bCompleted) continue;
    item.nProgress = 0;
    item.strText = waiting;
  }
}

void CRecoverProcess::PrepareRunStates() {
  m_nRunState = kRunStateRunning;
  m_db.m_nRunState = kRunStateRunning;
}

void CRecoverProcess::RequestCancel() {
  if (!m_bRunning) {
    m_nRunState = kRunStateEnded;
    m_db.m_nRunState = kRunStateEnded;
    return;
  }
  // Only a running state turns into a request: a run that ends meanwhile
  // keeps its 2.
  int32_t running = kRunStateRunning;
  m_nRunState.compare_exchange_strong(running, kRunStateCancelRequested);
  int32_t dbRunning = kRunStateRunning;
  m_db.m_nRunState.compare_exchange_strong(dbRunning, kRunStateCancelRequested);
}

int CRecoverProcess::GetRecordedList(int day, int cam, std::vector<_struct_cnt_info>& arCNT,
                                     std::vector<HeldFile>* held) {
  return ::GetRecordedList(m_strRecoverFolder, day, cam, arCNT, m_log, *m_pDisposal, held);
}

int CRecoverProcess::DeleteData(int day, int cam, const std::vector<_struct_cnt_info>& rows) {
  return ::DeleteData(m_strRecoverFolder, day, cam, rows, *m_pDisposal, m_log);
}

bool CRecoverProcess::IsCancelRequested() const { return m_nRunState.load() == kRunStateCancelRequested; }

void CRecoverProcess::WriteRepairDateOrLog(int day) {
  if (g_bAutoMode) return;
  if (!WriteRepairDate(day))
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s", m_repairWriteTexts.repairDate);
}

void CRecoverProcess::WriteRepairOKOrLog() {
  if (g_bAutoMode) return;
  if (!WriteRepairOK())
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "%s", m_repairWriteTexts.repairDate);
}

void CRecoverProcess::EndRun() {
  m_bRunning = false;
  m_db.m_nRunState = kRunStateEnded;
  m_nRunState = kRunStateEnded;
}

int CRecoverProcess::SetCancelState(int index, _struct_item_info& item) {
  m_db.CancelDataBase();
  item.strText = Text(kTextCancelled);
  item.nProgress = 0;
  SetItemInfo(index, item);
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1011}SetCancelState");
  WriteRepairOKOrLog();
  EndRun();  // last, after the configuration file has been written
  return 0;
}

int CRecoverProcess::SetFailedState(int index, const std::string& reason, _struct_item_info& item) {
  m_db.CancelDataBase();
  item.strText = FormatStatusText(Text(kTextFailed), reason);
  item.nProgress = 0;
  SetItemInfo(index, item);
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1012}SetFailedState");
  WriteRepairOKOrLog();
  return 0;
}

CRecoverProcess::DayEnd CRecoverProcess::Cancel(int index, _struct_item_info& item) {
  SetCancelState(index, item);
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1002}Recover Cancel Return");
  return DayEnd::Cancelled;
}

void CRecoverProcess::FailDay(int index, int reasonId, _struct_item_info& item) {
  NoteDayFailure(index, reasonId, item.nDay);
  SetFailedState(index, Text(reasonId), item);
}

void CRecoverProcess::NoteDayFailure(int index, int reasonId, int day) {
  const platform::FileError fileError = platform::LastFileError();
  DayFailure failure{Text(reasonId), fileError.path, fileError.number};
  // A step that failed without a system error still names where it worked:
  // the day folder for a listing, the new database for the rest.
  if (failure.path.empty()) {
    const bool listing = reasonId == kTextReasonListCameras || reasonId == kTextReasonListFiles;
    failure.path = listing ? MakeStorePath(m_strRecoverFolder, day, -1, -1, -1, "") : m_db.m_strNewDBPath;
  }
  std::lock_guard<std::mutex> lock(m_lockItems);
  m_dayFailures[index] = failure;
}

DayFailure CRecoverProcess::GetDayFailure(int index) {
  std::lock_guard<std::mutex> lock(m_lockItems);
  const auto found = m_dayFailures.find(index);
  return found != m_dayFailures.end() ? found->second : DayFailure{};
}

void CRecoverProcess::CompleteDay(int index, _struct_item_info& item) {
  item.nProgress = 100;
  item.strText = Text(kTextDone);
  item.bCompleted = true;
  SetItemInfo(index, item);
}

void CRecoverProcess::DoRecover() {
  m_bRunning = true;
  // A purge that cannot tell registered cameras would delete every
  // recording: the run ends before it changes anything.
  if (m_bDeleteUnregistered && !CanTellRegisteredCameras()) {
    RefusePurge(m_log, kModule);
    EndRun();
    return;
  }
  m_pRunPath = MakeRunPath(m_bPlainAlgorithm, m_bReadAhead);
  BeginRunSafety();
  const std::string indexRoot = m_strIndexRoot.empty() ? ChooseIndexRoot(m_strRecoverFolder) : m_strIndexRoot;
  DayLists lists;
  // What a kill left of a write of the configuration file goes first.
  RemoveLeftoverConfigCopies(g_strConfigPath, m_log);
  for (int32_t index : m_arSelect) {
    if (index < 0 || static_cast<size_t>(index) >= m_arItemInfo.size()) continue;
    m_summary.BeginDay(GetItemInfo(index).nDay);
    const DayEnd end = RecoverDay(index, indexRoot, lists);
    m_pRunPath->DropReadAhead();
    EndDaySummary(index, end);
    if (end == DayEnd::Cancelled) {
      EndRunSummary();
      return;
    }
  }
  UpdateAutoRepairKeys(m_log, m_repairWriteTexts);
  EndRunSummary();
  EndRun();
}

void CRecoverProcess::BeginRunSafety() {
  m_summary = CRunSummary();
  m_pDisposal = std::make_unique<CFileDisposal>(m_strRecoverFolder, m_strQuarantineFolder);
  m_pDisposal->SetObserver([this](const DisposalEvent& event) {
    m_summary.NoteDisposal(event);
    if (m_fnDisposalObserver) m_fnDisposalObserver(event);
  });
  m_log.m_fnMessageObserver = [this](const std::string& message) {
    m_summary.NoteMessage(message);
    if (m_fnLogObserver) m_fnLogObserver(message);
  };
}

void CRecoverProcess::EndDaySummary(int index, DayEnd end) {
  const _struct_item_info item = GetItemInfo(index);
  DaySummaryOutcome outcome = DaySummaryOutcome::Failed;
  if (end == DayEnd::Cancelled) outcome = DaySummaryOutcome::Cancelled;
  else if (item.bCompleted) outcome = DaySummaryOutcome::Rebuilt;
  else if (m_bDayGuarded && GetDayFailure(index).reason == Text(kTextReasonMassDeletion))
    outcome = DaySummaryOutcome::Guarded;
  m_summary.EndDay(outcome);
}

void CRecoverProcess::EndRunSummary() {
  m_log.m_fnMessageObserver = nullptr;
  if (m_bLogSummary) LogRunSummary(m_summary.Days(), m_log);
}

void CRecoverProcess::MarkGuardedDay(int index, _struct_item_info& item) {
  // The index holds what could be read; the day still shows as failed, so
  // that the user looks at the files the run would not give up.
  item.nProgress = 100;
  item.strText = FormatStatusText(Text(kTextFailed), Text(kTextReasonMassDeletion));
  item.bCompleted = false;
  {
    std::lock_guard<std::mutex> lock(m_lockItems);
    m_dayFailures[index] = DayFailure{Text(kTextReasonMassDeletion),
                                      MakeStorePath(m_strRecoverFolder, item.nDay, -1, -1, -1, ""), 0};
  }
  SetItemInfo(index, item);
}

std::vector<_struct_cnt_info> CRecoverProcess::ReadUnitedFiles(const HeldFile& base, int day, int cam,
                                                               DayLists& lists) {
  // The base, and an extended file that a failed unite left as a recording
  // of its own, as the camera's reading would have found them.
  std::vector<std::pair<_struct_cnt_info, std::string>> files = {{base.row, base.path}};
  for (const WaitingExtendedFile& extended : base.waitingExtended) {
    _struct_cnt_info row = base.row;
    row.rec_id = extended.recId;
    files.emplace_back(row, extended.path);
  }
  std::vector<_struct_cnt_info> rows;
  for (const auto& [row, path] : files) {
    if (!PathExists(path)) continue;
    // One file read on its own: nothing to read ahead, and the camera to
    // come is listed again at its turn.
    const std::unique_ptr<CMinuteFileReader> reader =
        m_pRunPath->NewCameraReader({row}, {path}, CameraToCome{});
    _struct_cnt_info rec = row;
    const int result = reader->ReadMinuteRow(m_strRecoverFolder, day, rec, m_log);
    if (result == 0) {
      NoteRecordingProperties(rec, path, *reader, lists.arRecID, lists.arResolution);
      rows.push_back(rec);
      continue;
    }
    // Found unreadable only now: it goes, or stays for a failed file operation.
    _struct_cnt_info carried = row;
    if (DisposeOfUnreadableFile(result, path, cam, m_log, *m_pDisposal) &&
        CarryOverKeptMinute(m_db.m_strBakDBPath, path, carried, m_log))
      rows.push_back(carried);
  }
  return rows;
}

void CRecoverProcess::GiveUpHeldFiles(const std::vector<HeldFile>& held, int day, int cam, DayLists& lists) {
  std::vector<std::vector<_struct_cnt_info>> unitedRows(held.size());
  for (size_t i = 0; i < held.size(); ++i) {
    const HeldFile& file = held[i];
    if (!m_pDisposal->Remove(file.path, DisposalReason::Unreadable, file.result, cam, m_log) &&
        !m_pDisposal->Quarantines())
      LogUnreadableFile(file.result, file.path, cam, m_log, false);
    if (file.waitingExtended.empty()) continue;
    FinishWaitingUnites(m_strRecoverFolder, day, cam, file, m_log, *m_pDisposal);
    unitedRows[i] = ReadUnitedFiles(file, day, cam, lists);
  }
  // Latest place first, so that the earlier places stay where they were.
  for (size_t i = held.size(); i-- > 0;)
    lists.arCNTDone.insert(lists.arCNTDone.begin() + static_cast<std::ptrdiff_t>(held[i].rowPlace),
                           unitedRows[i].begin(), unitedRows[i].end());
}

void CRecoverProcess::SettleHeldFiles(CMassDeletionGuard& guard, int day, int cam, DayLists& lists) {
  const std::vector<HeldFile>& held = guard.Held();
  if (held.empty()) return;
  const size_t files = lists.arCNT.size() + guard.UnlistedFiles();
  if (!guard.Trips(files)) {
    GiveUpHeldFiles(held, day, cam, lists);
    return;
  }
  m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                 "{3042}Too many unreadable files, none deleted [count:%d][files:%d][err:%d][date:%d]",
                 static_cast<int>(held.size()), static_cast<int>(files), guard.CommonestResult(), day);
  m_summary.NoteKeptUnreadable(held.size());
  m_bDayGuarded = true;
  // Latest place first, so that the earlier places stay where they were.
  // An extended file has no row of its own; its base holds the minute.
  for (auto file = held.rbegin(); file != held.rend(); ++file) {
    if (!file->listed) continue;
    _struct_cnt_info carried = file->row;
    if (CarryOverKeptMinute(m_db.m_strBakDBPath, file->path, carried, m_log))
      lists.arCNTDone.insert(lists.arCNTDone.begin() + static_cast<std::ptrdiff_t>(file->rowPlace), carried);
  }
}

CRecoverProcess::DayEnd CRecoverProcess::RecoverDay(int index, const std::string& indexRoot,
                                                    DayLists& lists) {
  lists.arRecID.clear();
  lists.arResolution.clear();
  m_bDayGuarded = false;
  _struct_item_info item = GetItemInfo(index);
  const int day = item.nDay;
  {
    std::lock_guard<std::mutex> lock(m_lockItems);
    m_dayFailures.erase(index);
  }

  // Copies of the day's database that a kill left behind go first.
  RemoveLeftoverDatabaseCopies(MakeStorePath(indexRoot, day, -1, -1, -1, ""), day, m_log);
  // Each step that can fail the day starts with a clear record, so that the
  // failure names its own file, not one an earlier step got over.
  platform::ClearFileError();
  int result = m_db.InitializeDataBase(day, MakeStorePath(indexRoot, day, -1, -1, -1, ""));
  if (result != 0) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1, "{3000}InitializeDataBase() [err:%d][date:%d]",
                   result, day);
    FailDay(index, kTextReasonInitDb, item);
    return DayEnd::Next;
  }
  WriteRepairDateOrLog(day);

  // The cameras always come from the save folder, whatever the index root.
  // A day whose every camera entry was skipped (links) is no day without
  // cameras: its database stays.
  int skipped = 0;
  platform::ClearFileError();
  if (!ListNumberedFolders(MakeStorePath(m_strRecoverFolder, day, -1, -1, -1, ""), "?????", lists.arCamID,
                           skipped, m_log, -1) ||
      (lists.arCamID.empty() && skipped > 0)) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1,
                   "{3001}GetNumericFolderList() [err:%d][date:%d]", -1, day);
    FailDay(index, kTextReasonListCameras, item);
    return DayEnd::Next;
  }
  if (lists.arCamID.empty()) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, -1, -1, "{1004}arCamID is Empty [date:%d]", day);
    // A database that could not be removed would still list recordings
    // that are gone: the day is not done.
    platform::ClearFileError();
    result = m_db.DeleteDataBaseAll();
    if (result != 0) {
      m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1,
                     "{3010}DeleteDataBaseAll() [err:%d][date:%d]", result, day);
      FailDay(index, kTextReasonMerge, item);
      return DayEnd::Next;
    }
    CompleteDay(index, item);
    WriteRepairOKOrLog();
    return DayEnd::Next;
  }

  for (int cam : lists.arCamID) {
    CameraEnd end = RecoverCamera(index, day, cam, item, lists);
    if (end == CameraEnd::Cancelled) return DayEnd::Cancelled;
    if (end == CameraEnd::Failed) return DayEnd::Next;
  }

  item.nProgress = 0;
  item.strText = Text(kTextMerging);
  SetItemInfo(index, item);
  m_nMergeIndex = index;
  platform::ClearFileError();
  result = m_pRunPath->MergeDay(m_db, lists.arResolution, lists.arRecID);
  m_nMergeIndex = -1;
  WriteRepairOKOrLog();

  if (result == 0) {
    // A swap that failed installed nothing: the day fails with its
    // database as it was, and the next run rebuilds it.
    platform::ClearFileError();
    result = m_db.FinalizeDataBase();
    if (result == 0 && m_bDayGuarded) {
      MarkGuardedDay(index, item);
    } else if (result == 0) {
      CompleteDay(index, item);
    } else {
      m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1, "{3009}FinalizeDataBase() [err:%d][date:%d]",
                     result, day);
      FailDay(index, kTextReasonMerge, item);
    }
  } else if (result == CRcvDataBaseManager::kMergeCancelled) {
    return Cancel(index, item);
  } else {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, -1, -1, "{3005}GetIdxAndInsert() [err:%d][date:%d]",
                   result, day);
    FailDay(index, kTextReasonMerge, item);
  }
  return DayEnd::Next;
}

CRecoverProcess::CameraEnd CRecoverProcess::RecoverCamera(int index, int day, int cam,
                                                          _struct_item_info& item, DayLists& lists) {
  if (IsCancelRequested()) {
    Cancel(index, item);
    return CameraEnd::Cancelled;
  }
  item.nProgress = 0;
  item.strText = FormatStatusText(Text(kTextReadingCamera), cam);
  SetItemInfo(index, item);

  // The files of a camera that is not registered all go, as they always did.
  CMassDeletionGuard guard(m_massDeletionLimit);
  const bool guarded = guard.Active() && !(m_bDeleteUnregistered && !IsCameraRegistered(cam));
  platform::ClearFileError();
  int result = GetRecordedList(day, cam, lists.arCNT, guarded ? &guard.Held() : nullptr);
  if (result != 0) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1, "{3002}GetRecordedList() [err:%d][date:%d]",
                   result, day);
    FailDay(index, kTextReasonListFiles, item);
    return CameraEnd::Failed;
  }
  if (lists.arCNT.empty()) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, cam, -1, "{1005}arCNT is Empty [date:%d]", day);
    // Extended files without a base that the scan held still wait for the guard.
    lists.arCNTDone.clear();
    SettleHeldFiles(guard, day, cam, lists);
    return CameraEnd::Next;
  }
  if (m_bDeleteUnregistered) {
    item.bPurged = true;
    SetItemInfo(index, item);
    if (!IsCameraRegistered(cam)) {
      m_pRunPath->DropReadAhead();
      DeleteData(day, cam, lists.arCNT);
      m_log.WriteLog(kModule, __LINE__, kLevel, kLogInf, cam, -1, "{1003}DeleteData() [date:%d]", day);
      return CameraEnd::Next;
    }
  }

  CameraEnd end = ReadCameraFiles(index, day, cam, item, lists, guard);
  if (end != CameraEnd::Next || lists.arCNTDone.empty()) return end;

  if (IsCancelRequested()) {
    Cancel(index, item);
    return CameraEnd::Cancelled;
  }
  platform::ClearFileError();
  result = m_pRunPath->CarryOverReserves(m_db, lists.arCNTDone);
  // Only a backup that cannot be read now stops the day: its reserve01
  // values would be lost for good. No or a damaged backup has none to lose.
  if (result == CRcvDataBaseManager::kBackupUnreadable) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1,
                   "{3014}GetCntReserveFromOldDB() [err:%d][date:%d]", result, day);
    FailDay(index, kTextReasonInsertRows, item);
    return CameraEnd::Failed;
  }
  platform::ClearFileError();
  result = m_pRunPath->InsertMinuteRows(m_db, lists.arCNTDone);
  if (result == 0) m_summary.NoteRowsWritten(lists.arCNTDone);
  if (result != 0) {
    m_log.WriteLog(kModule, __LINE__, kLevel, kLogErr, cam, -1, "{3004}InsertCNTArray() [err:%d][date:%d]",
                   result, day);
    FailDay(index, kTextReasonInsertRows, item);
    return CameraEnd::Failed;
  }
  return CameraEnd::Next;
}

CRecoverProcess::CameraEnd CRecoverProcess::ReadCameraFiles(int index, int day, int cam,
                                                            _struct_item_info& item, DayLists& lists,
                                                            CMassDeletionGuard& guard) {
  lists.arCNTDone.clear();
  m_summary.NoteFilesListed(lists.arCNT.size());
  const int64_t count = static_cast<int64_t>(lists.arCNT.size());
  int64_t total = 100;
  std::vector<std::string> paths;
  paths.reserve(lists.arCNT.size());
  for (const _struct_cnt_info& row : lists.arCNT)
    paths.push_back(MakeStorePath(m_strRecoverFolder, day, row.cam_id, row.hour, row.minute, row.rec_id));
  // What the reader reads ahead lives while this camera's files are read;
  // the next camera's files may be read ahead from this one's last files on.
  const auto after = std::find(lists.arCamID.begin(), lists.arCamID.end(), cam);
  CameraToCome next{m_strRecoverFolder, day, -1};
  if (after != lists.arCamID.end() && after + 1 != lists.arCamID.end()) next.cam = *(after + 1);
  const std::unique_ptr<CMinuteFileReader> reader = m_pRunPath->NewCameraReader(lists.arCNT, paths, next);
  const std::map<std::string, size_t> heldBases = HeldBaseFiles(guard);
  for (size_t i = 0; i < lists.arCNT.size(); ++i) {
    if (IsCancelRequested()) {
      Cancel(index, item);
      return CameraEnd::Cancelled;
    }
    const _struct_cnt_info& row = lists.arCNT[i];
    _struct_cnt_info rec = row;
    const std::string& path = paths[i];
    // A base file the scan held: known unreadable, its row's place noted.
    const auto heldBase = heldBases.find(path);
    if (heldBase != heldBases.end()) {
      HeldFile& held = guard.Held()[heldBase->second];
      held.row = row;
      held.rowPlace = lists.arCNTDone.size();
      reader->ForgetReadAhead();
      total += 100;
      continue;
    }
    int result = reader->ReadMinuteRow(m_strRecoverFolder, day, rec, m_log);
    bool rowTaken = false;
    if (result != 0) {
      // Deleted when unreadable; kept when a file operation failed, so a
      // later run reads it again. Until then its minute keeps the row the
      // old database had for it, in the place the file's own row would take.
      _struct_cnt_info carried = row;
      if (guard.Active() && IsUnreadableResult(result)) {
        // Held back until the camera's files are all read (the guard).
        LogUnreadableFile(result, path, cam, m_log);
        guard.Hold(HeldFile{path, result, row, lists.arCNTDone.size()});
      } else if (DisposeOfUnreadableFile(result, path, cam, m_log, *m_pDisposal) &&
                 CarryOverKeptMinute(m_db.m_strBakDBPath, path, carried, m_log)) {
        lists.arCNTDone.push_back(carried);
        rowTaken = true;
      }
      reader->ForgetReadAhead();
    } else {
      NoteRecordingProperties(rec, path, *reader, lists.arRecID, lists.arResolution);
      lists.arCNTDone.push_back(rec);
      rowTaken = true;
    }
    if (rowTaken) {
      item.nProgress = static_cast<int32_t>(total / count);
      SetItemInfo(index, item);
    }
    total += 100;
  }
  SettleHeldFiles(guard, day, cam, lists);
  return CameraEnd::Next;
}
