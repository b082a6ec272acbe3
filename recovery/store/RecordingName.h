#pragma once
// The name of a recording file: "MM_<recording id>.tav".
#include <string>

#include "recovery/common/IdxRecords.h"

// Resets `row` and fills its minute and rec_id from a file name without its
// folder. 0, or -1 when the name is not a recording file's name.
int GetRecIDandMinFromFile(_struct_cnt_info& row, const std::string& name);
