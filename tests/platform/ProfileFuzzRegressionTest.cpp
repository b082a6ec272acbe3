// A profile file whose last line ends in a lone "\r" (no "\n"): a write must
// not join its new line to that last line, which lost the written key and
// changed the last key's value.
#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(ProfileFuzzRegressionTest, WriteAfterALoneCarriageReturnKeepsBothKeys) {
  struct Case {
    const char* text;
    const char* section;  // the section written to
  } cases[] = {
      {"[MAIN]\r\nA=1\r", "MAIN"},          // key added to the last section
      {"[MAIN]\nA=1\r", "MAIN"},            // the same in a file with "\n" line ends
      {"[MAIN]\r\nA=1\r", "CAMERA_00001"},  // new section added at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::TempFolder folder;
    const std::string file = folder / "config4.ini";
    testsupport::WriteFile(file, c.text);

    ASSERT_TRUE(platform::WritePrivateProfileStringA(c.section, "RepairDate", "20240105", file));
    std::string value;
    platform::GetPrivateProfileStringA(c.section, "RepairDate", "", value, file);
    EXPECT_EQ(value, "20240105");
    platform::GetPrivateProfileStringA("MAIN", "A", "", value, file);
    EXPECT_EQ(value, "1");
  }
}

}  // namespace
