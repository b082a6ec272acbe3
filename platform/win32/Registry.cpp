// The current user's real registry (HKEY_CURRENT_USER).
#include "platform/Registry.h"

#include <vector>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Closes a registry key on every path out of a scope.
class KeyHandle {
 public:
  // Owns an open key; copying is deleted because two owners would close it twice.
  explicit KeyHandle(HKEY key) : m_key(key) {}
  ~KeyHandle() { RegCloseKey(m_key); }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  HKEY get() const { return m_key; }

 private:
  HKEY m_key;
};

// A string value as stored, without the terminating zeros the writer may
// or may not have put there.
std::string TextOfStringValue(const std::vector<BYTE>& data) {
  // The size is in bytes and an odd last byte is dropped: 7 bytes give three characters.
  std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return win32::Narrow(text);
}

// One open key; failures come back as the Win32 status cast to int.
class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(HKEY key) : m_key(key) {}

  int Query(const std::string& name, RegValue& value) const override {
    value = RegValue{};
    const std::wstring wideName = win32::Widen(name);
    DWORD type = REG_NONE;
    DWORD size = 0;
    // Without a buffer this only reports the size; a missing value fails here and skips the loop.
    LSTATUS status = RegQueryValueExW(m_key.get(), wideName.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: ask again with the new size.
    std::vector<BYTE> data;
    // If a value grows from 10 to 20 bytes in between, the read gives ERROR_MORE_DATA and sets
    // `size` to 20 for the next round.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      data.resize(size);
      status = RegQueryValueExW(m_key.get(), wideName.c_str(), nullptr, &type, data.data(), &size);
      if (status == ERROR_SUCCESS) break;
    }
    if (status != ERROR_SUCCESS) return static_cast<int>(status);
    // The value may also have shrunk; bytes past `size` are not its data.
    data.resize(size);
    if (type == REG_DWORD && size == sizeof(DWORD)) {
      value.type = RegType::Dword;
      value.dword = *reinterpret_cast<const DWORD*>(data.data());
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
      // REG_EXPAND_SZ text keeps its %NAME% parts unexpanded.
      value.type = RegType::String;
      value.text = TextOfStringValue(data);
    } else {
      // Still a success. A REG_DWORD of a size other than 4 lands here too.
      value.type = RegType::Other;
    }
    return kRegOk;
  }

  int SetDword(const std::string& name, uint32_t value) override {
    const DWORD data = value;
    return static_cast<int>(RegSetValueExW(m_key.get(), win32::Widen(name).c_str(), 0, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&data), sizeof(data)));
  }

  int SetString(const std::string& name, const std::string& value) override {
    const std::wstring text = win32::Widen(value);
    // Bytes, with the terminating zero counted: "abc" takes (3 + 1) * 2 = 8.
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    return static_cast<int>(RegSetValueExW(m_key.get(), win32::Widen(name).c_str(), 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(text.c_str()), bytes));
  }

 private:
  KeyHandle m_key;
};

}  // namespace

// A missing key is an error, not created, and `key` stays null. With read rights only, the setters
// fail on this key.
int OpenUserKeyForRead(const std::string& subKey, std::unique_ptr<RegistryKey>& key) {
  key.reset();
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, win32::Widen(subKey).c_str(), 0, KEY_READ, &opened);
  if (status != ERROR_SUCCESS) return static_cast<int>(status);
  key = std::make_unique<Win32RegistryKey>(opened);
  return kRegOk;
}

// Opens the key if it exists, else creates it with any missing parents; the caller is not told
// which.
int CreateUserKey(const std::string& subKey, std::unique_ptr<RegistryKey>& key) {
  key.reset();
  HKEY created = nullptr;
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, win32::Widen(subKey).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &created, nullptr);
  if (status != ERROR_SUCCESS) return static_cast<int>(status);
  key = std::make_unique<Win32RegistryKey>(created);
  return kRegOk;
}

// The registry is the system's own: no file stands for it.
std::string RegistryFilePath() { return "HKEY_CURRENT_USER"; }

}  // namespace platform
