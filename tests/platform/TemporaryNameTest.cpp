#include <gtest/gtest.h>

#include "platform/FolderSearch.h"
#include "platform/PathSeparator.h"
#include "platform/TemporaryName.h"

using namespace platform;

namespace {

TEST(TemporaryName, PatternIsHiddenBesideTheTargetWithTheMarker) {
  const std::string folder = JoinPath(JoinPath("s", "tav_20240105"), "07");
  EXPECT_EQ(TemporaryPatternBeside(JoinPath(folder, "05_1234.tav")),
            JoinPath(folder, ".05_1234.tav.rb4tmp-XXXXXX"));
  EXPECT_EQ(TemporaryPatternBeside("config4.ini"), ".config4.ini.rb4tmp-XXXXXX");
}

// Only the exact form is ours: a user's hidden copy with six letters after
// a dot, our earlier form, or a random part of another length or alphabet
// is not.
TEST(TemporaryName, OnlyTheExactFormGivesTheReplacedName) {
  const struct {
    const char* name;
    const char* replaced;
  } cases[] = {
      {".05_1234.tav.rb4tmp-Ab12Cd", "05_1234.tav"},
      {".config4.ini.rb4tmp-zzzzzz", "config4.ini"},
      {".20240105_bak.db.rb4tmp-000000", "20240105_bak.db"},
      {".05_1234.tav.backup", ""},
      {".05_1234.tav.Ab12Cd", ""},
      {"config4.ini.tmpAb12Cd", ""},
      {"05_1234.tav.rb4tmp-Ab12Cd", ""},
      {".05_1234.tav.rb4tmp-Ab12C", ""},
      {".05_1234.tav.rb4tmp-Ab12Cde", ""},
      {".05_1234.tav.rb4tmp-Ab_2Cd", ""},
      {".05_1234.tav.rb4tmp-Ab.2Cd", ""},
      {".rb4tmp-Ab12Cd", ""},
      {"..rb4tmp-Ab12Cd", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ReplacedNameOfTemporary(c.name), c.replaced) << c.name;
}

TEST(TemporaryName, SearchPatternSelectsOurNames) {
  EXPECT_TRUE(MatchesWildcard(".05_1234.tav.rb4tmp-Ab12Cd", TemporarySearchPattern()));
  EXPECT_FALSE(MatchesWildcard(".05_1234.tav.backup", TemporarySearchPattern()));
}

}  // namespace
