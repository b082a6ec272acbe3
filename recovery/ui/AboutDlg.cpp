#include "recovery/ui/AboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/LanguageLibrary.h"
#include "recovery/ui/LangImages.h"

namespace {

constexpr unsigned kIconId = 130;
constexpr unsigned kFirstTextControl = 1;
constexpr unsigned kLastTextControl = 0x0FFF;  // the template's ids are small

QString TemplateText(unsigned control) {
  const platform::LanguageLibrary* library = platform::GetResourceLibrary();
  std::u16string text;
  if (library == nullptr || !library->FindDialogText(kAboutTemplateId, control, text)) return {};
  return QString::fromStdU16String(text);
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(TemplateText(0));
  auto* texts = new QVBoxLayout;
  // The template's static texts in control order, except the OK button (1).
  for (unsigned control = kFirstTextControl + 1; control <= kLastTextControl; ++control) {
    const QString text = TemplateText(control);
    if (!text.isEmpty()) texts->addWidget(new QLabel(text, this));
  }
  auto* icon = new QLabel(this);
  icon->setPixmap(LoadLangIcon(kIconId).pixmap(32, 32));
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addLayout(texts, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  const QString ok = TemplateText(kFirstTextControl);
  if (!ok.isEmpty()) buttons->button(QDialogButtonBox::Ok)->setText(ok);
  // Like every other button of the tool, OK shows its text only.
  buttons->button(QDialogButtonBox::Ok)->setIcon(QIcon());
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}
