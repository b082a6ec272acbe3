#pragma once
// The about box: the texts of dialog template 269 of the language library.
#include <QDialog>

inline constexpr unsigned kAboutTemplateId = 269;
// The about command of the window menu (its low four bits are ignored).
inline constexpr int kIdmAboutBox = 0x0010;

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
