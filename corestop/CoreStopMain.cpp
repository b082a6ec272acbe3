// CoreStop4: tells the user, then closes the running recorder core. Takes
// no arguments; the exit code is 0, or 1 when the language library or the
// class library failed.
#include <cstdio>
#include <memory>
#include <string>

#include "corestop/CoreStop.h"
#include "corestop/CoreStopQt.h"
#include "platform/MessageBox.h"

int main(int argc, char** argv) {
  std::unique_ptr<QApplication> app;
  corestop::CoreStopEnvironment environment;
  environment.initClassLibrary = [&] { return corestop::StartQtApplication(argc, argv, app); };
  environment.writeLine = [](const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    (void)std::fflush(stdout);  // standard output is the only place that could say it failed
  };
  int exitCode = corestop::RunCoreStop(environment);
  platform::SetMessageBoxHandler({});
  return exitCode;
}
