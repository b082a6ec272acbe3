// The helper's Qt message box: the core is asked to close only after the
// user has closed the box.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "corestop/CoreStop.h"
#include "corestop/CoreStopQt.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "platform/RecorderWindow.h"
#include "tests/corestop/CoreStopTestSupport.h"

using namespace corestop;
using namespace testsupport;

class CoreStopMessageBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // RunCoreStop() blocks while the box is open, so the user's part is played by a timer that fires
  // inside the box's event loop.
  void coreClosesOnlyAfterTheBoxIsClosed() {
    IsolatedSession session;
    // Value 2 selects the English library, whose texts are compared below.
    WriteLanguageSetting(Setting::Value, 2);
    platform::SetModuleFilePathForTesting((fs::path(TOOL_FOLDER) / "CoreStop4").string());
    platform::SetMessageBoxHandler(ShowQtMessageBox);
    FakeRecorderProcess recorder(session.Root());
    // The recorder has to be up first; without one the helper shows no box.
    QVERIFY(recorder.Start());

    QString caption;
    QString text;
    // Stays false if no box ever appears, which then fails the test.
    bool untouchedWhileShown = false;
    QTimer user;
    user.setInterval(20);
    connect(&user, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks that come before the box opens are ignored.
      if (box == nullptr) return;
      caption = box->windowTitle();
      text = box->text();
      // Let the recorder have every chance to see an early message.
      QTest::qWait(300);
      // Sampled before the click: nothing has been received and the core's window can still be
      // found.
      untouchedWhileShown =
          !recorder.ReceivedAnything() &&
          platform::FindRecorderWindow(platform::kCoreWindowClass, platform::kCoreWindowTitle);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    user.start();

    CoreStopEnvironment environment;
    environment.initClassLibrary = [] { return true; };
    environment.writeLine = [](const std::string&) {};
    QCOMPARE(RunCoreStop(environment), kExitOk);
    user.stop();

    QCOMPARE(text.toStdString(), LibraryText("CoreStop4enu.dll", IDS_CLOSE_CORE));
    QCOMPARE(caption.toStdString(), LibraryText("CoreStop4enu.dll", IDS_CAPTION));
    QVERIFY(untouchedWhileShown);
    // The close request is posted to another process, so its exit has to be waited for.
    QVERIFY(recorder.WaitForExit(10000));
    QVERIFY(recorder.ClosedByPostedDestroy());

    // Handler and path are process-wide and are reset for later tests.
    platform::SetMessageBoxHandler({});
    platform::SetModuleFilePathForTesting("");
  }

  void offscreenIsTheLastResort() {
    // An explicit platform replaces the defaults, and offscreen is appended unless it is already
    // the choice. The flag puts wayland ahead of xcb.
    QCOMPARE(PlatformCandidates("", false), std::string("xcb;offscreen"));
    QCOMPARE(PlatformCandidates("", true), std::string("wayland;xcb;offscreen"));
    QCOMPARE(PlatformCandidates("eglfs", false), std::string("eglfs;offscreen"));
    QCOMPARE(PlatformCandidates("offscreen", true), std::string("offscreen"));
  }
};

QTEST_MAIN(CoreStopMessageBoxTest)
#include "CoreStopMessageBoxTest.moc"
