#pragma once
// The minute row of one recording file (time range, picture count, size),
// with one repair of a damaged file: read from the disk, or from the file's
// header region read once (one open and one read of the file where the disk
// reads open it up to six times). A region whose read failed leaves each
// answer to the reading on the disk.
#include <string>

#include "recovery/common/IdxRecords.h"
#include "recovery/common/RecoverLog.h"
#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/recfile/TavRegionCache.h"

// Fills rec.start_time, end_time, img and size from the file at `path`, the
// file of `rec` (rec_id, cam_id, hour, minute) on `day`, repairing a damaged
// file once. 0; -1 unreadable even after the repair; -2, -3, -4 a start, end
// or count text that is not digits; kTavIoError. Logs through `log`.
// GetCNTInfo (recovery/store) finds the path in the store.
int GetCNTInfoAt(const std::string& path, int day, _struct_cnt_info& rec, CRecoverLog& log);

// GetCNTInfoAt with the same results, repairs and log lines, reading the file's
// header region once: taken from `cache` when the file before it read it
// ahead, and the next minute's file kept there in turn. `region` is left
// with the file's region as it is after the call (read again after a
// repair), for SoundOfRegion and ResolutionOfRegion.
int GetCNTInfoFastAt(const std::string& path, int day, _struct_cnt_info& rec, CRecoverLog& log,
                     CTavRegionCache& cache, CTavHeaderRegion& region);
