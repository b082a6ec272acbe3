// Temporary folders and input helpers of the fuzz targets.
#include "fuzz/FuzzSupport.h"

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/ProgramPath.h"

namespace fuzz {
namespace {

std::string MakeTemporaryFolder(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const char* made = ::mkdtemp(name.data());
  if (made == nullptr) {
    std::fprintf(stderr, "fuzz: cannot create a temporary folder below %s\n", parent.c_str());
    std::abort();
  }
  return made;
}

// Owns the process folder; removing it at normal exit keeps /tmp clean after
// timed runs. A crashing run leaves it behind for inspection.
struct ProcessFolderOwner {
  ProcessFolderOwner() {
    path = MakeTemporaryFolder(std::filesystem::temp_directory_path().string(), "rbfuzz_");
    platform::SetModuleFilePathForTesting(path + "/Rebuild4");
    // Before the target's first input: one thread.
    ::setenv("TAV4_REGISTRY_FILE", (path + "/registry.reg").c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  }
  ProcessFolderOwner(const ProcessFolderOwner&) = delete;
  ProcessFolderOwner& operator=(const ProcessFolderOwner&) = delete;
  ~ProcessFolderOwner() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

const std::string& ProcessFolder() {
  static ProcessFolderOwner owner;
  return owner.path;
}

// The program path follows the scratch folder, so the log files of one input
// go with it instead of growing over a long run.
ScratchFolder::ScratchFolder() : m_path(MakeTemporaryFolder(ProcessFolder(), "in_")) {
  platform::SetModuleFilePathForTesting(m_path + "/Rebuild4");
}

ScratchFolder::~ScratchFolder() {
  platform::SetModuleFilePathForTesting(ProcessFolder() + "/Rebuild4");
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string ScratchFolder::File(const std::string& name) const { return m_path + "/" + name; }

std::string ScratchFolder::Write(const std::string& name, const uint8_t* data, size_t size) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  return out ? path : std::string();
}

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SplitInTwo(const uint8_t* data, size_t size) {
  if (size < 2) return {};
  const size_t rest = size - 2;
  const size_t firstLength = std::min<size_t>(data[0] | (size_t{data[1]} << 8), rest);
  const uint8_t* first = data + 2;
  return {std::vector<uint8_t>(first, first + firstLength),
          std::vector<uint8_t>(first + firstLength, data + size)};
}

std::vector<uint8_t> JoinTwo(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
  const size_t firstLength = std::min<size_t>(first.size(), 0xffff);
  std::vector<uint8_t> joined = {static_cast<uint8_t>(firstLength & 0xff),
                                 static_cast<uint8_t>(firstLength >> 8)};
  joined.insert(joined.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(firstLength));
  joined.insert(joined.end(), second.begin(), second.end());
  return joined;
}

void ExpectationFailed(const char* what) {
  std::fprintf(stderr, "fuzz: expectation failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
