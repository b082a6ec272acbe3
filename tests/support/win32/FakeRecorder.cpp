/*
 * Runs the fake recorder as a child process and sets registry values for one test. The child is
 * told two file paths, one for what it records and one whose appearance says that it is ready, so
 * the test follows it through files alone. Each registry write first saves what the value held,
 * and the destructor uses these notes to undo the writes.
 */
#include "tests/support/win32/FakeRecorder.h"

#include "platform/PathSeparator.h"
#include "platform/Registry.h"
#include "platform/win32/WideText.h"
#include "tests/support/TempFolder.h"

namespace testsupport {
namespace {

std::wstring RecorderKey() { return platform::win32::Widen(platform::kRecorderRegistryKey); }

}  // namespace

FakeRecorderProcess::FakeRecorderProcess(const std::string& program, const std::string& folder,
                                         const std::string& name, std::vector<std::string> options)
    : m_record(platform::JoinPath(folder, name + ".txt")),
      m_ready(platform::JoinPath(folder, name + ".ready")) {
  options.insert(options.end(), {"--record", m_record, "--ready", m_ready, "--lifetime-ms", "60000"});
  m_process = std::make_unique<ChildProcess>(program, options);
}

bool FakeRecorderProcess::Ready() const {
  // A failed start answers at once instead of waiting out the limit.
  return m_process->Started() && WaitUntil([&] { return Exists(m_ready); });
}

std::string FakeRecorderProcess::Record() const { return ReadFile(m_record); }

RecorderSetting::~RecorderSetting() {
  for (const Saved& saved : m_saved) {
    if (saved.old) {
      RegSetKeyValueW(HKEY_CURRENT_USER, RecorderKey().c_str(), saved.name.c_str(), saved.old->first,
                      saved.old->second.data(), static_cast<DWORD>(saved.old->second.size()));
    } else {
      // The value did not exist before, so undoing means deleting it.
      RegDeleteKeyValueW(HKEY_CURRENT_USER, RecorderKey().c_str(), saved.name.c_str());
    }
  }
}

void RecorderSetting::SetDword(const std::string& name, DWORD value) {
  Set(name, REG_DWORD, &value, sizeof(value));
}

void RecorderSetting::SetText(const std::string& name, const std::string& value) {
  const std::wstring text = platform::win32::Widen(value);
  // The registry counts bytes and wants the closing zero counted too: "ab" gives (2 + 1) * 2 = 6.
  Set(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void RecorderSetting::Set(const std::string& name, DWORD type, const void* data, DWORD size) {
  Saved saved{platform::win32::Widen(name), std::nullopt};
  std::vector<BYTE> old(4096);
  DWORD oldType = 0, oldSize = static_cast<DWORD>(old.size());
  // RRF_NOEXPAND reads a text with %NAME% parts as it is stored, so that the same text goes back.
  if (RegGetValueW(HKEY_CURRENT_USER, RecorderKey().c_str(), saved.name.c_str(), RRF_RT_ANY | RRF_NOEXPAND,
                   &oldType, old.data(), &oldSize) == ERROR_SUCCESS) {
    old.resize(oldSize);
    saved.old = std::make_pair(oldType, std::move(old));
  }
  m_saved.push_back(std::move(saved));
  RegSetKeyValueW(HKEY_CURRENT_USER, RecorderKey().c_str(), m_saved.back().name.c_str(), type, data, size);
}

}  // namespace testsupport
