/*
 * Puts a QDialog and the IRecoverDlgView interface into one object, so the logic it owns can drive
 * the window without knowing Qt. Events reach the logic through m_logic, and its answers come back
 * through the overrides. The run object, the timers and the logic are members, while the widgets
 * belong to Qt's parent-child tree.
 */
#pragma once
// The recovery tool's window: binds CRecoverDlgLogic to Qt widgets.
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "recovery/ui/RecoverDlgLogic.h"
#include "recovery/ui/RecoverDlgView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class CCheckListCtrl;
class CRecoverProcessRun;

// Dialog template of the language library that names the controls.
inline constexpr unsigned kRecoverDlgTemplateId = 102;

class CRecoverDlg : public QDialog, public IRecoverDlgView {
  Q_OBJECT
 public:
  explicit CRecoverDlg(RecoverDlgServices services, QWidget* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CRecoverDlg)
  ~CRecoverDlg() override;  // the dialog's destruction: cancel, wait, release, restart

  // The folder chooser; tests replace it (an empty function restores Qt's).
  using FolderBrowser = std::function<bool(QWidget* parent, const QString& title, std::string& path)>;
  static void SetFolderBrowserForTesting(FolderBrowser browser);

  CRecoverDlgLogic& Logic() { return *m_logic; }
  CCheckListCtrl& DayList() { return *m_listDays; }
  QPushButton& StartButton() { return *m_btnStart; }
  QCheckBox& AutoExitCheck() { return *m_chkAutoExit; }

  void OnSysCommand(int id);
  void OnStart() { m_logic->OnStart(); }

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

 public slots:
  void accept() override;  // Enter never closes the dialog
  void reject() override;  // Esc: cancel a run, else close

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildControls();
  QWidget* Control(int id) const;
  QTimer* Timer(int id);

  std::function<std::string(int)> m_text;
  // The type is only declared here, so the destructor has to be defined in a source file that sees
  // the whole class.
  std::unique_ptr<CRecoverProcessRun> m_recover;
  // The widget pointers are null until BuildControls has run; the dialog deletes the widgets as
  // its children, so they must not be deleted here.
  CCheckListCtrl* m_listDays = nullptr;
  QLabel* m_staticFolder = nullptr;
  QCheckBox* m_chkDeleteUnregistered = nullptr;
  QCheckBox* m_chkAutoExit = nullptr;
  QPushButton* m_btnStart = nullptr;
  QPushButton* m_btnBrowse = nullptr;
  QComboBox* m_comboCamera = nullptr;
  QTimer m_timerProgress;
  QTimer m_timerAutoExit;
  // Set by LockDownForAutoMode and not cleared again; closeEvent then refuses until m_bEnding is
  // set.
  bool m_bCloseRemoved = false;
  bool m_bEnding = false;
  // Declared last so that it is destroyed first: it holds references to the run object and the
  // list's model.
  std::unique_ptr<CRecoverDlgLogic> m_logic;
};
