#pragma once
// Shared pieces of the fuzz targets: one private temporary folder per fuzzing
// process, the tool's program path, log folder and registry file pointed into
// it, and input helpers. The folder is removed at exit(); libFuzzer's timed
// runs end with _Exit, so fuzz/run gives each target a folder of its own as
// TMPDIR and removes that.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fuzz {

// Creates the process's private folder on first use and points the program
// path ("<folder>/Rebuild4") and TAV4_REGISTRY_FILE into it, so logs, index
// trees and registry writes never land in the repository or the user's home.
const std::string& ProcessFolder();

// A fresh, empty sub-folder of the process folder for one input, removed with
// everything in it by the destructor. While it lives, the program path points
// into it, so the log files written for the input are removed with it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // Path of `name` inside the folder.
  std::string File(const std::string& name) const;
  // Writes `size` bytes to `name` inside the folder; gives its path, or an
  // empty text when the file cannot be written.
  std::string Write(const std::string& name, const uint8_t* data, size_t size) const;

 private:
  std::string m_path;
};

// Splits one input into two: the first two bytes (little-endian) give the
// length of the first part, the rest after it is the second part. Inputs too
// short for the prefix give two empty parts.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SplitInTwo(const uint8_t* data, size_t size);
// The opposite of SplitInTwo, for writing seeds.
std::vector<uint8_t> JoinTwo(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second);

// Stops the process with a message when an expectation of the target fails,
// so libFuzzer records it as a crash with the input.
[[noreturn]] void ExpectationFailed(const char* what);
// Inline, so that the static analyser sees that a failed expectation ends
// the run.
inline void Expect(bool condition, const char* what) {
  if (!condition) ExpectationFailed(what);
}

}  // namespace fuzz
