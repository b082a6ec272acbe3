#pragma once
// Shared pieces of the shutdown helper's tests: a private window folder and
// registry file per test, the helper's language settings, and the fake
// recorder as a child process.
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/LanguageLibrary.h"
#include "platform/Registry.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

namespace fs = std::filesystem;

inline std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The "Language" setting of a test: a value, no value (key present), or no key.
enum class Setting { Value, NoValue, NoKey };

inline void WriteLanguageSetting(Setting setting, int32_t value = 0) {
  if (setting == Setting::NoKey) return;
  std::unique_ptr<platform::RegistryKey> key;
  platform::CreateUserKey(platform::kRecorderRegistryKey, key);
  if (!key) return;
  if (setting == Setting::Value) key->SetDword("Language", static_cast<uint32_t>(value));
  else key->SetDword("LOG_LEVEL", 1);  // keeps the key in the file
}

// String `id` of a language library of the tool folder.
inline std::string LibraryText(const std::string& fileName, uint32_t id) {
  auto library = platform::LoadLibraryFromPath((fs::path(TOOL_FOLDER) / fileName).string());
  std::u16string text;
  if (library) library->FindString(id, text);
  return platform::Utf16ToUtf8(text);
}

// A temporary folder that, for the length of a test, holds the registry
// file and the recorder's window folder of this process and its children.
class IsolatedSession {
 public:
  IsolatedSession() : m_root(MakeTempFolder("corestop")) {
    fs::create_directory(m_root / "windows");
    fs::permissions(m_root / "windows", fs::perms::owner_all, fs::perm_options::replace);
    Remember("TAV4_REGISTRY_FILE", (m_root / "registry.reg").string());
    Remember("TAV4_WINDOW_DIR", (m_root / "windows").string());
  }
  ~IsolatedSession() {
    for (const auto& [name, value] : m_saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  IsolatedSession(const IsolatedSession&) = delete;
  IsolatedSession& operator=(const IsolatedSession&) = delete;

  const fs::path& Root() const { return m_root; }

 private:
  void Remember(const std::string& name, const std::string& value) {
    const char* old = getenv(name.c_str());
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  fs::path m_root;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The fake recorder, started as a child with the current environment.
class FakeRecorderProcess {
 public:
  explicit FakeRecorderProcess(const fs::path& folder)
      : m_record(folder / "recorder.log"), m_ready(folder / "recorder.ready") {}
  ~FakeRecorderProcess() {
    if (m_pid > 0 && !WaitForExit(0)) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  FakeRecorderProcess(const FakeRecorderProcess&) = delete;
  FakeRecorderProcess& operator=(const FakeRecorderProcess&) = delete;

  // Starts it and waits until its windows exist.
  bool Start() {
    std::vector<std::string> args = {
        FAKE_RECORDER_PATH, "--record", m_record.string(), "--ready", m_ready.string(),
        "--lifetime-ms",    "30000"};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, FAKE_RECORDER_PATH, nullptr, nullptr, argv.data(), environ) != 0) {
      m_pid = -1;
      return false;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
      if (fs::exists(m_ready)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // True when the recorder has ended within `timeoutMs`.
  bool WaitForExit(int timeoutMs) {
    if (m_pid <= 0) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  std::vector<std::string> Record() const { return ReadLines(m_record); }

  // True when any message reached one of its windows.
  bool ReceivedAnything() const {
    for (const auto& line : Record())
      if (line.rfind("received", 0) == 0) return true;
    return false;
  }

  // True when the recorder ended on a posted destroy message to its core window.
  bool ClosedByPostedDestroy() const {
    auto lines = Record();
    std::vector<std::string> tail(lines.size() >= 2 ? lines.end() - 2 : lines.begin(), lines.end());
    return tail ==
           std::vector<std::string>{"received LM-WTQ62_CORE message=2 wparam=0 lparam=0 posted", "closed"};
  }

 private:
  fs::path m_record;
  fs::path m_ready;
  pid_t m_pid = -1;
};

}  // namespace testsupport
