#pragma once
// Runs an operation again and again with the 1st, 2nd, 3rd, ... file
// operation failing, until a run completes without an injected fault, and
// checks the files after every run. Shared by the fault tests of every
// component.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "platform/FileFaults.h"

namespace testsupport {

// One run of the operation under a planned fault.
struct FaultShot {
  uint64_t failAt = 0;                   // number of the failed operation; 0 for the clean run
  bool sticky = false;                   // every later operation failed too
  std::optional<platform::FileOp> kind;  // kind of the failed operation
  bool injected() const { return kind.has_value(); }
  std::string Describe() const {
    if (!kind) return "clean run";
    return std::string(sticky ? "from " : "only ") + "operation " + std::to_string(failAt) + " (" +
           platform::FileOpName(*kind) + ")";
  }
};

// What a loop did: the operations of the clean run and the faults injected.
struct FaultLoopSummary {
  std::array<uint64_t, platform::kFileOpKinds> operations{};
  std::array<uint64_t, platform::kFileOpKinds> faults{};
  uint64_t runs = 0;
};

struct FaultLoopOptions {
  bool sticky = false;
  uint64_t limit = 2000;  // stops a loop whose operation never completes
};

// `prepare` sets the files up (without faults), `operation` runs with the
// planned fault, `check` looks at the files after every run, the clean one
// (the last) included.
inline FaultLoopSummary FailEachOperation(const std::function<void()>& prepare,
                                          const std::function<void()>& operation,
                                          const std::function<void(const FaultShot&)>& check,
                                          FaultLoopOptions options = {}) {
  FaultLoopSummary summary;
  for (uint64_t n = 1; n <= options.limit; ++n) {
    prepare();
    FaultShot shot;
    std::array<uint64_t, platform::kFileOpKinds> counts{};
    {
      platform::ScopedFileFaults faults({n, std::nullopt, options.sticky});
      operation();
      shot.kind = faults.FirstFaultKind();
      for (int k = 0; k < platform::kFileOpKinds; ++k)
        counts[k] = faults.Count(static_cast<platform::FileOp>(k));
    }
    shot.failAt = shot.injected() ? n : 0;
    shot.sticky = options.sticky;
    ++summary.runs;
    {
      SCOPED_TRACE(shot.Describe());
      check(shot);
    }
    if (::testing::Test::HasFatalFailure()) return summary;
    if (!shot.injected()) {
      summary.operations = counts;
      return summary;
    }
    ++summary.faults[static_cast<size_t>(*shot.kind)];
  }
  ADD_FAILURE() << "the operation did not complete within " << options.limit << " runs";
  return summary;
}

// One line per loop for the reliability report.
inline void PrintSummary(const std::string& name, const FaultLoopSummary& summary) {
  std::cout << "[faults] " << name << ":";
  uint64_t total = 0;
  for (int k = 0; k < platform::kFileOpKinds; ++k) {
    if (summary.faults[k] == 0) continue;
    std::cout << ' ' << platform::FileOpName(static_cast<platform::FileOp>(k)) << '=' << summary.faults[k];
    total += summary.faults[k];
  }
  std::cout << " total=" << total << '\n';
}

}  // namespace testsupport
