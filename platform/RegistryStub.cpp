// Placeholder until the registry file store lands.
#include "platform/Registry.h"
namespace platform {
int OpenUserKeyForRead(const std::string&, std::unique_ptr<RegistryKey>& key) { key.reset(); return kRegNotFound; }
int CreateUserKey(const std::string&, std::unique_ptr<RegistryKey>& key) { key.reset(); return kRegAccessDenied; }
}  // namespace platform
