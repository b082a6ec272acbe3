// tavrecover: rebuilds the index databases of a save folder from the command
// line, with the same recovery run as Rebuild4 but without a window.
#include <atomic>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Terminal.h"
#include "tools/tavrecover/TavRecoverOptions.h"
#include "tools/tavrecover/TavRecoverRun.h"
#include "tools/tavrecover/TavRecoverTexts.h"

namespace {

// Set by the first Ctrl+C (or SIGTERM): the run cancels, which puts the day
// in work back as it was.
std::atomic<bool> g_interrupted{false};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
  tavrecover::Options options;
  std::string error;
  if (!tavrecover::ParseOptions(args, options, error)) {
    std::cerr << "tavrecover: " << error << '\n' << tavrecover::UsageText();
    return tavrecover::kExitUsage;
  }
  if (options.showHelp) {
    std::cout << tavrecover::HelpText();
    return tavrecover::kExitCompleted;
  }
  if (options.showVersion) {
    std::cout << tavrecover::VersionText() << '\n';
    return tavrecover::kExitCompleted;
  }
  // The texts come from beside the program itself, before --tool-dir moves
  // the program path.
  tavrecover::ToolTexts texts;
  platform::CatchStopRequests(g_interrupted);
  tavrecover::RunIo io{std::cout,      std::cerr,      platform::StandardOutputIsTerminal(),
                       &g_interrupted, texts.Source(), 100};
  return tavrecover::RunRecovery(options, io);
}
