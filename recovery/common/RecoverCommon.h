#pragma once
// The common module's own process-wide log object, built at program start;
// the configuration reader writes through it (module "RecoverCommon").
#include "recovery/common/RecoverLog.h"

extern CRecoverLog g_CommonLog;
