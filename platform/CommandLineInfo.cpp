/*
 * Turns the program's arguments into ParseParam calls: the argc form copies them without the
 * program name and passes them to the vector form, which takes one leading "/" or "-" off each
 * flag.
 */
#include "platform/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* param, bool isFlag, bool /*isLast*/) {
  if (!isFlag && m_strFileName.empty()) m_strFileName = param;
}

void ParseCommandLine(const std::vector<std::string>& arguments, CCommandLineInfo& info) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const char* param = arguments[i].c_str();
    // An empty argument has the terminating zero here and so counts as plain; a lone "-" is a flag
    // with empty text.
    bool isFlag = param[0] == '/' || param[0] == '-';
    info.ParseParam(isFlag ? param + 1 : param, isFlag, i + 1 == arguments.size());
  }
}

void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info) {
  std::vector<std::string> arguments;
  // A null entry becomes an empty text, since a string must not be built from null.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  ParseCommandLine(arguments, info);
}
