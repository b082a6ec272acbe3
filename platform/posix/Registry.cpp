// The current user's registry as a registry export file (see Registry.h).
#include "platform/Registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/RegistryDocument.h"

namespace platform {
namespace {

constexpr const char* kUserRoot = "HKEY_CURRENT_USER\\";

// Read-modify-write of the file is serialised inside the process.
std::mutex g_registryLock;

std::string DefaultRegistryFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored and HOME/.config used instead.
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/korvane/registry.reg";
}

// Creates the folders above `path` (the file itself is not created).
bool MakeParentFolders(const std::string& path) {
  // The search starts past the root slash: /a/b/c.reg makes /a, then /a/b, and stops because no
  // slash follows the file name.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Missing is kept apart from Unreadable because a change may start a new file only in the first
// case; doing so in the second would wipe stored values.
enum class LoadResult { Missing, Loaded, Unreadable };

LoadResult LoadDocument(const std::string& path, RegistryDocument& document) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    struct stat status {};
    return stat(path.c_str(), &status) != 0 && errno == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
  }
  document.Parse(text);
  return LoadResult::Loaded;
}

// Loads the document for a change: a missing file starts empty; a file that
// could not be read or understood completely must not be overwritten.
int LoadForChange(const std::string& path, RegistryDocument& document) {
  switch (LoadDocument(path, document)) {
    case LoadResult::Missing: document.InitEmpty(); return kRegOk;
    case LoadResult::Unreadable: return kRegAccessDenied;
    case LoadResult::Loaded: return document.IsComplete() ? kRegOk : kRegCorrupt;
  }
  return kRegAccessDenied;
}

int Store(const std::string& path, const RegistryDocument& document) {
  if (!MakeParentFolders(path)) return kRegAccessDenied;
  return ReplaceFileAtomically(path, document.Serialize(), 0600) ? kRegOk : kRegAccessDenied;
}

// Holds just two paths and no file content. Each call loads the document again under the lock, so
// it sees what other keys or processes have stored since, and a key object stays usable after the
// file is replaced.
class FileRegistryKey : public RegistryKey {
 public:
  FileRegistryKey(std::string path, std::string keyPath)
      : m_path(std::move(path)), m_keyPath(std::move(keyPath)) {}

  int Query(const std::string& name, RegValue& value) const override {
    std::lock_guard<std::mutex> lock(g_registryLock);
    RegistryDocument document;
    // An unreadable file also counts as not found here. Unlike a change, a query accepts a
    // document that was only partly understood.
    if (LoadDocument(m_path, document) != LoadResult::Loaded) return kRegNotFound;
    return document.Query(m_keyPath, name, value);
  }

  int SetDword(const std::string& name, uint32_t value) override {
    RegValue v;
    v.type = RegType::Dword;
    v.dword = value;
    return Set(name, v);
  }

  int SetString(const std::string& name, const std::string& value) override {
    RegValue v;
    v.type = RegType::String;
    v.text = value;
    return Set(name, v);
  }

 private:
  int Set(const std::string& name, const RegValue& value) {
    // Held from load to store: otherwise two calls could read the same text and the later store
    // would undo the earlier one. The mutex is not recursive, so SetDword and SetString leave the
    // locking to this method.
    std::lock_guard<std::mutex> lock(g_registryLock);
    RegistryDocument document;
    int result = LoadForChange(m_path, document);
    if (result != kRegOk) return result;
    result = document.SetValue(m_keyPath, name, value);
    if (result != kRegOk) return result;
    return Store(m_path, document);
  }

  std::string m_path;
  std::string m_keyPath;
};

}  // namespace

// Looked up anew on each open; a key already opened keeps its path.
std::string RegistryFilePath() {
  const char* overridePath = std::getenv("TAV4_REGISTRY_FILE");
  if (overridePath != nullptr && overridePath[0] != '\0') return overridePath;
  return DefaultRegistryFile();
}

int OpenUserKeyForRead(const std::string& subKey, std::unique_ptr<RegistryKey>& key) {
  // Cleared first, so the caller holds no key unless the result is kRegOk.
  key.reset();
  std::string path = RegistryFilePath();
  std::string keyPath = kUserRoot + subKey;
  std::lock_guard<std::mutex> lock(g_registryLock);
  RegistryDocument document;
  LoadResult loaded = LoadDocument(path, document);
  if (loaded == LoadResult::Unreadable) return kRegAccessDenied;
  if (loaded == LoadResult::Missing || !document.HasKey(keyPath)) return kRegNotFound;
  key = std::make_unique<FileRegistryKey>(path, keyPath);
  return kRegOk;
}

int CreateUserKey(const std::string& subKey, std::unique_ptr<RegistryKey>& key) {
  key.reset();
  std::string path = RegistryFilePath();
  std::string keyPath = kUserRoot + subKey;
  std::lock_guard<std::mutex> lock(g_registryLock);
  RegistryDocument document;
  int result = LoadForChange(path, document);
  if (result == kRegCorrupt && document.HasKey(keyPath)) result = kRegOk;  // opening changes nothing
  if (result != kRegOk) return result;
  // The file is written only when the key is new, so opening an existing one needs no write
  // access. A failed store yields no key, as the added entry exists in memory alone.
  if (!document.HasKey(keyPath)) {
    document.AddKey(keyPath);
    result = Store(path, document);
    if (result != kRegOk) return result;
  }
  key = std::make_unique<FileRegistryKey>(path, keyPath);
  return kRegOk;
}

}  // namespace platform
