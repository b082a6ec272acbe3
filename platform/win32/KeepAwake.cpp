#include "platform/KeepAwake.h"

#include <windows.h>

namespace platform {
namespace {

// The request binds the thread that made it; the tool makes it on its main
// thread, which lives as long as the run.
class ExecutionStateRequest : public SleepInhibitor {
 public:
  ExecutionStateRequest() = default;
  ExecutionStateRequest(const ExecutionStateRequest&) = delete;
  ExecutionStateRequest& operator=(const ExecutionStateRequest&) = delete;
  ~ExecutionStateRequest() override { SetThreadExecutionState(ES_CONTINUOUS); }
};

}  // namespace

std::unique_ptr<SleepInhibitor> KeepSystemAwake(const std::string&, const std::string&) {
  if (SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) return nullptr;
  return std::make_unique<ExecutionStateRequest>();
}

}  // namespace platform
