// The version resource of a Windows program or library (VERSIONINFO), read
// from the file on disk by the system's version functions.
#include "platform/LanguageLibraryVersion.h"

#include <cstdio>
#include <vector>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// One value of the resource; nullptr when it is not there.
const void* QueryValue(std::vector<BYTE>& resource, const std::wstring& name, UINT& length) {
  // The value returned points into `resource`, so it is good only while that buffer lives
  // unchanged.
  void* value = nullptr;
  length = 0;
  if (!VerQueryValueW(resource.data(), name.c_str(), &value, &length) || length == 0) return nullptr;
  return value;
}

// The translation is optional: without it the record keeps its defaults and ReadFileVersionRecord
// still succeeds.
void ReadTranslation(std::vector<BYTE>& resource, FileVersionRecord& record) {
  UINT length = 0;
  const auto* pair = static_cast<const WORD*>(QueryValue(resource, L"\\VarFileInfo\\Translation", length));
  // Only the first language and code page pair is used, so 4 bytes are enough.
  if (pair == nullptr || length < 2 * sizeof(WORD)) return;
  record.hasTranslation = true;
  record.language = pair[0];
  record.codePage = pair[1];
  wchar_t name[64];
  // Language 0x0409 with code page 0x04b0 gives the block name 040904b0.
  std::swprintf(name, 64, L"\\StringFileInfo\\%04x%04x\\PrivateBuild", record.language, record.codePage);
  const auto* text = static_cast<const wchar_t*>(QueryValue(resource, name, length));
  // For a string `length` counts characters, not bytes; wcsnlen stops at the terminator and never
  // reads past that count.
  if (text != nullptr) record.privateBuild = win32::Narrow(std::wstring(text, wcsnlen(text, length)));
}

}  // namespace

bool ReadFileVersionRecord(const std::string& path, FileVersionRecord& record) {
  record = FileVersionRecord{};
  const std::wstring file = win32::Widen(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<BYTE> resource(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, resource.data())) return false;
  UINT length = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(QueryValue(resource, L"\\", length));
  // The size and signature are checked before any version field is read.
  if (fixed == nullptr || length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE)
    return false;
  // Each DWORD packs two parts, high word first: 0x00020005 in dwFileVersionMS gives 2 and 5.
  record.version[0] = HIWORD(fixed->dwFileVersionMS);
  record.version[1] = LOWORD(fixed->dwFileVersionMS);
  record.version[2] = HIWORD(fixed->dwFileVersionLS);
  record.version[3] = LOWORD(fixed->dwFileVersionLS);
  ReadTranslation(resource, record);
  return true;
}

}  // namespace platform
