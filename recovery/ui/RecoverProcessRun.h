#pragma once
// The dialog's recovery run: the run object and its worker thread.
#include <thread>

#include "recovery/store/RecoverProcess.h"
#include "recovery/ui/RecoverRunPort.h"

class CRecoverProcessRun : public IRecoverRun {
 public:
  explicit CRecoverProcessRun(StatusTextSource texts);
  CRecoverProcessRun(const CRecoverProcessRun&) = delete;
  CRecoverProcessRun& operator=(const CRecoverProcessRun&) = delete;
  // Cancels a run still going and waits for its worker.
  ~CRecoverProcessRun() override;

  void SetRecoverFolder(const std::string& folder) override;
  std::string RecoverFolder() const override;
  void SetItems(const std::vector<_struct_item_info>& items) override;
  int ItemCount() const override;
  _struct_item_info GetItemInfo(int index) override;
  void SetItemInfo(int index, const _struct_item_info& item) override;
  void ResetPendingItems() override;
  void SetSelection(const std::vector<int>& positions) override;
  void SetDeleteUnregistered(bool deleteUnregistered) override;
  void PrepareRunStates() override;
  void RequestCancel() override;
  int RunState() const override;
  bool StartWorker() override;
  void WaitForWorker() override;

 private:
  mutable CRecoverProcess m_recover;  // its lock guards reads too
  std::thread m_worker;
};
