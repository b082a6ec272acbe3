/*
 * Carries traffic both ways between Qt and CRecoverDlgLogic: button, camera box and timer signals
 * go in, and the view overrides turn the logic's requests into widget changes. The constructor
 * builds the controls, then the logic, and runs OnInitDialog last because that call already writes
 * to the widgets. Controls and timers are addressed by number through Control and Timer, which
 * yield null for an unknown id. EndMessageLoop sets m_bEnding, after which closeEvent and reject
 * let the dialog go without asking the logic.
 */
#include "recovery/ui/RecoverDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "recovery/ui/AboutDlg.h"
#include "recovery/ui/CheckListCtrl.h"
#include "recovery/ui/LangImages.h"
#include "recovery/ui/RecoverProcessRun.h"

namespace {

constexpr unsigned kIconId = 130;
constexpr int kDateColumnWidth = 100;
constexpr int kProgressColumnWidth = 200;
constexpr int kStatusColumnWidth = 267;
constexpr int kVisibleRows = 12;

CRecoverDlg::FolderBrowser& TestBrowser() {
  static CRecoverDlg::FolderBrowser browser;
  return browser;
}

// Control 0 stands for the dialog's own caption, as the window title and the About entry use it. A
// missing library or text gives an empty string.
QString TemplateText(unsigned control, unsigned dialog = kRecoverDlgTemplateId) {
  const platform::LanguageLibrary* library = platform::GetResourceLibrary();
  std::u16string text;
  if (library == nullptr || !library->FindDialogText(dialog, control, text)) return {};
  return QString::fromStdU16String(text);
}

QString Text(const RecoverDlgServices& services, int id) {
  return services.text ? QString::fromStdString(services.text(id)) : QString();
}

}  // namespace

void CRecoverDlg::SetFolderBrowserForTesting(FolderBrowser browser) { TestBrowser() = std::move(browser); }

CRecoverDlg::CRecoverDlg(RecoverDlgServices services, QWidget* parent)
    : QDialog(parent), m_text(services.text), m_recover(std::make_unique<CRecoverProcessRun>(services.text)) {
  setWindowIcon(LoadLangIcon(kIconId));
  setWindowTitle(TemplateText(0));
  BuildControls();
  // The order is fixed by the logic, which writes dates to column 0, progress to column 1 and
  // status to column 2.
  m_listDays->SetColumns({{Text(services, kStrColumnDate), kDateColumnWidth, Qt::AlignRight},
                          {Text(services, kStrColumnProgress), kProgressColumnWidth, Qt::AlignLeft},
                          {Text(services, kStrColumnStatus), kStatusColumnWidth, Qt::AlignLeft}});
  m_listDays->InitHeaderCheckBox();

  // Precise: a coarse timer may fire up to 5 % early, and the waits of three
  // and five seconds before an unattended exit are promised to the user.
  for (QTimer* timer : {&m_timerProgress, &m_timerAutoExit}) {
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
  }
  connect(&m_timerProgress, &QTimer::timeout, this, [this] { m_logic->OnTimer(kTimerProgress); });
  connect(&m_timerAutoExit, &QTimer::timeout, this, [this] { m_logic->OnTimer(kTimerAutoExit); });

  // services is moved from here, so the column titles and m_text had to be taken from it earlier.
  m_logic = std::make_unique<CRecoverDlgLogic>(*this, m_listDays->Model(), *m_recover, std::move(services));
  connect(m_btnStart, &QPushButton::clicked, this, [this] { m_logic->OnStart(); });
  connect(m_btnBrowse, &QPushButton::clicked, this, [this] { m_logic->OnBrowse(); });
  // activated reports a choice by the user and not a setCurrentIndex call, so SelectCameraEntry
  // does not come back as a camera change that would reload the list.
  connect(m_comboCamera, &QComboBox::activated, this, [this] { m_logic->OnCameraChanged(); });
  m_logic->OnInitDialog();
}

