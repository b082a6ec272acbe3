// The recovery tool's command-line parser on arbitrary arguments (the input
// split at zero bytes and line ends).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "recovery/app/MyCommandLineInfo.h"
#include "recovery/common/StartOptions.h"

// Parses each input twice, first as a vector of strings and then as an argv array with a program
// name in front, and ends the run when the two parses give different file names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One empty argument to start with keeps back() valid from the first byte: "a\n\nb" becomes "a",
  // "" and "b".
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0' || c == '\n') arguments.emplace_back();
    else arguments.back().push_back(c);
  }
  g_nSelectDate = 0;
  g_bAutoMode = false;
  g_bCoreOnly = false;
  g_strRecoverPath.clear();

  CMyCommandLineInfo info;
  ParseCommandLine(arguments, info);

  std::vector<const char*> argv = {"Rebuild4"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  CMyCommandLineInfo again;
  ParseCommandLine(static_cast<int>(argv.size()), argv.data(), again);
  fuzz::Expect(again.m_strFileName == info.m_strFileName, "both entry points see the same token");
  return 0;
}
