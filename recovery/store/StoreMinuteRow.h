#pragma once
// GetCNTInfo and GetCNTInfoFast: the minute row of a recording file found by
// its place in the store (save folder, day, camera, hour, minute, recording).
#include <string>

#include "recovery/common/IdxRecords.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/recfile/FileInfo.h"

// Fills rec.start_time, end_time, img and size from the file of `rec`
// (rec_id, cam_id, hour, minute) below the save folder `root`, repairing a
// damaged file once: GetCNTInfoAt on the file's store path.
int GetCNTInfo(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log);

// GetCNTInfoFastAt on the file's store path.
int GetCNTInfoFast(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log,
                   CTavRegionCache& cache, CTavHeaderRegion& region);
