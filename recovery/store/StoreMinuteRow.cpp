// GetCNTInfo and GetCNTInfoFast: the store path of the row's file, then the
// minute row of that file.
#include "recovery/store/StoreMinuteRow.h"

#include "recovery/store/StorePaths.h"

namespace {

std::string FileOfRow(const std::string& root, int day, const _struct_cnt_info& rec) {
  return MakeStorePath(root, day, rec.cam_id, rec.hour, rec.minute, rec.rec_id);
}

}  // namespace

int GetCNTInfo(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log) {
  return GetCNTInfoAt(FileOfRow(root, day, rec), day, rec, log);
}

int GetCNTInfoFast(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log,
                   CTavRegionCache& cache, CTavHeaderRegion& region) {
  return GetCNTInfoFastAt(FileOfRow(root, day, rec), day, rec, log, cache, region);
}
