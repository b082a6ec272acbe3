// The launcher's dialog on the offscreen platform, with the real shell-open
// layer and a stand-in desktop.
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "autorun/AutorunActions.h"
#include "autorun/AutorunResources.h"
#include "autorun/CautorunDlg.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "platform/ShellOpen.h"
#include "tests/autorun/FakeDesktop.h"

using namespace autorun;
using testsupport::FakeDesktop;
using testsupport::MakeTempFolder;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

struct ShownMessage {
  QString title;
  QString text;
};

// Clicks `button` and closes every message box it opens; returns them.
QList<ShownMessage> ClickAndCollectMessages(QPushButton* button) {
  // Filled by the lambda below through a reference, so everything has to be copied out while a box
  // is still open.
  QList<ShownMessage> shown;
  // The watcher has to run before the click. While a box runs modally inside the button's handler,
  // mouseClick() does not return, and the timer events delivered by the box's own event loop are
  // what closes it.
  QTimer watcher;
  watcher.setInterval(5);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    // With no modal widget, or one that is not a message box, the cast gives null and the tick
    // does nothing.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.append({box->windowTitle(), box->text()});
      box->accept();
    }
  });
  watcher.start();
  QTest::mouseClick(button, Qt::LeftButton);
  // Four timer intervals more, so that a box opened from the event loop after the click is still
  // caught and closed.
  QTest::qWait(20);
  return shown;
}

// Expected texts come from the same string table the launcher reads, so rewording a message does
// not break these tests.
QString String(AutorunLanguage language, int id) {
  return QString::fromStdString(LoadAutorunString(language, id));
}

}  // namespace

class AutorunDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    m_disc = MakeTempFolder("autorundisc");
    m_elsewhere = MakeTempFolder("autorunelsewhere");
    // The contents are mere placeholders: FakeDesktop's xdg-mime tells the type from the file
    // extension.
    WriteFile(m_disc / InstallerPath(), "MZ");
    WriteFile(m_disc / OperatingInstructionsPath(), "<html>OI</html>");
    WriteFile(m_disc / ImportantInformationPath(), "<html>GS</html>");
    // The working directory belongs to the whole process, so it is remembered here and put back in
    // cleanup().
    m_startFolder = fs::current_path();
    // The program lives on the disc but is started from another folder.
    platform::SetModuleFilePathForTesting((m_disc / "autorun").string());
    // Starting elsewhere gives ChangeToProgramFolder() something to do. The launcher's target
    // paths are relative and would not be found from this folder.
    fs::current_path(m_elsewhere);
    QVERIFY(ChangeToProgramFolder());
    // Its constructor puts the scripts first on PATH, so it has to exist before a button is
    // clicked.
    m_desktop = std::make_unique<FakeDesktop>();
  }

  void cleanup() {
    // Destroying the desktop restores PATH and deletes its scripts.
    m_desktop.reset();
    // Step out of m_disc before it is deleted; with its working directory gone, fs::current_path()
    // would throw in the next init().
    fs::current_path(m_startFolder);
    platform::SetModuleFilePathForTesting("");
    fs::remove_all(m_disc);
    fs::remove_all(m_elsewhere);
  }

  void targetsAreFoundBelowTheProgramFolder() {
    m_desktop->Associate("text/html", "browser.desktop");
    m_desktop->Associate("application/x-ms-dos-executable", "wine.desktop");
    CautorunDlg dialog(AutorunLanguage::Neutral, platform::ShellOpen);
    dialog.show();
    for (int id : {IDC_INSTALL, IDC_IMPORTANT_INFORMATION, IDC_OPERATING_INSTRUCTIONS})
      QVERIFY(ClickAndCollectMessages(dialog.Button(id)).isEmpty());
    // The openers run detached, so this polls until three paths have arrived or about five seconds
    // have passed.
    auto opened = m_desktop->Opened(3);
    QCOMPARE(opened.size(), size_t{3});
    // InstallerPath() is relative, yet xdg-open has to receive the full path below the disc
    // folder. The GS page belongs to the important information button, the OI page to the
    // operating instructions.
    QCOMPARE(fs::path(opened[0]), m_disc / "WTQ62/setup.exe");
    QCOMPARE(fs::path(opened[1]), m_disc / "WTQ62/hlp/manual/jp/HTML/LM-WTQ62_GS.htm");
    QCOMPARE(fs::path(opened[2]), m_disc / "WTQ62/hlp/manual/jp/HTML/LM-WTQ62_OI.htm");
    QVERIFY(dialog.isVisible());
  }

  void missingInstallerShowsFileNotFound() {
    fs::remove_all(m_disc / "WTQ62");  // the disc is not in the drive
    CautorunDlg dialog(AutorunLanguage::Neutral, platform::ShellOpen);
    dialog.show();
    // Nothing is associated in this test either, so the missing file has to be reported ahead of
    // the missing application.
    for (int id : {IDC_INSTALL, IDC_OPERATING_INSTRUCTIONS, IDC_IMPORTANT_INFORMATION}) {
      auto shown = ClickAndCollectMessages(dialog.Button(id));
      QCOMPARE(shown.size(), 1);
      QCOMPARE(shown[0].text, String(AutorunLanguage::Neutral, IDS_FILE_NOT_FOUND));
      QCOMPARE(shown[0].title, QString::fromStdString(platform::GetApplicationTitle()));
    }
    QVERIFY(dialog.isVisible());
  }

  void noApplicationForPagesShowsItsMessageButNotForTheInstaller() {
    // An association for an unrelated type: the defaults file exists, but the lookups for the
    // pages and the installer find no line in it.
    m_desktop->Associate("application/pdf", "viewer.desktop");
    CautorunDlg dialog(AutorunLanguage::Neutral, platform::ShellOpen);
    dialog.show();
    // The files are present here, so the installer's failure is the missing association, which
    // this button passes over in silence.
    QVERIFY(ClickAndCollectMessages(dialog.Button(IDC_INSTALL)).isEmpty());
    for (int id : {IDC_OPERATING_INSTRUCTIONS, IDC_IMPORTANT_INFORMATION}) {
      auto shown = ClickAndCollectMessages(dialog.Button(id));
      QCOMPARE(shown.size(), 1);
      QCOMPARE(shown[0].text, String(AutorunLanguage::Neutral, IDS_NO_PDF_APPLICATION));
    }
    // With a count of 0, Opened() returns after its first read instead of polling.
    QVERIFY(m_desktop->Opened(0).empty());
  }

  void japaneseUserGetsTheJapaneseTemplate() {
    qputenv("LANG", "ja_JP.UTF-8");
    // Both variables outrank LANG and would hide the value just set.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    AutorunLanguage language = PickAutorunLanguage();
    // Unset before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave LANG set for later tests.
    qunsetenv("LANG");
    QCOMPARE(language, AutorunLanguage::Japanese);

    // Prepares the last step, where the install button has to report a missing file in Japanese.
    fs::remove(m_disc / InstallerPath());
    CautorunDlg japanese(language, platform::ShellOpen);
    // Not shown, just built so that its texts and geometry can be compared with the Japanese
    // dialog's.
    CautorunDlg neutral(AutorunLanguage::Neutral, platform::ShellOpen);
    japanese.show();
    QCOMPARE(japanese.windowTitle(), QStringLiteral("LM-WTQ62"));
    // The install button carries the same Japanese text in both templates, unlike the Exit button
    // below.
    QCOMPARE(japanese.Button(IDC_INSTALL)->text(), neutral.Button(IDC_INSTALL)->text());
    QCOMPARE(japanese.Button(IDC_INSTALL)->text(), QStringLiteral("Tavisto Ver. 4のインストール"));
    QCOMPARE(japanese.Button(IDC_IMPORTANT_INFORMATION)->text(), QStringLiteral("ご使用の前にを開く"));
    QCOMPARE(japanese.Button(IDC_OPERATING_INSTRUCTIONS)->text(), QStringLiteral("操作説明書を開く"));
    QCOMPARE(japanese.Button(IDOK)->text(), QStringLiteral("終了"));
    QCOMPARE(neutral.Button(IDOK)->text(), QStringLiteral("Exit"));
    // The Japanese buttons are narrower and indented; its picture is taller.
    QVERIFY(japanese.Button(IDOK)->x() > neutral.Button(IDOK)->x());
    QVERIFY(japanese.Picture()->height() > neutral.Picture()->height());

    auto shown = ClickAndCollectMessages(japanese.Button(IDC_INSTALL));
    QCOMPARE(shown.size(), 1);
    // The message has to follow the language given to the constructor, not the environment, where
    // LANG is unset by now.
    QCOMPARE(shown[0].text, String(AutorunLanguage::Japanese, IDS_FILE_NOT_FOUND));
  }

  void layoutFitsTheDialogAndSavesPictures() {
    for (AutorunLanguage language : {AutorunLanguage::Neutral, AutorunLanguage::Japanese}) {
      CautorunDlg dialog(language, platform::ShellOpen);
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      QRect client = dialog.rect();
      // The walk down the dialog starts at the picture, so the first button has to lie below it.
      QRect previous = dialog.Picture()->geometry();
      QVERIFY(client.contains(previous));
      QVERIFY(!dialog.Picture()->pixmap().isNull());
      // Listed from top to bottom; each button is compared with the one before it.
      for (int id : {IDC_INSTALL, IDC_IMPORTANT_INFORMATION, IDC_OPERATING_INSTRUCTIONS, IDOK}) {
        QPushButton* button = dialog.Button(id);
        QVERIFY(client.contains(button->geometry()));
        // QRect::bottom() is the last row inside the rectangle: top 0 and height 10 give 9, so a
        // button starting at 10 passes.
        QVERIFY(button->geometry().top() > previous.bottom());  // stacked, no overlap
        // The label has to fit in the font really in use, which can differ from the one the
        // template was drawn for.
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
        previous = button->geometry();
      }
      QString name = language == AutorunLanguage::Japanese ? "autorun_japanese.png" : "autorun_neutral.png";
      // save() returns false when the file cannot be written, so a missing picture folder fails
      // the test too.
      QVERIFY(dialog.grab().save(QStringLiteral(AUTORUN_PICTURE_FOLDER "/") + name));
    }
  }

  void exitEscapeAndCloseBoxCloseTheDialog() {
    // Each way of closing gets a fresh dialog, since a closed one is already hidden and would
    // prove nothing.
    CautorunDlg byExit(AutorunLanguage::Neutral, platform::ShellOpen);
    byExit.show();
    QTest::mouseClick(byExit.Button(IDOK), Qt::LeftButton);
    QVERIFY(!byExit.isVisible());
    QCOMPARE(byExit.result(), int(QDialog::Accepted));

    CautorunDlg byEscape(AutorunLanguage::Neutral, platform::ShellOpen);
    byEscape.show();
    // QDialog turns Escape into reject(), which hides the dialog.
    QTest::keyClick(&byEscape, Qt::Key_Escape);
    QVERIFY(!byEscape.isVisible());

    CautorunDlg byCloseBox(AutorunLanguage::Neutral, platform::ShellOpen);
    byCloseBox.show();
    QVERIFY(byCloseBox.close());
    QVERIFY(!byCloseBox.isVisible());
  }

 private:
  fs::path m_disc;
  fs::path m_elsewhere;
  fs::path m_startFolder;
  // One test object serves all slots, so the desktop is held by pointer to be created and
  // destroyed around each of them.
  std::unique_ptr<FakeDesktop> m_desktop;
};

// Creates the QApplication that widgets need before they can be constructed, then runs the slots.
QTEST_MAIN(AutorunDialogTest)
#include "AutorunDialogTest.moc"
