/*
 * Builds the launcher's Qt dialog from the shared template and connects its buttons to
 * CautorunActions. The constructor creates the controls first, then fills in texts and icon, then
 * connects the clicks. A click on a target button goes through m_actions to the injected open
 * function, and a failure worth reporting comes back through ShowMessage as a modal box.
 * BuildFromTemplate converts the template's dialog units to pixels with the base units of the font
 * the dialog itself uses.
 */
#include "autorun/CautorunDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "autorun/AutorunArtwork.h"
#include "autorun/DialogUnits.h"
#include "platform/MessageBox.h"

namespace autorun {
namespace {

// The template's font; fonts the system may lack fall back to look-alikes
// that carry the glyphs the template needs.
QFont TemplateFont(const AutorunDialogTemplate& dialogTemplate) {
  QFont font;
  QStringList families{QString::fromUtf8(dialogTemplate.fontFamily)};
  // The Japanese template needs fallbacks with Japanese glyphs, so the list is chosen by the
  // font's name; Qt tries the families in order.
  if (families.front() == QStringLiteral("MS UI Gothic"))
    families << QStringLiteral("IPAPGothic") << QStringLiteral("IPAGothic");
  else families << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans");
  font.setFamilies(families);
  font.setPointSize(dialogTemplate.nFontPointSize);
  return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics metrics(font);
  int alphabetWidth =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return BaseUnitsFromFont(alphabetWidth, metrics.height());
}

QRect ToQRect(const PixelRect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }

}  // namespace

// The lambda given to m_actions captures this; it runs only after a click, when the dialog is
// complete.
CautorunDlg::CautorunDlg(AutorunLanguage language, ShellOpenFunction open, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_hIcon(DrawMainIcon()),
      m_actions(language, std::move(open), [this](const std::string& text) { ShowMessage(text); }) {
  setObjectName(QStringLiteral("autorunDialog"));
  // Has to come first: Button returns null until the controls exist, and the calls below use its
  // result unchecked.
  BuildFromTemplate(GetAutorunDialogTemplate(language));

  setWindowTitle(QString::fromUtf8(kAutorunTitle));
  Button(IDC_INSTALL)->setText(QString::fromUtf8(kInstallButtonText));
  setWindowIcon(m_hIcon);

  connect(Button(IDC_INSTALL), &QPushButton::clicked, this, [this] { m_actions.OnInstall(); });
  connect(Button(IDC_OPERATING_INSTRUCTIONS), &QPushButton::clicked, this,
          [this] { m_actions.OnOperatingInstructions(); });
  connect(Button(IDC_IMPORTANT_INFORMATION), &QPushButton::clicked, this,
          [this] { m_actions.OnImportantInformation(); });
  connect(Button(IDOK), &QPushButton::clicked, this, &QDialog::accept);
}

// Returns null for an id that the template's buttons do not contain, including the picture's -1.
QPushButton* CautorunDlg::Button(int id) const {
  auto found = m_buttons.find(id);
  return found == m_buttons.end() ? nullptr : found->second;
}

void CautorunDlg::BuildFromTemplate(const AutorunDialogTemplate& dialogTemplate) {
  QFont font = TemplateFont(dialogTemplate);
  setFont(font);
  // Measured from the font just set, so that a wider substitute font enlarges the controls along
  // with the text.
  DialogBaseUnits units = BaseUnitsOf(font);

  PixelRect client = MapDialogRect(0, 0, dialogTemplate.cx, dialogTemplate.cy, units);
  setFixedSize(client.width, client.height);

  const DialogItemTemplate& picture = dialogTemplate.picture;
  QRect pictureRect = ToQRect(MapDialogRect(picture.x, picture.y, picture.cx, picture.cy, units));
  m_pPicture = new QLabel(this);
  m_pPicture->setObjectName(QStringLiteral("picture%1").arg(IDB_TOP_PICTURE));
  m_pPicture->setGeometry(pictureRect);
  // Painted at the control's final pixel size, so the label shows it unscaled.
  m_pPicture->setPixmap(DrawTopPicture(pictureRect.size()));

  // Created in template order, which is also the tab order.
  for (const DialogItemTemplate& item : dialogTemplate.buttons) {
    auto* button = new QPushButton(QString::fromUtf8(item.text), this);
    button->setObjectName(QStringLiteral("button%1").arg(item.nId));
    button->setGeometry(ToQRect(MapDialogRect(item.x, item.y, item.cx, item.cy, units)));
    button->setFocusPolicy(Qt::StrongFocus);
    // The pointer is for lookup only; the dialog, as Qt parent, deletes the button.
    m_buttons[item.nId] = button;
  }
}

void CautorunDlg::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromStdString(platform::GetApplicationTitle()),
                  QString::fromStdString(text), QMessageBox::Ok, this);
  // Like the dialog's own buttons, OK shows its text only.
  box.button(QMessageBox::Ok)->setIcon(QIcon());
  box.exec();
}

}  // namespace autorun