// The body runs while the members are still alive, so OnDestroy can wait for the worker before the
// run object is freed.
CRecoverDlg::~CRecoverDlg() {
  m_timerProgress.stop();
  m_timerAutoExit.stop();
  m_logic->OnDestroy();
}

void CRecoverDlg::BuildControls() {
  m_staticFolder = new QLabel(this);
  m_staticFolder->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_staticFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_staticFolder->setMinimumWidth(200);
  // The label ignores the width of its text, so a long path does not widen the dialog.
  m_staticFolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_btnBrowse = new QPushButton(TemplateText(kIdBrowse), this);
  m_comboCamera = new QComboBox(this);
  m_comboCamera->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  m_comboCamera->setMinimumContentsLength(24);
  m_listDays = new CCheckListCtrl(this);
  m_chkDeleteUnregistered = new QCheckBox(TemplateText(kIdDeleteUnregistered), this);
  m_chkAutoExit = new QCheckBox(TemplateText(kIdAutoExit), this);
  m_btnStart = new QPushButton(this);
  for (QPushButton* button : {m_btnBrowse, m_btnStart}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  m_btnStart->setMinimumWidth(120);

  // The three columns need 100 + 200 + 267 = 567 pixels. With a frame of 1 and a scroll bar of 16
  // the minimum is 567 + 2 + 16 + 2 = 587, so the vertical scroll bar takes no room from the
  // columns.
  const int listWidth = kDateColumnWidth + kProgressColumnWidth + kStatusColumnWidth +
                        2 * m_listDays->frameWidth() +
                        m_listDays->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
  m_listDays->setMinimumWidth(listWidth);
  m_listDays->setMinimumHeight(m_listDays->horizontalHeader()->sizeHint().height() +
                               kVisibleRows * m_listDays->verticalHeader()->defaultSectionSize() +
                               2 * m_listDays->frameWidth());

  auto* top = new QGridLayout;
  top->addWidget(m_staticFolder, 0, 0);
  top->addWidget(m_btnBrowse, 0, 1);
  top->addWidget(m_comboCamera, 1, 0, 1, 2, Qt::AlignLeft);
  top->setColumnStretch(0, 1);

  auto* options = new QVBoxLayout;
  options->addWidget(m_chkDeleteUnregistered);
  options->addWidget(m_chkAutoExit);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(options, 1);
  bottom->addWidget(m_btnStart, 0, Qt::AlignBottom);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(m_listDays, 1);
  layout->addLayout(bottom);
}

QWidget* CRecoverDlg::Control(int id) const {
  switch (id) {
    case kIdDayList: return m_listDays;
    case kIdStart: return m_btnStart;
    case kIdFolderText: return m_staticFolder;
    case kIdDeleteUnregistered: return m_chkDeleteUnregistered;
    case kIdAutoExit: return m_chkAutoExit;
    case kIdBrowse: return m_btnBrowse;
    case kIdCamera: return m_comboCamera;
    default: return nullptr;
  }
}

QTimer* CRecoverDlg::Timer(int id) {
  if (id == kTimerProgress) return &m_timerProgress;
  if (id == kTimerAutoExit) return &m_timerAutoExit;
  return nullptr;
}

void CRecoverDlg::OnSysCommand(int id) {
  if ((id & 0xFFF0) == kIdmAboutBox) {
    CAboutDlg about(this);
    about.exec();
  }
}

void CRecoverDlg::AddCameraEntry(const std::string& text, int value) {
  m_comboCamera->addItem(QString::fromStdString(text), value);
}

void CRecoverDlg::SelectCameraEntry(int index) { m_comboCamera->setCurrentIndex(index); }

// Without a current entry the item data is an invalid QVariant and toInt gives 0, the value of the
// default folder entry.
int CRecoverDlg::SelectedCameraValue() const { return m_comboCamera->currentData().toInt(); }

void CRecoverDlg::ShowFolder(const std::string& folder) {
  m_staticFolder->setText(QString::fromStdString(folder));
}

void CRecoverDlg::SetStartCaption(const std::string& caption) {
  m_btnStart->setText(QString::fromStdString(caption));
}

void CRecoverDlg::EnableControl(int id, bool enable) {
  if (QWidget* control = Control(id)) control->setEnabled(enable);
}

// Disabling the direct children also disables what lies inside them. m_bCloseRemoved backs up the
// window flag, since a close event can still arrive without the close box.
void CRecoverDlg::LockDownForAutoMode() {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->setEnabled(false);
  m_bCloseRemoved = true;
  setWindowFlag(Qt::WindowCloseButtonHint, false);
}

bool CRecoverDlg::IsControlChecked(int id) const {
  const auto* box = qobject_cast<const QCheckBox*>(Control(id));
  return box != nullptr && box->isChecked();
}

void CRecoverDlg::SetControlChecked(int id, bool checked) {
  if (auto* box = qobject_cast<QCheckBox*>(Control(id))) box->setChecked(checked);
}

void CRecoverDlg::StartTimer(int id, int milliseconds) {
  if (QTimer* timer = Timer(id)) timer->start(milliseconds);
}

void CRecoverDlg::StopTimer(int id) {
  if (QTimer* timer = Timer(id)) timer->stop();
}

// Queued, so OnStart runs from the event loop after the calling handler has finished its own state
// changes. With this as the context object, the call is dropped if the dialog is destroyed first.
void CRecoverDlg::PostStartCommand() {
  QMetaObject::invokeMethod(
      this, [this] { m_logic->OnStart(); }, Qt::QueuedConnection);
}

// Even a delay of 0 goes through the event loop, so the caller returns before the dialog ends.
// m_bEnding is set before done so that a close on the way out passes, also in automode.
void CRecoverDlg::EndMessageLoop(int delayMs) {
  QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this] {
    m_bEnding = true;
    done(0);
  });
}

