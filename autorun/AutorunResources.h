#pragma once
// The launcher's own resources: dialog 102 in its two languages and the
// string table. The launcher carries its texts itself; it loads no library.
#include <string>

namespace autorun {

enum class AutorunLanguage { Neutral, Japanese };

// Resource and control ids.
inline constexpr int IDD_AUTORUN_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;  // icon
inline constexpr int IDB_TOP_PICTURE = 130;
inline constexpr int IDS_FILE_NOT_FOUND = 137;
inline constexpr int IDS_NO_PDF_APPLICATION = 138;
inline constexpr int IDOK = 1;
inline constexpr int IDC_INSTALL = 1000;
inline constexpr int IDC_OPERATING_INSTRUCTIONS = 1001;
inline constexpr int IDC_IMPORTANT_INFORMATION = 1002;

inline constexpr const char* kAutorunTitle = "LM-WTQ62";
// Button 1000 reads the same in every language.
inline constexpr const char* kInstallButtonText = "Tavisto Ver. 4のインストール";

// One control of the template, in dialog units.
struct DialogItemTemplate {
  int nId;  // -1 for the picture, which has no id
  int x;
  int y;
  int cx;
  int cy;
  const char* text;  // empty when the text is set at run time
};

struct AutorunDialogTemplate {
  int cx;  // client area, dialog units
  int cy;
  const char* fontFamily;
  int nFontPointSize;
  DialogItemTemplate picture;
  DialogItemTemplate buttons[4];  // in tab order: 1000, 1002, 1001, 1
};

const AutorunDialogTemplate& GetAutorunDialogTemplate(AutorunLanguage language);

// String `id` of the string table in `language`; empty for an unknown id.
std::string LoadAutorunString(AutorunLanguage language, int id);

// Japanese when the user's language is Japanese, as the platform picks a
// resource; the neutral language otherwise.
AutorunLanguage PickAutorunLanguage();

}  // namespace autorun
