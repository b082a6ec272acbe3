// Placeholder until the profile file functions land.
#include "platform/Profile.h"
namespace platform {
// Opens no file: the default is the answer for every section and key, and its length is the count.
unsigned GetPrivateProfileStringA(const std::string&, const std::string&, const std::string& d,
                                  std::string& out, const std::string&, unsigned) { out = d; return static_cast<unsigned>(out.size()); }
int GetPrivateProfileIntA(const std::string&, const std::string&, int d, const std::string&) { return d; }
// Stores nothing, so each call reports failure.
bool WritePrivateProfileStringA(const std::string&, const std::string&, const std::string&, const std::string&) { return false; }
}  // namespace platform
