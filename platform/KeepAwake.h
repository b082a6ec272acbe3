#pragma once
// Keeps the system from going to sleep while the tool runs. On Linux this is
// a logind sleep inhibitor where the system offers one; elsewhere nothing.
#include <memory>
#include <string>

namespace platform {

class SleepInhibitor {
 public:
  virtual ~SleepInhibitor() = default;  // ends the inhibition
};

// None when the system offers no way (the tool runs on regardless). The
// inhibition also ends with the process.
std::unique_ptr<SleepInhibitor> KeepSystemAwake(const std::string& who, const std::string& why);

}  // namespace platform
