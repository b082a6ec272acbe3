// storebench: generates a store at a named scale, then measures in the same
// run on the same store the I/O floor and the rebuild of its day.
//   storebench --scale S|M|L [--cameras N] [--minutes N] [--interval-ms N]
//              [--root DIR] [--keep] [--runs N] [--cold] [--path fast|plain|both]
// Each measurement runs in a child process of its own, so that its peak
// memory is its own. M and L are large: run them by hand only.
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/storebench/StoreBench.h"
#include "recovery/store/RecoverProcess.h"

namespace {

struct Options {
  storebench::Scale scale;
  std::string root;
  bool keep = false;
  bool cold = false;
  int runs = 1;
  std::string path = "both";
};

struct Measure {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;
  long peakKiB = 0;
};

// Runs `work` in a child; its wall time, CPU time and peak resident memory.
Measure InChild(const std::function<bool()>& work) {
  Measure m;
  (void)std::fflush(nullptr);  // the child must not write the parent's buffered output again
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return m;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  m.peakKiB = usage.ru_maxrss;
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

// Empties the page cache when the machine allows it (root); false otherwise.
bool DropCaches() {
  ::sync();
  std::ofstream drop("/proc/sys/vm/drop_caches");
  drop << "3\n";
  drop.flush();
  return static_cast<bool>(drop);
}

// A whole decimal number; false for anything else.
bool ParseNumber(const char* text, int& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && stop != text;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  std::string scaleName = "S";
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) scaleName = argv[++i];
  if (!storebench::ScaleByName(scaleName, o.scale)) return false;
  bool numbers = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--scale" && hasValue) ++i;
    else if (arg == "--cameras" && hasValue) numbers = ParseNumber(argv[++i], o.scale.cameras) && numbers;
    else if (arg == "--minutes" && hasValue) numbers = ParseNumber(argv[++i], o.scale.minutes) && numbers;
    else if (arg == "--interval-ms" && hasValue)
      numbers = ParseNumber(argv[++i], o.scale.interval_ms) && numbers;
    else if (arg == "--root" && hasValue) o.root = argv[++i];
    else if (arg == "--runs" && hasValue) numbers = ParseNumber(argv[++i], o.runs) && numbers;
    else if (arg == "--path" && hasValue) o.path = argv[++i];
    else if (arg == "--keep") o.keep = true;
    else if (arg == "--cold") o.cold = true;
    else return false;
  }
  return numbers && o.scale.cameras > 0 && o.scale.minutes > 0 && o.scale.minutes <= 1440 &&
         o.scale.interval_ms > 0 && o.runs > 0 && (o.path == "fast" || o.path == "plain" || o.path == "both");
}

// One measurement; against the I/O floor (`floor`, when given) on wall and
// on CPU time: the CPU figure holds on a loaded machine.
void Print(const char* what, const Measure& m, int64_t files, const Measure* floor) {
  std::printf("%-22s %s %9.3f s %9.0f files/s %9.1f us/file %9.3f s cpu %8ld KiB peak", what,
              m.ok ? "  " : "!!", m.seconds, static_cast<double>(files) / m.seconds,
              m.seconds * 1e6 / static_cast<double>(files), m.cpuSeconds, m.peakKiB);
  if (floor != nullptr && floor->seconds > 0 && floor->cpuSeconds > 0)
    std::printf("  %6.2f x floor (cpu %.2f x)", m.seconds / floor->seconds, m.cpuSeconds / floor->cpuSeconds);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: storebench --scale S|M|L [--cameras N] [--minutes N] [--interval-ms N] [--root DIR] "
                 "[--keep] [--runs N] [--cold] [--path fast|plain|both]\n");
    return 2;
  }
  bool madeRoot = false;
  if (o.root.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "storebench_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    o.root = pattern;
    madeRoot = true;
  }
  std::vector<std::string> files = storebench::ListRecordingFiles(o.root);
  if (files.empty()) {
    const Measure made = InChild([&] {
      int result = 0;
      tavgen::WriteStore(o.root, storebench::ScaleRecordings(o.scale, 1), 1, &result);
      return result == 0;
    });
    files = storebench::ListRecordingFiles(o.root);
    std::printf("generated scale %s: %d cameras x %d minutes, %zu files in %.1f s below %s\n",
                o.scale.name.c_str(), o.scale.cameras, o.scale.minutes, files.size(), made.seconds,
                o.root.c_str());
  }
  if (files.empty()) return 1;
  const int64_t count = static_cast<int64_t>(files.size());

  // The first rebuild leaves the day database each measured run then finds,
  // as a real store has one; it also brings the files into the page cache.
  storebench::RemoveDayDatabases(o.root);
  InChild([&] { return storebench::RebuildDay(o.root); });
  const bool cold = o.cold && DropCaches();
  if (o.cold && !cold) std::printf("(cannot drop the page cache here: warm runs only)\n");

  for (int run = 0; run < o.runs; ++run) {
    std::printf("-- %s, run %d of %d, %s\n", o.scale.name.c_str(), run + 1, o.runs, cold ? "cold" : "warm");
    if (cold) DropCaches();
    const Measure floor = InChild([&] { return storebench::ReadHeaderRegions(files) == count; });
    Print("I/O floor", floor, count, nullptr);
    Measure rebuilds[2];
    for (int p = 0; p < 2; ++p) {
      const bool plain = p == 0;
      if (o.path != "both" && o.path != (plain ? "plain" : "fast")) continue;
      if (cold) DropCaches();
      rebuilds[p] = InChild([&] { return storebench::RebuildDay(o.root, plain); });
      Print(plain ? "rebuild (plain)" : "rebuild (fast)", rebuilds[p], count, &floor);
    }
    if (rebuilds[0].ok && rebuilds[1].ok)
      std::printf("fast is %.1f x faster than plain (cpu %.1f x)\n",
                  rebuilds[0].seconds / rebuilds[1].seconds, rebuilds[0].cpuSeconds / rebuilds[1].cpuSeconds);
  }
  if (madeRoot && !o.keep) {
    std::error_code ec;
    std::filesystem::remove_all(o.root, ec);
  }
  return 0;
}
