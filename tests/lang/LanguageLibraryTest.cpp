/*
 * Loads the built language libraries through the platform layer and checks the texts, dialog texts
 * and images they hold, then how loading fails, where libraries are searched and how text is
 * converted. A failed load shows as an empty handle and a failed lookup as false. The program path
 * and the current resource library are process-wide, so the tests that set them also leave them
 * cleared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/LanguageLibrary.h"
#include "platform/ProgramPath.h"
#include "tests/lang/LangTestSupport.h"

using namespace platform;

namespace {

std::string ToolLibrary(const std::string& name) { return std::string(RB_TOOL_DIR) + "/" + name; }

// Pixel (x, y) of an image as 0xRRGGBBAA.
uint32_t Pixel(const LangImage& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  // Each byte is widened before the shift; as a plain int, a red value of 128 or more shifted by
  // 24 would reach the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

size_t Count(const std::u16string& text, const std::u16string& part) {
  size_t count = 0;
  // Moves on by one character only, so overlapping matches count too.
  for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

// Every text the recovery tool asks for, in every language, with the
// placeholders its callers fill in.
TEST(LanguageLibrary, RecoveryLibrariesHoldEveryTextTheToolUses) {
  const uint32_t kIds[] = {52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 63, 64, 65,
                           66, 67, 68, 70, 71, 72, 73, 74, 75, 77, 80, 728};
  for (const char* name : {"tav4jpn.dll", "tav4enu.dll"}) {
    SCOPED_TRACE(name);
    auto library = LoadLibraryFromPath(ToolLibrary(name));
    ASSERT_TRUE(library);
    for (uint32_t id : kIds) {
      std::u16string text;
      EXPECT_TRUE(library->FindString(id, text)) << id;
      EXPECT_FALSE(text.empty()) << id;
    }
    std::u16string text;
    library->FindString(58, text);
    // One "%" in total and one "%s" together prove that the text has exactly this placeholder and
    // no stray percent sign, which a printf-style call would misread. Texts 70 and 67 are checked
    // the same way.
    EXPECT_EQ(Count(text, u"%"), 1u);
    EXPECT_EQ(Count(text, u"%s"), 1u);
    library->FindString(70, text);
    EXPECT_EQ(Count(text, u"%"), 1u);
    EXPECT_EQ(Count(text, u"%s"), 1u);
    library->FindString(67, text);
    EXPECT_EQ(Count(text, u"%"), 1u);
    EXPECT_EQ(Count(text, u"%d"), 1u);
    library->FindString(75, text);
    // Numbered inserts may stand in any order, so a translation can rearrange them; each must
    // still occur once.
    for (const char16_t* insert : {u"%1", u"%2", u"%3"}) EXPECT_EQ(Count(text, insert), 1u);
  }
}

TEST(LanguageLibrary, JapaneseAndEnglishTextsDiffer) {
  auto japanese = LoadLibraryFromPath(ToolLibrary("tav4jpn.dll"));
  auto english = LoadLibraryFromPath(ToolLibrary("tav4enu.dll"));
  ASSERT_TRUE(japanese && english);
  std::u16string jpn, enu;
  ASSERT_TRUE(japanese->FindString(61, jpn));
  ASSERT_TRUE(english->FindString(61, enu));
  EXPECT_EQ(Utf16ToUtf8(jpn), "完了");
  EXPECT_EQ(Utf16ToUtf8(enu), "Completed");
}

TEST(LanguageLibrary, ShutdownHelperLibrariesHoldTheirThreeTexts) {
  for (const char* name : {"CoreStop4jpn.dll", "CoreStop4enu.dll"}) {
    SCOPED_TRACE(name);
    auto library = LoadLibraryFromPath(ToolLibrary(name));
    ASSERT_TRUE(library);
    std::u16string text;
    for (uint32_t id : {104u, 105u, 106u}) EXPECT_TRUE(library->FindString(id, text)) << id;
    // Text 52 and bitmap 129 belong to the recovery libraries, so finding them here would mean
    // that the resources were mixed up.
    EXPECT_FALSE(library->FindString(52, text));
    LangImage image;
    EXPECT_FALSE(library->FindBitmap(129, image));
  }
}

TEST(LanguageLibrary, MissingIdsGiveNothing) {
  auto library = LoadLibraryFromPath(ToolLibrary("tav4enu.dll"));
  ASSERT_TRUE(library);
  // Starts non-empty to show that a failed lookup clears the output and does not leave the old
  // text in it.
  std::u16string text = u"stale";
  EXPECT_FALSE(library->FindString(9999, text));
  EXPECT_TRUE(text.empty());
  LangImage image;
  EXPECT_FALSE(library->FindBitmap(130, image));  // 130 is an icon, not a bitmap
  EXPECT_FALSE(library->FindIcon(129, image));
  // Dialog 102 exists, as the next lookup shows, so this fails on the control id alone.
  EXPECT_FALSE(library->FindDialogText(102, 4242, text));
  EXPECT_TRUE(library->FindDialogText(102, 1007, text));
  EXPECT_FALSE(text.empty());
}

// Bitmap 129: image 0 unused, 1 unchecked, 2 checked, 16 pixels each, on
// magenta (the transparent colour of the image list).
TEST(LanguageLibrary, CheckBoxBitmapHasUncheckedAndCheckedImages) {
  auto library = LoadLibraryFromPath(ToolLibrary("tav4jpn.dll"));
  ASSERT_TRUE(library);
  LangImage strip;
  ASSERT_TRUE(library->FindBitmap(129, strip));
  ASSERT_EQ(strip.width, 48);
  ASSERT_EQ(strip.height, 16);
  ASSERT_EQ(strip.rgba.size(), 48u * 16u * 4u);
  // Opaque magenta in the 0xRRGGBBAA order of Pixel().
  const uint32_t kMagenta = 0xFF00FFFF;
  EXPECT_EQ(Pixel(strip, 0, 0), kMagenta);
  EXPECT_EQ(Pixel(strip, 8, 8), kMagenta);  // image 0 is empty
  EXPECT_EQ(Pixel(strip, 16, 0), kMagenta);
  // Column 24, row 8: the middle of the second 16-pixel image.
  EXPECT_NE(Pixel(strip, 16 + 8, 8), kMagenta);  // a box in image 1
  int differing = 0;
  // Compares images 1 and 2 pixel by pixel; each comparison adds 0 or 1 to the count.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) differing += Pixel(strip, 16 + x, y) != Pixel(strip, 32 + x, y);
  // A lower bound only, so the tick can be redrawn without changing this test.
  EXPECT_GT(differing, 4);  // the tick

  LangImage icon;
  ASSERT_TRUE(library->FindIcon(130, icon));
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
}

TEST(LanguageLibrary, FilesThatAreNotLanguageLibrariesDoNotLoad) {
  testsupport::TempFolder folder;
  testsupport::WriteFile(folder / "text.dll", "not a library");
  testsupport::CopyFile(ToolLibrary("tav4enu.dll"), folder / "cut.dll");
  // 200 bytes keep the whole 64-byte ELF header but cut off what it refers to, so the file looks
  // right at its start and must still be refused.
  std::filesystem::resize_file(folder / "cut.dll", 200);
  EXPECT_FALSE(LoadLibraryFromPath(folder / "text.dll"));
  EXPECT_FALSE(LoadLibraryFromPath(folder / "cut.dll"));
  EXPECT_FALSE(LoadLibraryFromPath(folder / "missing.dll"));
  EXPECT_FALSE(LoadLibraryFromPath(""));
  // A real shared object found by the normal search, without our entry point.
  EXPECT_FALSE(LoadLibraryByName("libsqlite3.so.0"));
}

TEST(LanguageLibrary, ByNameLooksInTheProgramFolderFirst) {
  testsupport::TempFolder elsewhere;
  // Only the folder part matters to the search; the library is expected next to this path.
  SetModuleFilePathForTesting(std::string(RB_TOOL_DIR) + "/Rebuild4");
  auto library = LoadLibraryByName("tav4enu.dll");
  ASSERT_TRUE(library);
  EXPECT_EQ(library->FilePath(), ToolLibrary("tav4enu.dll"));

  // Outside the program's folder and the library path it is not found.
  SetModuleFilePathForTesting(elsewhere / "Rebuild4");
  // The first handle is still open here, so the lookup must not be answered with a library that is
  // already loaded.
  EXPECT_FALSE(LoadLibraryByName("tav4enu.dll"));
  SetModuleFilePathForTesting("");
}

// The resource library is a plain pointer and does not keep the library alive. Freeing the handle
// has to clear it, or the next text lookup would go through a dangling pointer.
TEST(LanguageLibrary, ResourceLibraryIsClearedWhenItIsFreed) {
  auto library = LoadLibraryFromPath(ToolLibrary("tav4enu.dll"));
  ASSERT_TRUE(library);
  SetResourceLibrary(library.get());
  EXPECT_EQ(Utf16ToUtf8(LoadResourceString(64)), "Start");
  library.reset();
  EXPECT_EQ(GetResourceLibrary(), nullptr);
  EXPECT_TRUE(LoadResourceString(64).empty());
}

TEST(TextConversion, Utf16AndUtf8) {
  // Covers UTF-8 lengths of one to four bytes; the last character also needs a surrogate pair in
  // UTF-16.
  EXPECT_EQ(Utf16ToUtf8(u"A\u00e9\u65e5\U0001F600"), "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"), u"A\u00e9\u65e5\U0001F600");
  // Broken input becomes the replacement character, never lost bytes or a crash.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800}) + u"x"), "\xEF\xBF\xBDx");
  // A three-byte character cut after two bytes: each leftover byte gives its own replacement
  // character.
  EXPECT_EQ(Utf8ToUtf16("\xE6\x97"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong form
}
