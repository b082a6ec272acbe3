#pragma once
// A stand-in desktop for shell-open tests: a folder on PATH with scripts
// named xdg-mime and xdg-open. The associations are lines "type=app" in the
// file "defaults"; every path handed to xdg-open is appended to "opened".
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"

namespace testsupport {

namespace fs = std::filesystem;

class FakeDesktop {
 public:
  FakeDesktop() : m_root(MakeTempFolder("fakedesktop")) {
    const char* path = getenv("PATH");
    m_oldPath = path == nullptr ? "" : path;
    WriteScript("xdg-mime",
                "#!/bin/sh\n"
                "[ \"$1\" = query ] || exit 1\n"
                "case \"$2\" in\n"
                "  filetype) case \"$3\" in\n"
                "      *.htm|*.html) echo text/html ;;\n"
                "      *.exe) echo application/x-ms-dos-executable ;;\n"
                "      *) echo application/octet-stream ;;\n"
                "    esac ;;\n"
                "  default) f=\"$(dirname \"$0\")/defaults\"\n"
                "    [ -f \"$f\" ] || exit 0\n"
                "    grep \"^$3=\" \"$f\" | sed 's/^[^=]*=//' ;;\n"
                "  *) exit 1 ;;\n"
                "esac\n");
    WriteScript("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/opened\"\n");
    std::string newPath = m_root.string() + ":/usr/bin:/bin";
    setenv("PATH", newPath.c_str(), 1);
  }
  ~FakeDesktop() {
    setenv("PATH", m_oldPath.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  void Associate(const std::string& mimeType, const std::string& application) {
    std::ofstream(m_root / "defaults", std::ios::app) << mimeType << "=" << application << "\n";
  }
  void RemoveXdgMime() {
    fs::remove(m_root / "xdg-mime");
    setenv("PATH", m_root.c_str(), 1);
  }

  // The paths xdg-open received, waiting up to a few seconds for `count`
  // of them: the opener runs detached and may still be starting.
  std::vector<std::string> Opened(size_t count) const {
    std::vector<std::string> lines;
    for (int attempt = 0; attempt < 500; ++attempt) {
      lines.clear();
      std::ifstream in(m_root / "opened");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }

 private:
  void WriteScript(const std::string& name, const std::string& text) {
    WriteFile(m_root / name, text);
    chmod((m_root / name).c_str(), 0755);
  }

  fs::path m_root;
  std::string m_oldPath;
};

}  // namespace testsupport
