// A stand-in for the recorder, for tests and demonstrations: it opens the
// recorder's core and user-interface windows (and, with --client, the
// client-mode window), writes every message it receives to a record file,
// and on the destroy message closes its windows and exits.
//
//   fakerecorder [--only core|ui] [--client] [--record FILE] [--ready FILE] [--delay-ms N] [--lifetime-ms N]
//
// Without options the record file, delay and lifetime come from
// TAV4_FAKE_RECORDER_LOG, TAV4_FAKE_RECORDER_DELAY_MS and
// TAV4_FAKE_RECORDER_LIFETIME_MS, so a copy started with no arguments (as
// "tavcore4.exe" or "tav4.exe") is observable too. A lifetime of 0 or less
// keeps the windows open until the destroy message comes.
//
// On Windows the same program, built as tavcore4.exe and tav4.exe, opens real
// top-level windows of the recorder's classes and titles.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/RecorderWindow.h"

namespace {

struct Options {
  bool clientWindow = false;
  std::string only;  // "core" or "ui": open just that window
  std::string recordFile;
  std::string readyFile;
  int delayMs = 0;
  int lifetimeMs = 60000;
};

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// `text` as a whole number of milliseconds; false (and a message) for text
// that is none, so that a typing error does not become a delay of 0.
bool ParseMilliseconds(const std::string& source, const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error == std::errc() && stop == end && !text.empty()) return true;
  std::fprintf(stderr, "fakerecorder: %s takes whole milliseconds, not \"%s\"\n", source.c_str(),
               text.c_str());
  return false;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  options.recordFile = EnvOr("TAV4_FAKE_RECORDER_LOG", "");
  if (!ParseMilliseconds("TAV4_FAKE_RECORDER_DELAY_MS", EnvOr("TAV4_FAKE_RECORDER_DELAY_MS", "0"),
                         options.delayMs) ||
      !ParseMilliseconds("TAV4_FAKE_RECORDER_LIFETIME_MS", EnvOr("TAV4_FAKE_RECORDER_LIFETIME_MS", "60000"),
                         options.lifetimeMs))
    return false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--client") {
      options.clientWindow = true;
    } else if (arg == "--only" && hasValue) {
      options.only = argv[++i];
    } else if (arg == "--record" && hasValue) {
      options.recordFile = argv[++i];
    } else if (arg == "--ready" && hasValue) {
      options.readyFile = argv[++i];
    } else if (arg == "--delay-ms" && hasValue) {
      if (!ParseMilliseconds(arg, argv[++i], options.delayMs)) return false;
    } else if (arg == "--lifetime-ms" && hasValue) {
      if (!ParseMilliseconds(arg, argv[++i], options.lifetimeMs)) return false;
    } else {
      std::fprintf(stderr, "fakerecorder: unknown option %s\n", arg.c_str());
      return false;
    }
  }
  return true;
}

void Record(const std::string& file, const std::string& line) {
  if (file.empty()) return;
  if (FILE* out = std::fopen(file.c_str(), "ab")) {
    const bool written = std::fprintf(out, "%s\n", line.c_str()) >= 0;
    // A lost line would show as a message the test never saw: say why.
    if (std::fclose(out) != 0 || !written)
      std::fprintf(stderr, "fakerecorder: cannot write %s\n", file.c_str());
  }
}

std::string BaseName(const std::string& path) {
  size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// How long one window is listened to before the next one's turn.
constexpr int kTurnMs = 50;

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  Record(options.recordFile, "start " + BaseName(argv[0]) + " args=" + std::to_string(argc - 1));

  std::vector<std::unique_ptr<platform::WindowEndpoint>> windows;
  auto open = [&](const char* windowClass, const char* title) {
    int error = 0;
    auto window = platform::WindowEndpoint::Create(windowClass, title, &error);
    if (!window) {
      Record(options.recordFile, std::string("error opening ") + windowClass + " " + std::to_string(error));
      return false;
    }
    windows.push_back(std::move(window));
    return true;
  };
  bool core = options.only != "ui";
  bool ui = options.only != "core";
  if ((core && !open(platform::kCoreWindowClass, platform::kCoreWindowTitle)) ||
      (ui && !open(platform::kUiWindowClass, platform::kUiWindowTitle)) ||
      (options.clientWindow && !open(platform::kClientUiWindowClass, "client")))
    return 1;
  if (!options.readyFile.empty()) Record(options.readyFile, "ready");

  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.lifetimeMs);
  bool forever = options.lifetimeMs <= 0;
  while (forever || std::chrono::steady_clock::now() < deadline) {
    // Each window in turn: a sender waits at most one round for its answer.
    for (size_t i = 0; i < windows.size(); ++i) {
      platform::ReceivedMessage message;
      if (!windows[i]->Receive(message, kTurnMs)) continue;
      Record(options.recordFile,
             "received " + windows[i]->WindowClass() + " message=" + std::to_string(message.message) +
                 " wparam=" + std::to_string(message.wParam) + " lparam=" + std::to_string(message.lParam) +
                 (message.sent ? " sent" : " posted"));
      if (message.message != platform::kWmDestroy) continue;  // answered 0 on destruction
      std::this_thread::sleep_for(std::chrono::milliseconds(options.delayMs));
      windows.clear();
      Record(options.recordFile, "closed");
      message.Reply(0);
      return 0;
    }
  }
  Record(options.recordFile, "lifetime over");
  return 0;
}