void CRecoverDlg::FocusDayList() { m_listDays->setFocus(); }

void CRecoverDlg::EnsureRowVisible(int row) { m_listDays->EnsureRowVisible(row); }

void CRecoverDlg::ShowMessage(const std::string& text) {
  platform::ShowMessageBox(text, platform::GetApplicationTitle());
}

// path is both the starting folder and the result. Qt's chooser returns an empty string on cancel,
// and path then keeps its old value.
bool CRecoverDlg::BrowseFolder(std::string& path) {
  const QString browseTitle = m_text ? QString::fromStdString(m_text(kStrBrowseTitle)) : QString();
  if (TestBrowser()) return TestBrowser()(this, browseTitle, path);
  const QString chosen = QFileDialog::getExistingDirectory(this, browseTitle, QString::fromStdString(path),
                                                           QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return false;
  path = chosen.toStdString();
  return true;
}

void CRecoverDlg::accept() {}

// During a run OnClose requests the cancel and returns false, so the dialog stays open until it is
// closed again after the run has ended.
void CRecoverDlg::reject() {
  if (m_bEnding || m_logic->OnClose()) QDialog::reject();
}

void CRecoverDlg::closeEvent(QCloseEvent* event) {
  if (m_bEnding) {
    event->accept();
    return;
  }
  // In automode the close command is gone; otherwise a close during a run only cancels it.
  if (m_bCloseRemoved || !m_logic->OnClose()) {
    event->ignore();
    return;
  }
  // The base handler closes a visible dialog through reject, which asks OnClose a second time;
  // with no run going that just returns true.
  QDialog::closeEvent(event);
}

void CRecoverDlg::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const QString about = TemplateText(0, kAboutTemplateId);
  menu.addAction(about.isEmpty() ? QStringLiteral("About") : about, this,
                 [this] { OnSysCommand(kIdmAboutBox); });
  menu.exec(event->globalPos());
}
