#pragma once
// The command line of the recovery tool: the start token as the plain
// parameter and the flags that set the start options.
#include <string>

#include "platform/CommandLineInfo.h"

// The text the recorder passes as the plain parameter when it starts the
// tool, compared exactly and with case.
inline constexpr const char kStartToken[] = "Kv4RbLd-7Qx2Tm9Wz3Ph";

class CMyCommandLineInfo : public CCommandLineInfo {
 public:
  // Plain parameters replace each other (the last one counts); flags set
  // g_nSelectDate ("d<number>"), g_bAutoMode ("automode"), g_bCoreOnly
  // ("coreonly") and g_strRecoverPath ("RecoverPath=<folder>").
  void ParseParam(const char* param, bool isFlag, bool isLast) override;
};
