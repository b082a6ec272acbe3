/*
 * Holds the dialog's layout and message texts for both languages as compiled-in constants and
 * selects between them by language. Anything but Japanese gets the neutral version.
 */
#include "autorun/AutorunResources.h"

namespace autorun {
namespace {

// The install button's text stays empty here, because both dialogs write kInstallButtonText into
// it once it exists. The right edges line up: 7 + 251 and 6 + 252 both give 258.
constexpr AutorunDialogTemplate kNeutralTemplate = {
    266,
    294,
    "Arial",
    9,
    {-1, 7, 7, 251, 128, ""},
    {{IDC_INSTALL, 6, 147, 252, 27, ""},
     {IDC_IMPORTANT_INFORMATION, 6, 183, 252, 29, "Important Information"},
     {IDC_OPERATING_INSTRUCTIONS, 6, 220, 252, 29, "Operating Instructions"},
     {IDOK, 6, 258, 252, 29, "Exit"}}};

// The picture is 160 units high instead of 128, so the buttons start lower, at 177 instead of 147.
constexpr AutorunDialogTemplate kJapaneseTemplate = {
    267,
    335,
    "MS UI Gothic",
    9,
    {-1, 7, 7, 251, 160, ""},
    {{IDC_INSTALL, 37, 177, 192, 27, ""},
     {IDC_IMPORTANT_INFORMATION, 37, 216, 192, 30, "ご使用の前にを開く"},
     {IDC_OPERATING_INSTRUCTIONS, 37, 254, 192, 30, "操作説明書を開く"},
     {IDOK, 37, 292, 192, 30, "終了"}}};

}  // namespace

// The reference is to a constant that lives as long as the program, so callers may keep it.
const AutorunDialogTemplate& GetAutorunDialogTemplate(AutorunLanguage language) {
  return language == AutorunLanguage::Japanese ? kJapaneseTemplate : kNeutralTemplate;
}

std::string LoadAutorunString(AutorunLanguage language, int id) {
  bool japanese = language == AutorunLanguage::Japanese;
  switch (id) {
    case IDS_FILE_NOT_FOUND:
      return japanese ? "ファイルが見つかりませんでした。\n"
                        "インストールCDが正しく挿入されているか、ご確認ください。"
                      : "The file cannot be found.\n"
                        "Confirm that installation CD-ROM is properly inserted.";
    case IDS_NO_PDF_APPLICATION:
      return japanese ? "PDFに関連付けられたアプリケーションが見つかりませんでした。\n"
                        "Adobe Acrobat Readerをインストールしてください。"
                      : "PDF related applications could not be found.\n"
                        "Install Adobe Acrobat Reader.";
    default: return {};
  }
}

}  // namespace autorun
