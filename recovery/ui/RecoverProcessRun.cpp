/*
 * Forwards the dialog's calls to one run object and owns the thread that works on it. Folder,
 * items, selection and options are set first, then PrepareRunStates and StartWorker hand the same
 * object to the thread. The item list is guarded by the run object's lock, whereas folder and
 * selection are written without it and so belong before the start.
 */
#include "recovery/ui/RecoverProcessRun.h"

#include <system_error>

#include "recovery/store/SafetySettings.h"

CRecoverProcessRun::CRecoverProcessRun(StatusTextSource texts) { m_recover.SetTextSource(std::move(texts)); }

CRecoverProcessRun::~CRecoverProcessRun() {
  // The thread uses m_recover by address, and destroying a joinable std::thread terminates the
  // program, so the join must come before the members go.
  if (m_worker.joinable()) {
    m_recover.RequestCancel();
    m_worker.join();
  }
}

void CRecoverProcessRun::SetRecoverFolder(const std::string& folder) {
  m_recover.m_strRecoverFolder = folder;
}

std::string CRecoverProcessRun::RecoverFolder() const { return m_recover.m_strRecoverFolder; }

void CRecoverProcessRun::SetItems(const std::vector<_struct_item_info>& items) {
  std::lock_guard<std::mutex> lock(m_recover.m_lockItems);
  m_recover.m_arItemInfo = items;
}

int CRecoverProcessRun::ItemCount() const {
  std::lock_guard<std::mutex> lock(m_recover.m_lockItems);
  return static_cast<int>(m_recover.m_arItemInfo.size());
}

_struct_item_info CRecoverProcessRun::GetItemInfo(int index) { return m_recover.GetItemInfo(index); }

void CRecoverProcessRun::SetItemInfo(int index, const _struct_item_info& item) {
  m_recover.SetItemInfo(index, item);
}

void CRecoverProcessRun::ResetPendingItems() { m_recover.ResetPendingItems(); }

void CRecoverProcessRun::SetSelection(const std::vector<int>& positions) {
  m_recover.m_arSelect.assign(positions.begin(), positions.end());
}

void CRecoverProcessRun::SetDeleteUnregistered(bool deleteUnregistered) {
  m_recover.m_bDeleteUnregistered = deleteUnregistered;
}

void CRecoverProcessRun::PrepareRunStates() { m_recover.PrepareRunStates(); }

void CRecoverProcessRun::RequestCancel() { m_recover.RequestCancel(); }

int CRecoverProcessRun::RunState() const { return m_recover.m_nRunState.load(); }

bool CRecoverProcessRun::StartWorker() {
  // A finished thread stays joinable until it is joined, and assigning over a joinable std::thread
  // terminates the program.
  WaitForWorker();
  // Running from the moment the thread exists: a cancel that comes before
  // the worker's first step must still reach it (state 1), rather than mark
  // the run as ended (state 2) while it goes on.
  m_recover.m_bRunning = true;
  // The tool's own safety settings, read afresh for every pass.
  const SafetySettings safety = ReadSafetySettings(SafetySettingsPath());
  m_recover.m_strQuarantineFolder = safety.quarantineFolder;
  m_recover.m_massDeletionLimit = safety.massDeletion;
  m_recover.m_bLogSummary = true;
  try {
    m_worker = std::thread([this] { RecoverThreadProc(&m_recover); });
  } catch (const std::system_error&) {
    // No thread exists, so the flag is taken back; otherwise a later cancel would wait in state 1
    // for a worker that never ends the run.
    m_recover.m_bRunning = false;
    return false;
  }
  return true;
}

void CRecoverProcessRun::WaitForWorker() {
  if (m_worker.joinable()) m_worker.join();
}
