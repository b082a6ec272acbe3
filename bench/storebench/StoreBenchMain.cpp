// storebench: generates a store at a named scale, then measures in the same
// run on the same store the I/O floor and the rebuild of its day.
//   storebench --scale S|M|L [--cameras N] [--minutes N] [--interval-ms N]
//              [--root DIR] [--keep] [--runs N] [--cold] [--path PATHS] [--days N]
// PATHS: a comma-separated list of plain, fast (the fast path without its
// read-ahead) and ahead (the default run: fast with read-ahead), or "both"
// (plain,fast) and "all". With --days, the store holds that many days and
// the whole store is rebuilt in one run besides its first day alone.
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
#include "recovery/recfile/TavReadAhead.h"
#include "recovery/store/RecoverProcess.h"

namespace {

struct Options {
  storebench::Scale scale;
  std::string root;
  bool keep = false;
  bool cold = false;
  int runs = 1;
  int days = 1;
  bool plain = false, fast = true, ahead = true;
};

// The rebuilds of --path; false for an unknown name.
bool ParsePaths(const std::string& list, Options& o) {
  o.plain = o.fast = o.ahead = false;
  std::string rest = list == "both" ? "plain,fast" : list == "all" ? "plain,fast,ahead" : list;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string name = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    if (name == "plain") o.plain = true;
    else if (name == "fast") o.fast = true;
    else if (name == "ahead") o.ahead = true;
    else return false;
  }
  return o.plain || o.fast || o.ahead;
}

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
    else if (arg == "--path" && hasValue) {
      if (!ParsePaths(argv[++i], o)) return false;
    } else if (arg == "--days" && hasValue) numbers = ParseNumber(argv[++i], o.days) && numbers;
    else if (arg == "--keep") o.keep = true;
    else if (arg == "--cold") o.cold = true;
    else return false;
  }
  return numbers && o.scale.cameras > 0 && o.scale.minutes > 0 && o.scale.minutes <= 1440 &&
         o.scale.interval_ms > 0 && o.runs > 0 && o.days > 0 && o.days <= 366;
}

// One measurement; against the I/O floor (`floor`, when given) on wall and
// on CPU time: the CPU figure holds on a loaded machine; and on wall time
// against the floor with the read-ahead's reads in flight (`inFlight`).
void Print(const char* what, const Measure& m, int64_t files, const Measure* floor,
           const Measure* inFlight = nullptr) {
  std::printf("%-26s %s %9.3f s %9.0f files/s %9.1f us/file %9.3f s cpu %8ld KiB peak", what,
              m.ok ? "  " : "!!", m.seconds, static_cast<double>(files) / m.seconds,
              m.seconds * 1e6 / static_cast<double>(files), m.cpuSeconds, m.peakKiB);
  if (floor != nullptr && floor->seconds > 0 && floor->cpuSeconds > 0)
    std::printf("  %6.2f x floor (cpu %.2f x)", m.seconds / floor->seconds, m.cpuSeconds / floor->cpuSeconds);
  if (inFlight != nullptr && inFlight->seconds > 0)
    std::printf("  %6.2f x floor in flight", m.seconds / inFlight->seconds);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: storebench --scale S|M|L [--cameras N] [--minutes N] [--interval-ms N] [--root DIR] "
                 "[--keep] [--runs N] [--cold] [--path plain,fast,ahead|both|all] [--days N]\n");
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
      tavgen::WriteStore(o.root, storebench::ScaleRecordings(o.scale, 1, o.days), 1, &result);
      return result == 0;
    });
    files = storebench::ListRecordingFiles(o.root);
    std::printf("generated scale %s: %d cameras x %d minutes, %zu files in %.1f s below %s\n",
                o.scale.name.c_str(), o.scale.cameras, o.scale.minutes, files.size(), made.seconds,
                o.root.c_str());
  }
  if (files.empty()) return 1;

  // The first rebuild leaves the day database each measured run then finds,
  // as a real store has one; it also brings the files into the page cache.
  storebench::RemoveDayDatabases(o.root);
  InChild([&] { return storebench::RebuildAllDays(o.root); });
  const bool cold = o.cold && DropCaches();
  if (o.cold && !cold) std::printf("(cannot drop the page cache here: warm runs only)\n");
  // The first day's files: what a rebuild of one day reads.
  std::vector<std::string> dayFiles;
  const std::string firstDay = "tav_" + std::to_string(storebench::kBenchDay);
  for (const std::string& file : files)
    if (file.find(firstDay) != std::string::npos) dayFiles.push_back(file);
  const int64_t count = static_cast<int64_t>(dayFiles.size());
  const int inFlight = CTavReadAhead::kReaders;

  for (int run = 0; run < o.runs; ++run) {
    std::printf("-- %s, run %d of %d, %s\n", o.scale.name.c_str(), run + 1, o.runs, cold ? "cold" : "warm");
    if (cold) DropCaches();
    const Measure floor = InChild([&] { return storebench::ReadHeaderRegions(dayFiles) == count; });
    Print("I/O floor", floor, count, nullptr);
    if (cold) DropCaches();
    const Measure floorInFlight =
        InChild([&] { return storebench::ReadHeaderRegionsInFlight(dayFiles, inFlight) == count; });
    char what[64];
    std::snprintf(what, sizeof what, "I/O floor, %d in flight", inFlight);
    Print(what, floorInFlight, count, &floor);
    struct Rebuild {
      bool wanted = false;
      const char* name = "";
      bool plain = false;
      bool readAhead = false;
      Measure m;
    };
    Rebuild rebuilds[] = {{o.plain, "rebuild (plain)", true, false, {}},
                          {o.fast, "rebuild (fast)", false, false, {}},
                          {o.ahead, "rebuild (fast, read-ahead)", false, true, {}}};
    for (Rebuild& r : rebuilds) {
      if (!r.wanted) continue;
      if (cold) DropCaches();
      r.m = InChild([&] { return storebench::RebuildDay(o.root, r.plain, r.readAhead); });
      Print(r.name, r.m, count, &floor, &floorInFlight);
    }
    if (rebuilds[0].m.ok && rebuilds[1].m.ok)
      std::printf("fast is %.1f x faster than plain (cpu %.1f x)\n",
                  rebuilds[0].m.seconds / rebuilds[1].m.seconds,
                  rebuilds[0].m.cpuSeconds / rebuilds[1].m.cpuSeconds);
    if (rebuilds[1].m.ok && rebuilds[2].m.ok)
      std::printf("read-ahead is %.2f x faster than fast alone (cpu %.2f x)\n",
                  rebuilds[1].m.seconds / rebuilds[2].m.seconds,
                  rebuilds[1].m.cpuSeconds / rebuilds[2].m.cpuSeconds);
    if (o.days > 1) {
      if (cold) DropCaches();
      const Measure all = InChild([&] { return storebench::RebuildAllDays(o.root); });
      std::snprintf(what, sizeof what, "all %d days, one run", o.days);
      Print(what, all, static_cast<int64_t>(files.size()), nullptr);
      if (rebuilds[2].m.ok && all.ok)
        std::printf("peak of all days / one day: %.3f\n",
                    static_cast<double>(all.peakKiB) / static_cast<double>(rebuilds[2].m.peakKiB));
    }
  }
  if (madeRoot && !o.keep) {
    std::error_code ec;
    std::filesystem::remove_all(o.root, ec);
  }
  return 0;
}
