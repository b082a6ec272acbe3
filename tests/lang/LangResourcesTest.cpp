/*
 * Exercises the choice of the language library from registry values, locale and folder contents,
 * and the text lookup that follows it. The fixture redirects each input to a place of its own,
 * then a test places libraries, writes registry values and runs the load. Results are read back
 * from the returned library, the registry, the log folder and the captured message boxes. The
 * program path, window folder, message handler and language table are process-wide, so TearDown
 * puts them back before the next test.
 */
#include "recovery/app/LangResources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>

#include "platform/MessageBox.h"
#include "platform/ProgramPath.h"
#include "platform/RecorderWindow.h"
#include "platform/Registry.h"
#include "recovery/common/RecoverLog.h"
#include "tests/lang/LangTestSupport.h"

using testsupport::ScopedEnv;
using testsupport::TempFolder;

namespace {

struct ShownMessage {
  std::string text;
  std::string caption;
};

// A program folder, an installation folder, a registry file and a window
// folder of the test's own; libraries are copied where a case needs them.
class LanguageChoice : public ::testing::Test {
 protected:
  // The fields are already built when this runs, so the registry variable and the locale are in
  // place before the platform calls.
  void SetUp() override {
    testsupport::MakeFolder(m_program);
    testsupport::MakeFolder(m_install);
    testsupport::MakeFolder(m_windows);
    // Sets owner-only access explicitly, since the mode a new folder gets depends on the umask.
    chmod(m_windows.c_str(), 0700);
    platform::SetWindowFolder(m_windows);
    testsupport::WriteFile(m_program + "/Rebuild4", "");
    platform::SetModuleFilePathForTesting(m_program + "/Rebuild4");
    platform::SetApplicationTitle("Rebuild4");
    // Detecting a system language writes its library name into entry 12 of the table; without the
    // reset an earlier test's detection would show up here.
    ResetLanguageTableForTesting();
    // Records the message and answers OK at once, so no test waits for a user. The handler
    // captures this fixture and must be removed before the fixture is destroyed.
    platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
      m_shown.push_back({text, caption});
      return platform::kMessageBoxOk;
    });
  }

  void TearDown() override {
    platform::SetMessageBoxHandler(nullptr);
    platform::SetModuleFilePathForTesting("");
    platform::SetWindowFolder("");
    ResetLanguageTableForTesting();
  }

  static void PutLibrary(const std::string& folder, const std::string& built, const std::string& as) {
    testsupport::CopyFile(std::string(RB_TOOL_DIR) + "/" + built, folder + "/" + as);
  }

  // Creates the key if it is absent, so a test for a missing key must not call this. Callers use
  // the result unchecked; it is null if the creation fails.
  static std::unique_ptr<platform::RegistryKey> Key() {
    std::unique_ptr<platform::RegistryKey> key;
    platform::CreateUserKey(platform::kRecorderRegistryKey, key);
    return key;
  }

  // Opens for reading, so looking does not create the key. A missing key, a missing value and a
  // value of another type all give nullopt.
  static std::optional<uint32_t> LanguageInRegistry() {
    std::unique_ptr<platform::RegistryKey> key;
    if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) != platform::kRegOk) return {};
    platform::RegValue value;
    if (key->Query("Language", value) != platform::kRegOk || value.type != platform::RegType::Dword)
      return {};
    return value.dword;
  }

  // Runs the whole choice with a fresh log object; the library's language tag.
  std::string LoadAndReport() {
    CRecoverLog log;
    m_library = LoadLanguageResources(log);
    if (!m_library) return "none";
    std::u16string text;
    // The tag comes from text 64 and not from the file name, so an English library copied under
    // another language's name still reports "enu". Tests that care which file was loaded check
    // FilePath as well.
    m_library->FindString(64, text);
    return text == u"Start" ? "enu" : text == u"開始" ? "jpn" : "other";
  }

  // Also empty when the log folder was never created, which is how tests check that nothing was
  // logged.
  std::string Log() const { return testsupport::ReadAllFiles(m_program + "/logs/recover"); }

  // Declaration order matters: the paths are built from m_root, and m_registry from
  // m_registryFile. Destruction runs backwards, so the library is released and the environment
  // restored before the folder goes.
  TempFolder m_root;
  std::string m_program = m_root / "program";
  std::string m_install = m_root / "install";
  std::string m_windows = m_root / "windows";
  std::string m_registryFile = m_root / "registry.reg";
  ScopedEnv m_registry{"TAV4_REGISTRY_FILE", m_registryFile};
  // LC_ALL outranks LC_MESSAGES, which outranks LANG. Clearing the first two keeps the host's
  // locale out, so a test can choose the language by setting a single variable.
  ScopedEnv m_lcAll{"LC_ALL", std::nullopt};
  ScopedEnv m_lcMessages{"LC_MESSAGES", std::nullopt};
  ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
  std::vector<ShownMessage> m_shown;
  platform::LanguageLibraryHandle m_library;
};

}  // namespace

