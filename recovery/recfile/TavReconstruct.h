#pragma once
// ReconstructTav: the repair of a damaged recording file, made on a hidden
// copy that replaces the file only when the whole repair succeeded.
#include <string>

#include "recovery/recfile/TavFormat.h"

// Repairs the file so that its tables, its length and its data agree again.
// The repair works on a hidden copy beside the file that replaces it in one
// rename, so the file is either the original or the whole repair. The copy
// gets only what the repaired file keeps (all of the data where a rescan must
// search it), and never the zero bytes of a sparse file. 0 on
// success, -1 when the file cannot be repaired, kTavIoError when a file
// operation failed; on both failures the file is unchanged.
int ReconstructTav(const std::string& path);

// 1 when the check rejects the file as unusable only because the entries of
// its video or audio table do not follow each other (header and codec sound,
// no negative video offset or size): the repair then moves the video entries
// whose frames it finds together and cuts the audio table at its gap,
// keeping the video. 0 when not; kTavIoError when the file could not
// be read.
int HasBrokenChainOnly(const std::string& path);
