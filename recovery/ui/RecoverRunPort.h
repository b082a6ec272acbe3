#pragma once
// What the dialog needs of the recovery run: its folder, day records,
// selection, option and run state, and the worker thread around it.
// RecoverProcessRun adapts the real run object; tests use a scripted one.
#include <string>
#include <vector>

#include "recovery/store/ItemInfo.h"

class IRecoverRun {
 public:
  virtual ~IRecoverRun() = default;

  virtual void SetRecoverFolder(const std::string& folder) = 0;
  virtual std::string RecoverFolder() const = 0;
  // Replaces the whole day list (only while no worker runs).
  virtual void SetItems(const std::vector<_struct_item_info>& items) = 0;
  virtual int ItemCount() const = 0;
  virtual _struct_item_info GetItemInfo(int index) = 0;
  virtual void SetItemInfo(int index, const _struct_item_info& item) = 0;
  virtual void ResetPendingItems() = 0;
  virtual void SetSelection(const std::vector<int>& positions) = 0;
  virtual void SetDeleteUnregistered(bool deleteUnregistered) = 0;
  // Sets the run's and its database manager's states to 0 before a start.
  virtual void PrepareRunStates() = 0;
  // Sets both states to 1 while the worker runs (it stops at its next check
  // and ends the run itself), else to 2.
  virtual void RequestCancel() = 0;
  // kRunStateRunning, kRunStateCancelRequested or kRunStateEnded.
  virtual int RunState() const = 0;
  // Starts the worker thread on the run; false when it could not be started.
  virtual bool StartWorker() = 0;
  // Returns once no worker thread runs.
  virtual void WaitForWorker() = 0;
};
