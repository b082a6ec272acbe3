#pragma once
// A temporary day folder and a manager whose log lines are kept for checks.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recovery/indexdb/RcvDataBaseManager.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

// A file's bytes; nothing when it cannot be read.
inline std::optional<std::string> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LogLine {
  int kind;
  std::string text;
};

// The log lines of one manager.
class LogCapture {
 public:
  void Attach(CRcvDataBaseManager& manager) {
    manager.SetLogObserverForTesting([this](int kind, const std::string& text) {
      lines.push_back({kind, text});
    });
  }
  // Lines whose text starts with `prefix` (for example "{3104}").
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const LogLine& l) { return l.text.rfind(prefix, 0) == 0; }));
  }
  bool Has(int kind, const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LogLine& l) { return l.kind == kind && l.text == text; });
  }
  std::vector<LogLine> lines;
};

// A manager whose merge cancel checks can be watched or answered by a test.
class ObservedManager : public CRcvDataBaseManager {
 public:
  std::function<bool()> onCancelCheck;

 protected:
  bool IsCancelRequested() const override {
    return onCancelCheck ? onCancelCheck() : CRcvDataBaseManager::IsCancelRequested();
  }
};

inline constexpr int kInf = 1;
inline constexpr int kWrn = 2;
inline constexpr int kErr = 3;

// A folder with a manager whose log is captured; Day() names its files.
class DayFolderTest : public ::testing::Test {
 protected:
  static constexpr int kDay = 20261216;

  void SetUp() override { log.Attach(manager); }

  // The paths as the manager writes them (backslashes on Windows).
  std::string DbPath() const { return folder / "20261216.db"; }
  std::string NewDbPath() const { return folder / "20261216_new.db"; }
  std::string BakDbPath() const { return folder / "20261216_bak.db"; }

  TempFolder folder;
  ObservedManager manager;
  LogCapture log;
};

}  // namespace testsupport
