#include "corestop/CoreStopQt.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSpacerItem>
#include <cstdio>
#include <cstdlib>

#include "platform/MessageBox.h"

namespace corestop {
namespace {

QMessageBox::Icon ToQtIcon(unsigned icon) {
  switch (icon) {
    case platform::kMessageBoxIconError: return QMessageBox::Critical;
    case platform::kMessageBoxIconWarning: return QMessageBox::Warning;
    case platform::kMessageBoxIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

void FitCaption(QMessageBox& box) {
  // The box sizes itself to its text; a short Japanese text left the title
  // bar too narrow for the caption. A spacer as wide as the caption plus the
  // title bar's icon and buttons keeps the whole caption readable.
  constexpr int kTitleBarExtras = 160;
  const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), layout->rowCount(),
                    0, 1, layout->columnCount());
  }
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

std::string PlatformCandidates(const std::string& requested, bool hasWayland) {
  std::string candidates = requested;
  if (candidates.empty()) candidates = hasWayland ? "wayland;xcb" : "xcb";
  if (candidates.find("offscreen") == std::string::npos) candidates += ";offscreen";
  return candidates;
}

bool StartQtApplication(int& argc, char** argv, std::unique_ptr<QApplication>& app) {
  // Qt ends the process when no platform of the list starts; the last
  // candidate always does.
  std::string candidates =
      PlatformCandidates(EnvironmentValue("QT_QPA_PLATFORM"), !EnvironmentValue("WAYLAND_DISPLAY").empty());
  qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(candidates));
  app = std::make_unique<QApplication>(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  platform::SetMessageBoxHandler(IsHeadless() ? WriteMessageToStandardOutput : ShowQtMessageBox);
  return QCoreApplication::instance() != nullptr;
}

bool IsHeadless() {
  QString name = QGuiApplication::platformName();
  return name == QStringLiteral("offscreen") || name == QStringLiteral("minimal");
}

int ShowQtMessageBox(const std::string& text, const std::string& caption, unsigned icon) {
  QMessageBox box(ToQtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok);
  // Like every other button of the tools, OK shows its text only.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  FitCaption(box);
  box.exec();
  return platform::kMessageBoxOk;
}

int WriteMessageToStandardOutput(const std::string& text, const std::string&, unsigned) {
  std::fprintf(stdout, "%s\n", text.c_str());
  (void)std::fflush(stdout);  // standard output is the only place that could say it failed
  return platform::kMessageBoxOk;
}

}  // namespace corestop
