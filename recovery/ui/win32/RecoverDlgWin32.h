#pragma once
// The recovery dialog on Windows: dialog template 102 of the language
// library, shown as a native dialog and offered to the dialog logic through
// IRecoverDlgView. What the user does goes to the events below, which the
// program connects to CRecoverDlgLogic; nothing of the logic lives here.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/LanguageLibrary.h"
#include "recovery/ui/CheckListModel.h"
#include "recovery/ui/RecoverDlgView.h"
#include "recovery/ui/win32/CheckListWin32.h"

// What the window reports; each is optional.
struct RecoverDlgWin32Events {
  std::function<void()> onInitDialog;
  std::function<void()> onStart;
  std::function<void()> onBrowse;
  std::function<void()> onCameraChanged;
  std::function<void(int id)> onTimer;
  // The close box and Esc: true when the dialog may close now.
  std::function<bool()> onClose;
  std::function<void()> onDestroy;
};

class CRecoverDlgWin32 : public IRecoverDlgView {
 public:
  CRecoverDlgWin32(const platform::LanguageLibrary& library, CCheckListModel& days,
                   RecoverDlgWin32Events events);
  ~CRecoverDlgWin32() override;
  CRecoverDlgWin32(const CRecoverDlgWin32&) = delete;
  CRecoverDlgWin32& operator=(const CRecoverDlgWin32&) = delete;

  // Runs the dialog modally until it closes (EndMessageLoop or the close box).
  int RunModal();
  // Makes the dialog without a loop of its own (for tests); false on failure.
  bool CreateModeless();
  HWND Handle() const { return m_hWnd; }
  HWND Control(int id) const { return GetDlgItem(m_hWnd, id); }

  // IRecoverDlgView
  void AddCameraEntry(const std::string& text, int value) override;
  void SelectCameraEntry(int index) override;
  int SelectedCameraValue() const override;
  void ShowFolder(const std::string& folder) override;
  void SetStartCaption(const std::string& caption) override;
  void EnableControl(int id, bool enable) override;
  void LockDownForAutoMode() override;
  bool IsControlChecked(int id) const override;
  void SetControlChecked(int id, bool checked) override;
  void StartTimer(int id, int milliseconds) override;
  void StopTimer(int id) override;
  void PostStartCommand() override;
  void EndMessageLoop(int delayMs) override;
  void FocusDayList() override;
  void EnsureRowVisible(int row) override;
  void ShowMessage(const std::string& text) override;
  bool BrowseFolder(std::string& path) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  bool OnCommand(int id, int code);
  void OnTimer(UINT_PTR id);
  void OnSysCommand(WPARAM command, LPARAM lParam);
  bool PaintMinimised();
  void Close();

  const platform::LanguageLibrary& m_library;
  CCheckListModel& m_days;
  RecoverDlgWin32Events m_events;
  CCheckListWin32 m_listDays;
  HWND m_hWnd = nullptr;
  HICON m_hIcon = nullptr;  // icon 130 of the language library
  HICON m_hSmallIcon = nullptr;
  bool m_bModal = false;
  bool m_bCloseRemoved = false;  // the unattended mode's lock-down
};
