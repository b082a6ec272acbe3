#pragma once
// Cameras that are no longer configured, and the removal of their files.
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"
#include "recovery/common/RecoverLog.h"

class CFileDisposal;

// True when section "CAMERA_%05d" of config4.ini holds a non-empty Address.
bool IsCameraRegistered(int cam);

// Deletes the recording files named by `rows` below `folder`; a file that
// cannot be deleted is left. Always 0.
int DeleteData(const std::string& folder, int day, int cam, const std::vector<_struct_cnt_info>& rows);
// The same, each file leaving through `disposal` (deleted or quarantined).
int DeleteData(const std::string& folder, int day, int cam, const std::vector<_struct_cnt_info>& rows,
               const CFileDisposal& disposal, CRecoverLog& log);

// A purge tells registered cameras by config4.ini; without the file's text
// every camera would count as unregistered and every recording would go.
// True when config4.ini (g_strConfigPath) can be read and registers at least
// one camera (a camera section with an Address).
bool CanTellRegisteredCameras();

// Refuses a purge that CanTellRegisteredCameras rules out: logs ERR
// "{3022}" under `module` and returns the text that tells the user.
std::string RefusePurge(CRecoverLog& log, const char* module);
