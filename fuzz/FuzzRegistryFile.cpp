// The registry file reader on an arbitrary registry export file: reading a
// value never crashes; a file understood completely is written back byte for
// byte; a changed value reads back and leaves the file understood.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Registry.h"
#include "platform/RegistryDocument.h"

namespace {

const std::string kKeyPath = std::string("HKEY_CURRENT_USER\\") + platform::kRecorderRegistryKey;

void QueryThroughKey(const fuzz::ScratchFolder& folder, const uint8_t* data, size_t size) {
  const std::string path = folder.Write("registry.reg", data, size);
  if (path.empty()) return;
  // A fuzz target runs on one thread.
  ::setenv("TAV4_REGISTRY_FILE", path.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
  std::unique_ptr<platform::RegistryKey> key;
  if (platform::OpenUserKeyForRead(platform::kRecorderRegistryKey, key) == platform::kRegOk) {
    platform::RegValue value;
    for (const char* name : {"Language", "LanguageClient", "InstallLocation", "LOG_LEVEL", ""})
      key->Query(name, value);
  }
  if (platform::CreateUserKey(platform::kRecorderRegistryKey, key) == platform::kRegOk) {
    // A store not understood completely refuses every write (kRegCorrupt).
    platform::RegValue value;
    fuzz::Expect(key->SetDword("LOG_LEVEL", 3) != platform::kRegOk ||
                     (key->Query("LOG_LEVEL", value) == platform::kRegOk &&
                      value.type == platform::RegType::Dword && value.dword == 3),
                 "a written DWORD reads back through the key");
  }
  // NOLINTNEXTLINE(concurrency-mt-unsafe)
  ::setenv("TAV4_REGISTRY_FILE", (fuzz::ProcessFolder() + "/registry.reg").c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  platform::RegistryDocument document;
  const bool parsed = document.Parse(text);
  platform::RegValue value;
  document.Query(kKeyPath, "Language", value);
  if (parsed && document.IsComplete()) {
    fuzz::Expect(document.Serialize() == text, "an understood file is written back unchanged");
    platform::RegValue written;
    written.type = platform::RegType::String;
    written.text = "C:\\Program Files\\TAV4 \"x\"";
    fuzz::Expect(document.SetValue(kKeyPath, "InstallLocation", written) == platform::kRegOk,
                 "a string value can be set");
    platform::RegistryDocument reread;
    fuzz::Expect(reread.Parse(document.Serialize()) && reread.IsComplete(), "the changed file is understood");
    platform::RegValue back;
    fuzz::Expect(reread.Query(kKeyPath, "InstallLocation", back) == platform::kRegOk &&
                     back.type == platform::RegType::String && back.text == written.text,
                 "the set value reads back");
  }
  fuzz::ScratchFolder folder;
  QueryThroughKey(folder, data, size);
  return 0;
}
