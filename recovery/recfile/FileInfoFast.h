#pragma once
// The file information of FileInfo.h and MediaProbe.h on a recording file's
// header region read once (CTavHeaderRegion): the same results, with one open
// and one read of the file where the plain functions open it up to six times,
// and a JPEG picture size taken from the start of its decode where that
// settles it. A region whose read failed leaves each answer to the plain
// function on the disk.
#include <functional>
#include <string>

#include "recovery/common/RecoverLog.h"
#include "recovery/common/IdxRecords.h"
#include "recovery/recfile/TavHeaderRegion.h"

// GetDataInfo on the file's region; `nextTime` gives the next minute's first
// whole-minute time (GetFirstWholeMinuteTime of GetNextMinuteFile) and is
// asked only where the picture count needs it.
int GetDataInfoFromRegion(const CTavHeaderRegion& region, const std::string& lower,
                          const std::string& upper, const std::function<std::string()>& nextTime,
                          std::string& start, std::string& end, std::string& count);

// The path GetNextMinuteFile would give when that file exists and is not
// empty, without looking at the disk; empty where it gives none anyway.
std::string NextMinuteCandidate(const std::string& path);

// GetFirstWholeMinuteTime on the file's region. For the region of
// NextMinuteCandidate(path) it equals GetFirstWholeMinuteTime of
// GetNextMinuteFile(path): a missing or empty file gives empty either way.
std::string FirstWholeMinuteTimeOfRegion(const CTavHeaderRegion& region);

// GetSoundFromFile and GetResolutionFromFile on the file's region.
int SoundOfRegion(const CTavHeaderRegion& region);
int ResolutionOfRegion(const CTavHeaderRegion& region);

// The header regions a minute scan has read ahead: the next minute's file,
// read for the count of the file before it, is not read again for its own
// row. Holds one region (at most 64 KiB, mostly 4 KiB). Whoever changes or
// deletes a file while the cache lives clears it.
class CTavRegionCache {
 public:
  // The region of `path`: the one kept, which leaves the cache, or a fresh read.
  CTavHeaderRegion Take(const std::string& path);
  // The region of `path`, read now unless kept, and kept for a later Take.
  const CTavHeaderRegion& Peek(const std::string& path);
  void Clear();

 private:
  CTavHeaderRegion m_kept;
  // The files of a camera are mostly alike: what the last one needed is the
  // first read of the next.
  int64_t m_expectedBytes = CTavHeaderRegion::kDefaultFirstRead;
};

// GetCNTInfoAt with the same results, repairs and log lines, reading the file's
// header region once: taken from `cache` when the file before it read it
// ahead, and the next minute's file kept there in turn. `region` is left
// with the file's region as it is after the call (read again after a
// repair), for SoundOfRegion and ResolutionOfRegion.
int GetCNTInfoFastAt(const std::string& path, int day, _struct_cnt_info& rec, CRecoverLog& log,
                     CTavRegionCache& cache, CTavHeaderRegion& region);
