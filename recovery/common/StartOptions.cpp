// The process-wide start options, set while the command line is parsed.
#include "recovery/common/StartOptions.h"

int g_nSelectDate = 0;
bool g_bAutoMode = false;
bool g_bCoreOnly = false;
std::string g_strRecoverPath;
void* g_hSingleInstanceMutex = nullptr;