TEST(LanguageTable, NamesAndCodes) {
  ResetLanguageTableForTesting();
  EXPECT_EQ(GetLanguageDllName(1), "tav4jpn.dll");
  EXPECT_EQ(GetLanguageDllName(10), "tav4dan.dll");
  EXPECT_EQ(GetLanguageDllName(13), "tav4ptb.dll");
  // Code 12 stands for the system language and has no name until detection fills it in; 0 and 14
  // lie just outside the table.
  EXPECT_EQ(GetLanguageDllName(12), "");
  EXPECT_EQ(GetLanguageDllName(0), "");
  EXPECT_EQ(GetLanguageDllName(14), "");
  // 12 doubles as the answer for a name that is not found, so a differently cased name and the
  // Dutch library, which has no entry, both give it.
  EXPECT_EQ(FindLanguageCode("tav4sve.dll"), 11);
  EXPECT_EQ(FindLanguageCode("TAV4SVE.DLL"), 12);  // exact, case-sensitive
  EXPECT_EQ(FindLanguageCode("tav4nld.dll"), 12);
}

TEST(LanguageTable, InstallLibraryPathWithAndWithoutFinalSeparator) {
  EXPECT_EQ(MakeInstallLibraryPath("/opt/rec", "tav4enu.dll"), "/opt/rec/tav4enu.dll");
  EXPECT_EQ(MakeInstallLibraryPath("/opt/rec/", "tav4enu.dll"), "/opt/rec/tav4enu.dll");
  // An empty folder adds no separator; otherwise the result would point at the file system root.
  EXPECT_EQ(MakeInstallLibraryPath("", "tav4enu.dll"), "tav4enu.dll");
  EXPECT_EQ(MakeInstallLibraryPath("/opt/rec", ""), "/opt/rec/");
}

TEST_F(LanguageChoice, LanguageValueChoosesTheLibraryInTheProgramFolder) {
  PutLibrary(m_program, "tav4enu.dll", "tav4enu.dll");
  PutLibrary(m_program, "tav4jpn.dll", "tav4jpn.dll");
  Key()->SetDword("Language", 2);
  LangLoadResult result;
  m_library = LoadLanguageLibrary(result);
  ASSERT_TRUE(m_library);
  EXPECT_EQ(m_library->FilePath(), m_program + "/tav4enu.dll");
  EXPECT_EQ(result.nCode, 2);
  // Code 2 is used as it stands, so no flag is raised and the detected and failed codes keep their
  // 0.
  EXPECT_FALSE(result.bReadError || result.bFallback || result.bFatal);
  EXPECT_EQ(result.nDetectedCode, 0);
  EXPECT_EQ(result.nFailedCode, 0);
}

// Code 12 with a Danish locale is resolved to code 10, and that is written back, so the registry
// then names Danish directly. The file stores it in hexadecimal, 0000000a.
TEST_F(LanguageChoice, SystemLanguageWithDanishLocaleSwitchesToDanish) {
  ScopedEnv danish("LANG", "da_DK.UTF-8");
  PutLibrary(m_program, "tav4enu.dll", "tav4dan.dll");  // stands in for the Danish library
  Key()->SetDword("Language", 12);
  EXPECT_EQ(LoadAndReport(), "enu");
  EXPECT_EQ(m_library->FilePath(), m_program + "/tav4dan.dll");
  EXPECT_EQ(LanguageInRegistry(), 10u);
  EXPECT_NE(testsupport::ReadFile(m_registryFile).find("\"Language\"=dword:0000000a"), std::string::npos);
  EXPECT_NE(Log().find("{1094}Change Regkey Language.[(999)->Language Code = 10]"), std::string::npos);
  // The table itself has changed: entry 12 was empty before the load.
  EXPECT_EQ(GetLanguageDllName(12), "tav4dan.dll");
}

