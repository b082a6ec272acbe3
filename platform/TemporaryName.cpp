/*
 * Builds and takes apart the names of temporary files. The search pattern is looser than the form
 * itself, so names it finds still have to pass ReplacedNameOfTemporary. All functions share the
 * constants below, which keeps created names recognisable.
 */
#include "platform/TemporaryName.h"

#include "platform/PathSeparator.h"

namespace platform {
namespace {

constexpr char kMarker[] = ".rb4tmp-";
constexpr size_t kMarkerLength = sizeof(kMarker) - 1;
// mkstemp's random part: exactly six of these.
constexpr size_t kRandomLength = 6;
constexpr char kRandomAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

std::string TemporaryPatternBeside(const std::string& target) {
  const size_t slash = target.find_last_of(kPathSeparator);
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return folder + "." + name + kMarker + std::string(kRandomLength, 'X');
}

std::string ReplacedNameOfTemporary(const std::string& name) {
  // Dot, marker and random part take 1 + 8 + 6 = 15 characters; at least one more must remain for
  // the replaced name. This also keeps the subtractions below from wrapping.
  if (name.size() <= 1 + kMarkerLength + kRandomLength || name[0] != '.') return "";
  const size_t random = name.size() - kRandomLength;
  if (name.find_first_not_of(kRandomAlphabet, random) != std::string::npos) return "";
  const size_t marker = random - kMarkerLength;
  if (name.compare(marker, kMarkerLength, kMarker) != 0) return "";
  // For ".a.rb4tmp-Ab12Cd" the marker starts at 2, which leaves "a".
  return name.substr(1, marker - 1);
}

std::string TemporarySearchPattern() { return std::string(".*") + kMarker + std::string(kRandomLength, '?'); }

}  // namespace platform
