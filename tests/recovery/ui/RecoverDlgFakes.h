/*
 * Stands in for the window and the worker thread, so that tests can step the dialog logic by hand.
 * FakeView stores what the logic shows and answers its questions from preset values; FakeRun holds
 * the day items and lets the test play the worker. Nothing runs by itself: a posted start or a
 * timer is just noted, and the test makes the matching call to the logic.
 */
#pragma once
// A recording view and a scripted run for the dialog logic.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "recovery/ui/RecoverDlgView.h"
#include "recovery/ui/RecoverRunPort.h"

struct FakeView : IRecoverDlgView {
  std::vector<std::pair<std::string, int>> cameras;
  int selectedCamera = -1;
  std::string folder;
  std::string caption;
  std::map<int, bool> enabled;
  std::map<int, bool> checked;
  std::map<int, int> timers;  // id -> interval of a running timer
  bool lockedDown = false;
  int postedStarts = 0;
  std::vector<int> endLoopDelays;
  std::vector<int> visibleRows;
  std::vector<std::string> messages;
  std::deque<std::optional<std::string>> browseAnswers;  // nullopt: the user cancels
  std::vector<std::string> browseStarts;

  void AddCameraEntry(const std::string& text, int value) override { cameras.emplace_back(text, value); }
  void SelectCameraEntry(int index) override { selectedCamera = index; }
  // The initial -1 becomes a huge index here, so at() throws if no camera entry was selected
  // before.
  int SelectedCameraValue() const override { return cameras.at(static_cast<size_t>(selectedCamera)).second; }
  void ShowFolder(const std::string& text) override { folder = text; }
  void SetStartCaption(const std::string& text) override { caption = text; }
  void EnableControl(int id, bool enable) override { enabled[id] = enable; }
  void LockDownForAutoMode() override { lockedDown = true; }
  // The count guards at(), which throws for an unknown id; a box not set yet reads as unchecked.
  bool IsControlChecked(int id) const override { return checked.count(id) && checked.at(id); }
  void SetControlChecked(int id, bool value) override { checked[id] = value; }
  void StartTimer(int id, int ms) override { timers[id] = ms; }
  void StopTimer(int id) override { timers.erase(id); }
  void PostStartCommand() override { ++postedStarts; }
  void EndMessageLoop(int delayMs) override { endLoopDelays.push_back(delayMs); }
  void FocusDayList() override {}
  void EnsureRowVisible(int row) override { visibleRows.push_back(row); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  bool BrowseFolder(std::string& path) override {
    browseStarts.push_back(path);
    // An exhausted script and a nullopt answer both cancel and leave path as it was, so logic that
    // reopens the dialog after a bad folder ends instead of looping.
    if (browseAnswers.empty() || !browseAnswers.front()) {
      if (!browseAnswers.empty()) browseAnswers.pop_front();
      return false;
    }
    path = *browseAnswers.front();
    browseAnswers.pop_front();
    return true;
  }
  bool TimerRunning(int id) const { return timers.count(id) != 0; }
};

struct FakeRun : IRecoverRun {
  std::string folder;
  std::vector<_struct_item_info> items;
  std::vector<int> selection;
  bool deleteUnregistered = false;
  // 0 is prepared or running, 1 is cancel requested, 2 is ended or not started.
  int runState = 2;
  bool running = false;
  int starts = 0;
  int waits = 0;
  std::string waitingText = "T59";  // string 59, as the dialog builds it

  void SetRecoverFolder(const std::string& f) override { folder = f; }
  std::string RecoverFolder() const override { return folder; }
  void SetItems(const std::vector<_struct_item_info>& i) override { items = i; }
  int ItemCount() const override { return static_cast<int>(items.size()); }
  _struct_item_info GetItemInfo(int index) override { return items.at(static_cast<size_t>(index)); }
  void SetItemInfo(int index, const _struct_item_info& item) override {
    items.at(static_cast<size_t>(index)) = item;
  }
  void ResetPendingItems() override {
    for (auto& item : items) {
      // Completed days keep their result; the others go back to waiting.
      if (item.bCompleted) continue;
      item.nProgress = 0;
      item.strText = waitingText;
    }
  }
  void SetSelection(const std::vector<int>& positions) override { selection = positions; }
  void SetDeleteUnregistered(bool value) override { deleteUnregistered = value; }
  void PrepareRunStates() override { runState = 0; }
  // Without a running worker nobody would answer the cancel, so the state goes straight to 2.
  void RequestCancel() override { runState = running ? 1 : 2; }
  int RunState() const override { return runState; }
  // runState is not touched: without PrepareRunStates before it, the poll would still see the 2 of
  // the previous run.
  bool StartWorker() override {
    ++starts;
    running = true;
    return true;
  }
  // Returns at once and does not end the run; tests read the count.
  void WaitForWorker() override { ++waits; }

  // What the worker does: every selected day ends as given, then the run ends.
  void FinishSelected(bool completed) {
    for (int i : selection) {
      items[static_cast<size_t>(i)].nProgress = completed ? 100 : 0;
      items[static_cast<size_t>(i)].strText = completed ? "done" : "cancelled";
      items[static_cast<size_t>(i)].bCompleted = completed;
    }
    running = false;
    runState = 2;
  }
};
