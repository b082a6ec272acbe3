/*
 * Tests how command-line parameters become the start options, which are global variables, and the
 * plain file name kept in CMyCommandLineInfo. Parse clears the globals, runs one command line and
 * copies the outcome into an Options value, so the table test can compare it field by field. The
 * last test checks the base class alone, through a subclass that records each ParseParam call.
 */
#include <gtest/gtest.h>

#include "recovery/app/MyCommandLineInfo.h"
#include "recovery/common/StartOptions.h"

namespace {

struct Options {
  int selectDate = 0;
  bool autoMode = false;
  bool coreOnly = false;
  std::string recoverPath;
  std::string plain;
};

Options Parse(const std::vector<std::string>& arguments) {
  // A command line changes only the options it names, so without this reset values from an earlier
  // case would show up in the next one.
  g_nSelectDate = 0;
  g_bAutoMode = false;
  g_bCoreOnly = false;
  g_strRecoverPath.clear();
  CMyCommandLineInfo info;
  ParseCommandLine(arguments, info);
  return {g_nSelectDate, g_bAutoMode, g_bCoreOnly, g_strRecoverPath, info.m_strFileName};
}

class MyCommandLineInfoTest : public ::testing::Test {
 protected:
  // An empty command line leaves the globals at their defaults for whichever test runs next.
  void TearDown() override { Parse({}); }
};

TEST_F(MyCommandLineInfoTest, DefaultsBeforeParsing) {
  EXPECT_FALSE(g_bAutoMode);
  EXPECT_FALSE(g_bCoreOnly);
  EXPECT_EQ(g_nSelectDate, 0);
  EXPECT_TRUE(g_strRecoverPath.empty());
  EXPECT_EQ(g_hSingleInstanceMutex, nullptr);
}

TEST_F(MyCommandLineInfoTest, FlagsSetTheStartOptions) {
  const std::string token = kStartToken;
  // The number after "d" is read as far as it goes: "-7x" gives -7, "X1" gives 0, and 99999999999
  // is held at 2147483647. A later flag wins, so "/date" after "/d2024" reads "ate" and sets 0.
  // Flag names are case-sensitive. A plain text after the start token takes its place as the file
  // name.
  struct Case {
    std::vector<std::string> arguments;
    Options expected;
  } cases[] = {
      {{token, "/automode", "/d20240105"}, {20240105, true, false, "", token}},
      {{"-automode", "-d20240105"}, {20240105, true, false, "", ""}},
      {{"/d20240105"}, {20240105, false, false, "", ""}},
      {{"/dX1"}, {0, false, false, "", ""}},
      {{"/d"}, {0, false, false, "", ""}},
      {{"/d-7x"}, {-7, false, false, "", ""}},
      {{"/d99999999999"}, {2147483647, false, false, "", ""}},
      {{"/d2024", "/date"}, {0, false, false, "", ""}},  // any flag beginning with d is the d flag
      {{"/automodeX"}, {0, true, false, "", ""}},
      {{"/AutoMode", "/COREONLY"}, {0, false, false, "", ""}},
      {{"/coreonly"}, {0, false, true, "", ""}},
      {{"/RecoverPath=/srv/rec main"}, {0, false, false, "/srv/rec main", ""}},
      {{"/RecoverPath=/a", "/RecoverPath="}, {0, false, false, "", ""}},
      {{"/recoverpath=/a"}, {0, false, false, "", ""}},
      {{token, "other"}, {0, false, false, "", "other"}},
      {{"", "/", "-"}, {0, false, false, "", ""}},
      {{std::string(100000, 'a'), "/RecoverPath=" + std::string(100000, 'p')},
       {0, false, false, std::string(100000, 'p'), std::string(100000, 'a')}},
  };
  for (const Case& c : cases) {
    Options got = Parse(c.arguments);
    // Cut to 40 characters because one case has parameters of 100000.
    std::string label = c.arguments.empty() ? "" : c.arguments.back().substr(0, 40);
    EXPECT_EQ(got.selectDate, c.expected.selectDate) << label;
    EXPECT_EQ(got.autoMode, c.expected.autoMode) << label;
    EXPECT_EQ(got.coreOnly, c.expected.coreOnly) << label;
    EXPECT_EQ(got.recoverPath, c.expected.recoverPath) << label;
    EXPECT_EQ(got.plain, c.expected.plain) << label;
  }
}

TEST_F(MyCommandLineInfoTest, ArgvSkipsTheProgramName) {
  const char* argv[] = {"Rebuild4", kStartToken, "/coreonly"};
  CMyCommandLineInfo info;
  // The count includes the program name, which must not end up as the file name.
  ParseCommandLine(3, argv, info);
  EXPECT_EQ(info.m_strFileName, kStartToken);
  EXPECT_TRUE(g_bCoreOnly);
  EXPECT_EQ(std::string(kStartToken).size(), 20u);
}

TEST(CommandLineInfo, BaseKeepsTheFirstPlainParameterAndSplitsFlags) {
  struct Recorder : CCommandLineInfo {
    void ParseParam(const char* param, bool isFlag, bool isLast) override {
      // Recorded before the base class handles it: F or P for flag or plain, the text without its
      // "/" or "-", and "!" on the last one. A lone "/" therefore shows as "F:!", a flag with no
      // text.
      seen += std::string(isFlag ? "F:" : "P:") + param + (isLast ? "!" : "") + " ";
      CCommandLineInfo::ParseParam(param, isFlag, isLast);
    }
    std::string seen;
  } info;
  ParseCommandLine({"first", "/x", "-y", "second", "/"}, info);
  EXPECT_EQ(info.seen, "P:first F:x F:y P:second F:! ");
  EXPECT_EQ(info.m_strFileName, "first");
}

}  // namespace
