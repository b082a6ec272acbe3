#pragma once
// Cameras that are no longer configured, and the removal of their files.
#include <string>
#include <vector>

#include "recovery/indexdb/IdxRecords.h"

// True when section "CAMERA_%05d" of config4.ini holds a non-empty Address.
bool IsCameraRegistered(int cam);

// Deletes the recording files named by `rows` below `folder`; a file that
// cannot be deleted is left. Always 0.
int DeleteData(const std::string& folder, int day, int cam,
               const std::vector<_struct_cnt_info>& rows);
