#pragma once
// Injected I/O faults for tests. The file code of recording files, database
// files, profile files and store copies asks InjectFault before each
// operation; while no test has armed the layer that costs one relaxed atomic
// load. An armed layer counts every operation by kind and can make the N-th
// one (of all kinds, or of one kind) fail, once or from then on.
#include <atomic>
#include <cstdint>
#include <optional>

namespace platform {

enum class FileOp { Open, Read, Write, Rename, Delete, Truncate, Flush };
inline constexpr int kFileOpKinds = 7;

// Name of a kind for reports ("open", "read", ...).
const char* FileOpName(FileOp op);

namespace detail {
extern std::atomic<bool> g_fileFaultsArmed;
bool CountAndDecide(FileOp op);
}  // namespace detail

// True when the operation must fail (errno is then EIO); the caller fails it
// as the system call would, with its usual failure result.
inline bool InjectFault(FileOp op) {
  if (!detail::g_fileFaultsArmed.load(std::memory_order_relaxed)) return false;
  return detail::CountAndDecide(op);
}

// Marks the calling thread, while the scope lives, as one whose operations
// the layer neither counts nor fails: the run's read-ahead threads, whose
// reads only spare the run work it would otherwise do itself. A test's plan
// then meets the run's own operations, in the run's own order, however the
// reader threads are scheduled.
class ScopedFaultExemptThread {
 public:
  ScopedFaultExemptThread();
  ~ScopedFaultExemptThread();
  ScopedFaultExemptThread(const ScopedFaultExemptThread&) = delete;
  ScopedFaultExemptThread& operator=(const ScopedFaultExemptThread&) = delete;
};

// How an armed layer fails.
struct FaultPlan {
  // Fail the operation with this number (1-based, counted over `kind` or
  // over every kind); 0 only counts.
  uint64_t failAt = 0;
  std::optional<FileOp> kind;
  // Every later operation (of `kind`) fails too, like a disk gone bad.
  bool sticky = false;
};

// Arms the layer with fresh counts for one test step; disarms on destruction.
// One scope at a time per process.
class ScopedFileFaults {
 public:
  explicit ScopedFileFaults(const FaultPlan& plan);
  ~ScopedFileFaults();
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;

  // Operations of one kind seen since arming (failed ones included).
  uint64_t Count(FileOp op) const;
  uint64_t Total() const;
  // Whether a fault was injected, and the kind of the first one.
  bool Fired() const;
  std::optional<FileOp> FirstFaultKind() const;
  uint64_t FaultsInjected() const;
};

}  // namespace platform
