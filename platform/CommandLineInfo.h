#pragma once
// The program's arguments handed out one at a time, the way the Windows
// class library splits a command line: an argument that begins with "/" or
// "-" is a flag and is passed without that character.
#include <string>
#include <vector>

class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;

  // Called once for each argument after the program name, in order. This
  // base keeps the first plain parameter as the file name and ignores flags.
  virtual void ParseParam(const char* param, bool isFlag, bool isLast);

  // The plain parameter.
  std::string m_strFileName;
};

// Feeds argv[1..argc-1] to info.ParseParam.
void ParseCommandLine(int argc, const char* const* argv, CCommandLineInfo& info);
// Feeds the arguments (without the program name) to info.ParseParam.
void ParseCommandLine(const std::vector<std::string>& arguments, CCommandLineInfo& info);
