#pragma once
// The launcher's dialog (template 102): the picture and four buttons.
#include <QDialog>
#include <QIcon>
#include <map>

#include "autorun/AutorunActions.h"
#include "autorun/AutorunResources.h"

class QLabel;
class QPushButton;

namespace autorun {

class CautorunDlg : public QDialog {
 public:
  CautorunDlg(AutorunLanguage language, ShellOpenFunction open, QWidget* parent = nullptr);

  // The button with a control id of the template (1, 1000, 1001, 1002).
  QPushButton* Button(int id) const;
  QLabel* Picture() const { return m_pPicture; }

 private:
  void BuildFromTemplate(const AutorunDialogTemplate& dialogTemplate);
  void ShowMessage(const std::string& text);

  QIcon m_hIcon;
  QLabel* m_pPicture = nullptr;
  std::map<int, QPushButton*> m_buttons;
  CautorunActions m_actions;
};

}  // namespace autorun
