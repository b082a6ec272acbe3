#pragma once
// What the dialog logic asks of its window. The Qt dialog implements it;
// tests record the calls.
#include <string>

// Control identifiers of the dialog.
enum RecoverDlgControl : int {
  kIdDayList = 1000,
  kIdStart = 1002,
  kIdFolderText = 1004,
  kIdDeleteUnregistered = 1006,
  kIdAutoExit = 1007,
  kIdBrowse = 1248,
  kIdCamera = 1701,
};

// Timer identifiers: the progress poll and the automatic exit.
inline constexpr int kTimerProgress = 100;
inline constexpr int kTimerAutoExit = 101;

class IRecoverDlgView {
 public:
  virtual ~IRecoverDlgView() = default;

  virtual void AddCameraEntry(const std::string& text, int value) = 0;
  virtual void SelectCameraEntry(int index) = 0;
  // Item value of the selected camera entry (0 for the default save folder).
  virtual int SelectedCameraValue() const = 0;
  virtual void ShowFolder(const std::string& folder) = 0;
  virtual void SetStartCaption(const std::string& caption) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  // Automode: every child window disabled and the close command removed.
  virtual void LockDownForAutoMode() = 0;
  virtual bool IsControlChecked(int id) const = 0;
  virtual void SetControlChecked(int id, bool checked) = 0;
  // One-shot timers; starting a running timer restarts it.
  virtual void StartTimer(int id, int milliseconds) = 0;
  virtual void StopTimer(int id) = 0;
  // Posts command 1002 (handled later by OnStart).
  virtual void PostStartCommand() = 0;
  // Ends the message loop with exit code 0 after `delayMs`.
  virtual void EndMessageLoop(int delayMs) = 0;
  virtual void FocusDayList() = 0;
  virtual void EnsureRowVisible(int row) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // The folder browser starting at `path`; false when the user cancels.
  virtual bool BrowseFolder(std::string& path) = 0;
};