TEST_F(LanguageChoice, SystemLanguageOutsideTheTableKeepsCodeTwelve) {
  // Outranks the fixture's English LANG. Dutch has a library name but no code of its own, so the
  // name is tried while the code stays 12 and nothing counts as detected.
  ScopedEnv dutch("LC_MESSAGES", "nl_NL.UTF-8");
  PutLibrary(m_program, "tav4enu.dll", "tav4nld.dll");
  Key()->SetDword("Language", 12);
  LangLoadResult result;
  m_library = LoadLanguageLibrary(result);
  ASSERT_TRUE(m_library);
  EXPECT_EQ(m_library->FilePath(), m_program + "/tav4nld.dll");
  EXPECT_EQ(result.nCode, 12);
  EXPECT_EQ(result.nDetectedCode, 0);
  EXPECT_EQ(LanguageInRegistry(), 12u);
}

// Code 14 has no library name, so the install path is the bare folder with its separator and the
// log line ends after "load ". The English library placed there must not be picked up. Japanese
// then loads, so code 1 is stored and no message appears.
TEST_F(LanguageChoice, CodeOutsideTheTableTriesOnlyTheInstallFolderThenJapanese) {
  PutLibrary(m_program, "tav4jpn.dll", "tav4jpn.dll");
  PutLibrary(m_install, "tav4enu.dll", "tav4enu.dll");
  Key()->SetDword("Language", 14);
  Key()->SetString("InstallLocation", m_install);
  EXPECT_EQ(LoadAndReport(), "jpn");
  EXPECT_EQ(LanguageInRegistry(), 1u);
  std::string log = Log();
  EXPECT_NE(log.find("{3010}Failed to load \r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("{1095}Dll Load Err! Change Regkey Language.[(14) ->(1)]"), std::string::npos);
  EXPECT_TRUE(m_shown.empty());
}

TEST_F(LanguageChoice, LibraryMissingByNameIsLoadedFromTheInstallFolder) {
  PutLibrary(m_install, "tav4enu.dll", "tav4enu.dll");
  // Both spellings must give the same path, without a doubled separator. The empty log shows that
  // finding the library in the second folder is not treated as an error.
  for (const std::string& location : {m_install, m_install + "/"}) {
    SCOPED_TRACE(location);
    Key()->SetDword("Language", 2);
    Key()->SetString("InstallLocation", location);
    EXPECT_EQ(LoadAndReport(), "enu");
    EXPECT_EQ(m_library->FilePath(), m_install + "/tav4enu.dll");
    EXPECT_EQ(LanguageInRegistry(), 2u);
    EXPECT_EQ(Log(), "");
  }
}

TEST_F(LanguageChoice, ClientModeReadsLanguageClient) {
  PutLibrary(m_program, "tav4enu.dll", "tav4enu.dll");
  PutLibrary(m_program, "tav4jpn.dll", "tav4jpn.dll");
  // The window's class switches the load to client mode; the title plays no part. The endpoint has
  // to stay alive until the load is done.
  auto clientWindow = platform::WindowEndpoint::Create(platform::kClientUiWindowClass, "any title");
  ASSERT_TRUE(clientWindow);
  // The two values differ so that the loaded library shows which one was read: 1 would give
  // Japanese, 2 gives English.
  Key()->SetDword("Language", 1);
  Key()->SetDword("LanguageClient", 2);
  EXPECT_EQ(LoadAndReport(), "enu");
  EXPECT_EQ(LanguageInRegistry(), 1u);  // LanguageClient is never written
}

TEST_F(LanguageChoice, ClientModeWithLanguageClientMissingFallsBackToJapanese) {
  PutLibrary(m_program, "tav4enu.dll", "tav4enu.dll");
  PutLibrary(m_program, "tav4jpn.dll", "tav4jpn.dll");
  auto clientWindow = platform::WindowEndpoint::Create(platform::kClientUiWindowClass, "client");
  ASSERT_TRUE(clientWindow);
  // Language holds a usable 2 and the English library is present, yet neither is used in client
  // mode. The read error makes Japanese the default and overwrites Language with 1.
  Key()->SetDword("Language", 2);
  EXPECT_EQ(LoadAndReport(), "jpn");
  EXPECT_EQ(LanguageInRegistry(), 1u);
  EXPECT_NE(Log().find("{1091}Read err and Create Regkey Language. (default Lang Code)"), std::string::npos);
}

// The chosen library fails in both folders, then Japanese does too. The change to code 1 is logged
// even though that library is missing as well, and the single message names the last file tried.
TEST_F(LanguageChoice, NoLibraryAnywhereIsFatalWithAMessage) {
  Key()->SetDword("Language", 2);
  Key()->SetString("InstallLocation", m_install);
  EXPECT_EQ(LoadAndReport(), "none");
  std::string log = Log();
  EXPECT_NE(log.find("{3010}Failed to load tav4enu.dll"), std::string::npos) << log;
  EXPECT_NE(log.find("{3010}Failed to load tav4jpn.dll"), std::string::npos);
  EXPECT_NE(log.find("{1095}Dll Load Err! Change Regkey Language.[(2) ->(1)]"), std::string::npos);
  ASSERT_EQ(m_shown.size(), 1u);
  EXPECT_EQ(m_shown[0].text, "Failed to load language dll file.Check the language dll file. (tav4jpn.dll)");
  EXPECT_EQ(m_shown[0].caption, "Rebuild4");
}

// No call to Key() here, so the registry key does not exist. The load then stops before trying the
// Japanese library that is present, and it must not create the key itself.
TEST_F(LanguageChoice, MissingKeyEndsQuietly) {
  PutLibrary(m_program, "tav4jpn.dll", "tav4jpn.dll");
  EXPECT_EQ(LoadAndReport(), "none");
  EXPECT_EQ(Log(), "");
  EXPECT_TRUE(m_shown.empty());
  EXPECT_EQ(LanguageInRegistry(), std::nullopt);
}

TEST_F(LanguageChoice, MissingValueWithoutInstallLocationStillReportsTheReadError) {
  // An unrelated value makes the key exist while Language is missing. That is a read error, so 1
  // is stored and logged, unlike the missing key above, which leaves no trace.
  Key()->SetString("Other", "x");
  EXPECT_EQ(LoadAndReport(), "none");
  EXPECT_EQ(LanguageInRegistry(), 1u);
  EXPECT_NE(Log().find("{1091}"), std::string::npos);
  EXPECT_TRUE(m_shown.empty());
}

TEST_F(LanguageChoice, InstallLocationMustBePlainText) {
  PutLibrary(m_install, "tav4enu.dll", "tav4enu.dll");
  Key()->SetDword("Language", 2);
  // A number in InstallLocation is not taken as a folder, so the English library waiting there is
  // not found; the load ends without a message.
  Key()->SetDword("InstallLocation", 7);
  EXPECT_EQ(LoadAndReport(), "none");
  EXPECT_TRUE(m_shown.empty());
}

TEST_F(LanguageChoice, LoadLangStringConvertsAndLimitsTheText) {
  auto japanese = platform::LoadLibraryFromPath(std::string(RB_TOOL_DIR) + "/tav4jpn.dll");
  auto longTexts = platform::LoadLibraryFromPath(RB_LONG_TEXT_LIBRARY);
  ASSERT_TRUE(japanese && longTexts);
  // Only a raw pointer is handed over, so the handles above must outlive the lookups.
  platform::SetResourceLibrary(japanese.get());
  EXPECT_EQ(LoadLangString(61), "完了");
  EXPECT_EQ(LoadLangString(9999), "");
  EXPECT_EQ(LoadLangString(-1), "");

  platform::SetResourceLibrary(longTexts.get());
  // 511 / 3 is 170 with one byte left over; the 171st character would need bytes 511 to 513, so it
  // is dropped whole.
  std::string cut = LoadLangString(1);  // 300 three-byte characters
  EXPECT_EQ(cut.size(), 510u);          // 170 whole characters fit in 511 bytes
  // Converting back proves that no partial character is left at the end.
  EXPECT_EQ(platform::Utf8ToUtf16(cut), std::u16string(170, u'日'));
  EXPECT_EQ(LoadLangString(2).size(), 511u);  // 600 ASCII characters
  platform::SetResourceLibrary(nullptr);
  EXPECT_EQ(LoadLangString(61), "");
}
