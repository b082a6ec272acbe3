/*
 * Compares the plain parameter with the token from the registry, which is read afresh on each
 * check.
 */
#include "recovery/app/gui/StartToken.h"

#include <memory>

#include "platform/Registry.h"
#include "recovery/app/MyCommandLineInfo.h"

std::string ReadStartToken() {
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) != platform::kRegOk || !key) {
    return kStartToken;
  }
  platform::RegValue value;
  // A value that is missing, of another type or empty is treated like a missing key: the built-in
  // token applies.
  if (key->Query(kStartTokenValueName, value) != platform::kRegOk ||
      value.type != platform::RegType::String || value.text.empty()) {
    return kStartToken;  // an empty token would let any start pass
  }
  return value.text;
}

bool IsValidStartToken(const std::string& plainParameter) {
  const std::string token = ReadStartToken();
  return plainParameter == token;
}
