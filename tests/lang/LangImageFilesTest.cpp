// The images the Windows language libraries embed are the ones the POSIX
// libraries draw: the files in lang/images are checked against the drawing.
// After a change of the drawing, RB_WRITE_LANG_IMAGES=1 writes them anew.
#include <gtest/gtest.h>

#include <cstdlib>

#include "lang/LanguageTable.h"
#include "lang/RecoveryImages.h"
#include "tests/lang/LangImageFiles.h"
#include "tests/support/TempFolder.h"

namespace {

const TavLangImage& Image(uint32_t id) {
  static const std::vector<TavLangImage> images = lang::RecoveryImages();
  for (const TavLangImage& image : images) {
    if (image.id == id) return image;
  }
  std::abort();
}

}  // namespace

TEST(LangImageFiles, WindowsImageFilesMatchTheDrawnImages) {
  const std::string folder = std::string(RB_LANG_SOURCE_DIR) + "/images/";
  const struct {
    const char* file;
    std::string expected;
  } kFiles[] = {
      {"checkbox129.bmp", testsupport::EncodeBmpFile(Image(lang::kCheckBoxBitmapId))},
      {"recovery130.ico", testsupport::EncodeIcoFile(Image(lang::kAppIconId))},
  };
  const bool write = std::getenv("RB_WRITE_LANG_IMAGES") != nullptr;
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.file);
    if (write) testsupport::WriteFile(folder + file.file, file.expected);
    EXPECT_TRUE(testsupport::ReadFile(folder + file.file) == file.expected)
        << "lang/images differs from lang/RecoveryImages.cpp: run lang_tests with RB_WRITE_LANG_IMAGES=1";
  }
}
