#pragma once
// Runs an operation again and again with SQLite's 1st, 2nd, 3rd, ... file
// operation failing (those the plan counts), until a run completes without
// an injected failure, and checks the files after every run: the SQLite
// side of tests/support/FaultLoop.h.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "recovery/indexdb/testing/SqliteFaultVfs.h"

namespace testsupport {

using idxdb::testing::SqliteOp;

struct SqliteFaultShot {
  uint64_t failAt = 0;  // number of the failed operation; 0 for the clean run
  bool sticky = false;
  std::optional<SqliteOp> kind;  // kind of the first failed operation
  bool injected() const { return kind.has_value(); }
  std::string Describe() const {
    if (!kind) return "clean run";
    return std::string(sticky ? "from " : "only ") + "SQLite operation " + std::to_string(failAt) + " (" +
           idxdb::testing::SqliteOpName(*kind) + ")";
  }
};

struct SqliteFaultLoopSummary {
  std::array<uint64_t, idxdb::testing::kSqliteOpKinds> faults{};
  uint64_t runs = 0;
  uint64_t Faults() const {
    uint64_t total = 0;
    for (uint64_t n : faults) total += n;
    return total;
  }
};

// `prepare` sets the files up (without faults), `operation` runs under
// `plan` with failAt set to 1, 2, 3, ..., `check` looks at the files after
// every run, the clean one (the last) included.
inline SqliteFaultLoopSummary FailEachSqliteOperation(
    const std::function<void()>& prepare, const std::function<void()>& operation,
    const std::function<void(const SqliteFaultShot&)>& check, idxdb::testing::SqliteFaultPlan plan,
    uint64_t limit = 2000) {
  SqliteFaultLoopSummary summary;
  for (uint64_t n = 1; n <= limit; ++n) {
    prepare();
    if (::testing::Test::HasFatalFailure()) return summary;
    SqliteFaultShot shot;
    plan.failAt = n;
    {
      idxdb::testing::ScopedSqliteFaults faults(plan);
      operation();
      shot.kind = faults.FirstFaultKind();
    }
    shot.failAt = shot.injected() ? n : 0;
    shot.sticky = plan.sticky;
    ++summary.runs;
    {
      SCOPED_TRACE(shot.Describe());
      check(shot);
    }
    if (::testing::Test::HasFatalFailure()) return summary;
    if (!shot.injected()) return summary;
    ++summary.faults[static_cast<size_t>(*shot.kind)];
  }
  ADD_FAILURE() << "the operation did not complete within " << limit << " runs";
  return summary;
}

// One line per loop for the reliability report.
inline void PrintSummary(const std::string& name, const SqliteFaultLoopSummary& summary) {
  std::cout << "[sqlite faults] " << name << ": runs=" << summary.runs;
  for (int k = 0; k < idxdb::testing::kSqliteOpKinds; ++k)
    if (summary.faults[static_cast<size_t>(k)] != 0)
      std::cout << ' ' << idxdb::testing::SqliteOpName(static_cast<SqliteOp>(k)) << '='
                << summary.faults[static_cast<size_t>(k)];
  std::cout << " total=" << summary.Faults() << '\n';
}

}  // namespace testsupport
