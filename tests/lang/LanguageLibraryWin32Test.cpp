// The Windows language libraries (resource-only DLLs) read through the Win32
// language library: the texts every program asks for, the images, the dialog
// templates, the version resource, and damaged or foreign files.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/LanguageLibrary.h"
#include "platform/ProgramPath.h"
#include "recovery/app/FileVersion.h"
#include "tests/support/TempFolder.h"

using namespace platform;

namespace {

// A folder of the build as Wine's drive Z: names it.
std::string BuildPath(const std::string& unixPath) {
  std::string path = "Z:" + unixPath;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string ToolLibrary(const std::string& name) { return BuildPath(RB_TOOL_DIR) + "\\" + name; }

uint32_t Pixel(const LangImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

size_t Count(const std::u16string& text, const std::u16string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

// Every string id the recovery tool and the shutdown helper use, in every
// library, with the placeholders their callers fill in.
TEST(LanguageLibraryWin32, EveryLibraryHoldsEveryTextItsProgramUses) {
  const std::vector<uint32_t> kRecoveryIds = {52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 63, 64, 65,
                                              66, 67, 68, 70, 71, 72, 73, 74, 75, 77, 80, 728};
  const std::vector<uint32_t> kShutdownIds = {104, 105, 106};
  const struct {
    const char* name;
    const std::vector<uint32_t>& ids;
  } kLibraries[] = {{"tav4jpn.dll", kRecoveryIds},
                    {"tav4enu.dll", kRecoveryIds},
                    {"CoreStop4jpn.dll", kShutdownIds},
                    {"CoreStop4enu.dll", kShutdownIds}};
  for (const auto& entry : kLibraries) {
    SCOPED_TRACE(entry.name);
    auto library = LoadLibraryFromPath(ToolLibrary(entry.name));
    ASSERT_TRUE(library);
    for (uint32_t id : entry.ids) {
      std::u16string text;
      EXPECT_TRUE(library->FindString(id, text)) << id;
      EXPECT_FALSE(text.empty()) << id;
    }
  }
  for (const char* name : {"tav4jpn.dll", "tav4enu.dll"}) {
    SCOPED_TRACE(name);
    auto library = LoadLibraryFromPath(ToolLibrary(name));
    ASSERT_TRUE(library);
    std::u16string text;
    library->FindString(58, text);
    EXPECT_EQ(Count(text, u"%s"), 1u);
    library->FindString(67, text);
    EXPECT_EQ(Count(text, u"%d"), 1u);
    library->FindString(75, text);
    for (const char16_t* insert : {u"%1", u"%2", u"%3"}) EXPECT_EQ(Count(text, insert), 1u);
    EXPECT_EQ(Count(text, u"\n"), 1u);  // the line break survives the resource compiler
    library->FindString(71, text);
    EXPECT_EQ(text.substr(0, 2), u" (");  // the leading space too
  }
}

TEST(LanguageLibraryWin32, TextsAreUtf16InTheirLanguage) {
  auto japanese = LoadLibraryFromPath(ToolLibrary("tav4jpn.dll"));
  auto english = LoadLibraryFromPath(ToolLibrary("tav4enu.dll"));
  ASSERT_TRUE(japanese && english);
  std::u16string text;
  ASSERT_TRUE(japanese->FindString(61, text));
  EXPECT_EQ(Utf16ToUtf8(text), "完了");
  ASSERT_TRUE(english->FindString(61, text));
  EXPECT_EQ(Utf16ToUtf8(text), "Completed");
  EXPECT_FALSE(english->FindString(62, text));  // a gap in the block
  EXPECT_FALSE(english->FindString(9999, text));
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(english->FindString(0x10000, text));
}

TEST(LanguageLibraryWin32, DialogTextsComeFromTheTemplates) {
  auto library = LoadLibraryFromPath(ToolLibrary("tav4jpn.dll"));
  ASSERT_TRUE(library);
  std::u16string text;
  ASSERT_TRUE(library->FindDialogText(102, 0, text));
  EXPECT_EQ(Utf16ToUtf8(text), "インデックス復旧ツール");
  ASSERT_TRUE(library->FindDialogText(102, 1002, text));
  EXPECT_EQ(Utf16ToUtf8(text), "開始");
  ASSERT_TRUE(library->FindDialogText(102, 1248, text));
  EXPECT_EQ(Utf16ToUtf8(text), "参照...");
  ASSERT_TRUE(library->FindDialogText(269, 1, text));
  EXPECT_EQ(text, u"OK");
  EXPECT_FALSE(library->FindDialogText(102, 1000, text));  // the list has no text
  EXPECT_FALSE(library->FindDialogText(102, 4242, text));
  EXPECT_FALSE(library->FindDialogText(103, 0, text));
}

// Bitmap 129: image 0 unused, 1 unchecked, 2 checked, 16 pixels each, on
// magenta; icon 130 with a transparent corner.
TEST(LanguageLibraryWin32, ImagesAreDecodedFromTheResources) {
  auto library = LoadLibraryFromPath(ToolLibrary("tav4enu.dll"));
  ASSERT_TRUE(library);
  LangImage strip;
  ASSERT_TRUE(library->FindBitmap(129, strip));
  ASSERT_EQ(strip.width, 48);
  ASSERT_EQ(strip.height, 16);
  const uint32_t kMagenta = 0xFF00FFFF;
  EXPECT_EQ(Pixel(strip, 8, 8), kMagenta);
  EXPECT_EQ(Pixel(strip, 16 + 2, 2), 0x707070FFu);  // the frame's top left corner
  EXPECT_EQ(Pixel(strip, 16 + 3, 3), 0xFFFFFFFFu);
  int differing = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) differing += Pixel(strip, 16 + x, y) != Pixel(strip, 32 + x, y);
  EXPECT_GT(differing, 4);  // the tick

  LangImage icon;
  ASSERT_TRUE(library->FindIcon(130, icon));
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  EXPECT_EQ(Pixel(icon, 0, 0) & 0xFF, 0u);        // clear corner
  EXPECT_EQ(Pixel(icon, 15, 15), 0x265CA8FFu);    // the drum's side
  EXPECT_FALSE(library->FindBitmap(130, strip));  // 130 is an icon
  EXPECT_FALSE(library->FindIcon(129, icon));
}

// The version resource, read back from the file as the dialog's log line does.
TEST(LanguageLibraryWin32, VersionTextIsReadFromTheFile) {
  for (const char* name : {"tav4jpn.dll", "tav4enu.dll", "CoreStop4jpn.dll", "CoreStop4enu.dll"}) {
    EXPECT_EQ(GetFileVersionText(ToolLibrary(name)), RB_FILE_VERSION) << name;
  }
}

TEST(LanguageLibraryWin32, ByNameLooksInTheProgramFolderFirst) {
  SetModuleFilePathForTesting(ToolLibrary("Rebuild4.exe"));
  auto library = LoadLibraryByName("tav4enu.dll");
  ASSERT_TRUE(library);
  EXPECT_EQ(library->FilePath(), ToolLibrary("tav4enu.dll"));
  EXPECT_FALSE(LoadLibraryByName("..\\bin\\tav4enu.dll"));  // a path is not a name
  testsupport::TempFolder elsewhere;
  SetModuleFilePathForTesting(elsewhere / "Rebuild4.exe");
  EXPECT_FALSE(LoadLibraryByName("tav4enu.dll"));
  SetModuleFilePathForTesting("");
}

// A file that is no language library, or one cut short, does not load; a
// program file without a string table is not taken for one.
TEST(LanguageLibraryWin32, FilesThatAreNotLanguageLibrariesDoNotLoad) {
  testsupport::TempFolder folder;
  testsupport::WriteFile(folder / "text.dll", "not a library");
  std::string image = testsupport::ReadFile(ToolLibrary("tav4enu.dll"));
  ASSERT_GT(image.size(), 1024u);
  testsupport::WriteFile(folder / "cut.dll", image.substr(0, 600));
  EXPECT_FALSE(LoadLibraryFromPath(folder / "text.dll"));
  EXPECT_FALSE(LoadLibraryFromPath(folder / "cut.dll"));
  EXPECT_FALSE(LoadLibraryFromPath(folder / "missing.dll"));
  EXPECT_FALSE(LoadLibraryFromPath(""));
  EXPECT_FALSE(LoadLibraryByName("kernel32.dll"));
}

// Damaged resources are refused, never read past their end.
TEST(LanguageLibraryWin32, DamagedResourcesGiveNothing) {
  auto library = LoadLibraryFromPath(BuildPath(RB_BROKEN_LIBRARY));
  ASSERT_TRUE(library);
  std::u16string text;
  EXPECT_FALSE(library->FindString(0, text));
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(library->FindString(16, text));
  EXPECT_EQ(text, u"Hi");
  EXPECT_FALSE(library->FindString(17, text));
  LangImage image;
  EXPECT_FALSE(library->FindBitmap(129, image));
  EXPECT_TRUE(image.rgba.empty());
  EXPECT_FALSE(library->FindBitmap(131, image));
  EXPECT_FALSE(library->FindIcon(130, image));
  EXPECT_FALSE(library->FindDialogText(102, 1002, text));
  EXPECT_FALSE(library->FindDialogText(269, 0, text));
}

TEST(LanguageLibraryWin32, ResourceLibraryIsClearedWhenItIsFreed) {
  auto library = LoadLibraryFromPath(ToolLibrary("tav4enu.dll"));
  ASSERT_TRUE(library);
  SetResourceLibrary(library.get());
  EXPECT_EQ(Utf16ToUtf8(LoadResourceString(64)), "Start");
  library.reset();
  EXPECT_EQ(GetResourceLibrary(), nullptr);
}
