// The named lock as a Win32 mutex: the system drops it when the holder's
// process ends, and "Global\" names are shared by every session.
#include "platform/NamedLock.h"

#include <cstdint>

#include "platform/win32/WideText.h"

namespace platform {
namespace {

// Kernel handles keep their meaning in 32 bits (so 32- and 64-bit programs
// can share them), so the int member holds one.
int HandleToInt(HANDLE handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }
HANDLE IntToHandle(int value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }

}  // namespace

NamedLock::~NamedLock() {
  HANDLE mutex = IntToHandle(m_fd);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

// No folder: the mutex lives in the system's object namespace.
std::string NamedLockFolder(const std::string&) { return {}; }

std::unique_ptr<NamedLock> CreateNamedLock(const std::string& name, bool* alreadyHeld) {
  if (alreadyHeld != nullptr) *alreadyHeld = false;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, win32::Widen(name).c_str());
  if (mutex == nullptr) {
    // A mutex of another user in the global namespace cannot be opened: held.
    if (alreadyHeld != nullptr) *alreadyHeld = GetLastError() == ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    if (alreadyHeld != nullptr) *alreadyHeld = true;
    CloseHandle(mutex);
    return nullptr;
  }
  return std::unique_ptr<NamedLock>(new NamedLock(HandleToInt(mutex)));
}

void CloseNamedLockHandle(void*& handle) {
  delete static_cast<NamedLock*>(handle);
  handle = nullptr;
}

}  // namespace platform
