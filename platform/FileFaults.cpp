/*
 * Counts file operations while a test scope has the layer armed and decides which of them fail.
 * The scope's constructor loads a plan into one process-wide state, CountAndDecide checks each
 * reported operation against it, and the scope's getters read the results back from the same
 * state. A per-thread flag takes a thread out of both the counting and the failing.
 */
#include "platform/FileFaults.h"

#include <array>
#include <cerrno>

namespace platform {
namespace detail {

std::atomic<bool> g_fileFaultsArmed{false};

}  // namespace detail

namespace {

constexpr int kNoKind = -1;

// The armed plan and its counters, all atomics so any thread may do file
// work while a test arms and disarms the layer.
struct FaultState {
  // Indexed by the FileOp value, so kFileOpKinds must cover every enumerator.
  std::array<std::atomic<uint64_t>, kFileOpKinds> counts{};
  // Numbers only the operations that the plan's kind admits, and stands still while failAt is 0.
  std::atomic<uint64_t> matching{0};
  std::atomic<uint64_t> injected{0};
  std::atomic<int> firstKind{kNoKind};
  std::atomic<uint64_t> failAt{0};
  std::atomic<int> kind{kNoKind};
  std::atomic<bool> sticky{false};
};

FaultState g_state;

thread_local bool t_exempt = false;

int IndexOf(FileOp op) { return static_cast<int>(op); }

}  // namespace

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::Open: return "open";
    case FileOp::Read: return "read";
    case FileOp::Write: return "write";
    case FileOp::Rename: return "rename";
    case FileOp::Delete: return "delete";
    case FileOp::Truncate: return "truncate";
    case FileOp::Flush: return "flush";
  }
  return "?";
}

// With failAt 2 and kind Write, the sequence open, write, read, write fails at the second write,
// although that is the fourth operation counted. A third write passes unless the plan is sticky.
bool detail::CountAndDecide(FileOp op) {
  if (t_exempt) return false;
  const int index = IndexOf(op);
  g_state.counts[static_cast<size_t>(index)].fetch_add(1, std::memory_order_relaxed);
  const uint64_t failAt = g_state.failAt.load(std::memory_order_relaxed);
  const int kind = g_state.kind.load(std::memory_order_relaxed);
  if (failAt == 0 || (kind != kNoKind && kind != index)) return false;
  // fetch_add returns the value before the addition, so adding 1 gives the 1-based number.
  // Concurrent callers get different numbers, so just one of them can equal failAt.
  const uint64_t number = g_state.matching.fetch_add(1, std::memory_order_relaxed) + 1;
  const bool fail = number == failAt || (g_state.sticky.load(std::memory_order_relaxed) && number > failAt);
  if (!fail) return false;
  // The exchange stores the kind only while none is recorded, so later sticky failures keep the
  // first one.
  int none = kNoKind;
  g_state.firstKind.compare_exchange_strong(none, index, std::memory_order_relaxed);
  g_state.injected.fetch_add(1, std::memory_order_relaxed);
  errno = EIO;
  return true;
}

ScopedFaultExemptThread::ScopedFaultExemptThread() { t_exempt = true; }

ScopedFaultExemptThread::~ScopedFaultExemptThread() { t_exempt = false; }

ScopedFileFaults::ScopedFileFaults(const FaultPlan& plan) {
  // Disarmed before the reset, so that operations starting now do not meet a half-replaced plan.
  detail::g_fileFaultsArmed.store(false, std::memory_order_seq_cst);
  for (auto& count : g_state.counts) count.store(0, std::memory_order_relaxed);
  g_state.matching.store(0, std::memory_order_relaxed);
  g_state.injected.store(0, std::memory_order_relaxed);
  g_state.firstKind.store(kNoKind, std::memory_order_relaxed);
  g_state.failAt.store(plan.failAt, std::memory_order_relaxed);
  g_state.kind.store(plan.kind ? IndexOf(*plan.kind) : kNoKind, std::memory_order_relaxed);
  g_state.sticky.store(plan.sticky, std::memory_order_relaxed);
  // Publishes the plan to threads that see the layer armed.
  detail::g_fileFaultsArmed.store(true, std::memory_order_seq_cst);
}

// Only the switch is cleared; counters and plan stay until the next scope resets them.
ScopedFileFaults::~ScopedFileFaults() { detail::g_fileFaultsArmed.store(false, std::memory_order_seq_cst); }

uint64_t ScopedFileFaults::Count(FileOp op) const {
  return g_state.counts[static_cast<size_t>(IndexOf(op))].load(std::memory_order_relaxed);
}

// Adds the counters one by one, so the sum is no snapshot while other threads still do file work.
uint64_t ScopedFileFaults::Total() const {
  uint64_t total = 0;
  for (const auto& count : g_state.counts) total += count.load(std::memory_order_relaxed);
  return total;
}

bool ScopedFileFaults::Fired() const { return FaultsInjected() > 0; }

std::optional<FileOp> ScopedFileFaults::FirstFaultKind() const {
  const int kind = g_state.firstKind.load(std::memory_order_relaxed);
  if (kind == kNoKind) return std::nullopt;
  return static_cast<FileOp>(kind);
}

uint64_t ScopedFileFaults::FaultsInjected() const { return g_state.injected.load(std::memory_order_relaxed); }

}  // namespace platform
