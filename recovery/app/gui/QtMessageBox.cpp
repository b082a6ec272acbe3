/*
 * Routes message boxes to a modal QMessageBox with a single OK button. The handler captures
 * nothing, so it depends on no other object's lifetime, but a QApplication must exist when a box
 * is shown.
 */
#include "recovery/app/gui/QtMessageBox.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

#include "platform/MessageBox.h"

namespace {

QMessageBox::Icon ToQtIcon(unsigned icon) {
  switch (icon) {
    case platform::kMessageBoxIconError: return QMessageBox::Critical;
    case platform::kMessageBoxIconWarning: return QMessageBox::Warning;
    case platform::kMessageBoxIconInformation: return QMessageBox::Information;
    // An icon value outside these three shows no icon.
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

void InstallQtMessageBox() {
  platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned icon) {
    QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok);
    // Like every other button of the tool, OK shows its text only.
    box.button(QMessageBox::Ok)->setIcon(QIcon());
    // Blocks until the box is closed; its result is ignored, so closing it by other means also
    // answers OK.
    box.exec();
    return platform::kMessageBoxOk;
  });
}
