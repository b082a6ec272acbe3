// The plain and the fast path of a run side by side.
#include "recovery/store/RunPath.h"

#include "recovery/recfile/MediaProbe.h"
#include "recovery/recfile/SoundInfo.h"
#include "recovery/recfile/TavHeaderRegion.h"
#include "recovery/recfile/TavReadAhead.h"
#include "recovery/store/CameraReadAhead.h"
#include "recovery/store/StoreMinuteRow.h"

namespace {

// Every question opens the file anew.
class CPlainFileReader final : public CMinuteFileReader {
 public:
  int ReadMinuteRow(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log) override {
    return GetCNTInfo(root, day, rec, log);
  }
  void ForgetReadAhead() override {}
  int Sound(const std::string& path) const override { return GetSoundFromFile(path); }
  int Resolution(const std::string& path) const override { return GetResolutionFromFile(path); }
};

// Each file's header region is read once for all its questions; the next
// minute's file, read ahead for a count, waits for its own row. The reader
// lives while one camera's files are read and nothing else changes them.
// With a read-ahead, the regions of the files after it are being read
// meanwhile: it starts once the camera's files are listed and united, and
// the repair of a file, or one found unreadable, drops what it read.
// The next camera's reads begin once the reader is at its last files.
class CFastFileReader final : public CMinuteFileReader {
 public:
  CFastFileReader(std::unique_ptr<CTavReadAhead> readAhead, size_t files,
                  std::shared_ptr<CNextCameraReadAhead> next)
      : m_pool(std::move(readAhead)), m_filesLeft(files), m_next(std::move(next)) {
    m_readAhead.UseReadAhead(m_pool.get());
  }
  int ReadMinuteRow(const std::string& root, int day, _struct_cnt_info& rec, CRecoverLog& log) override {
    if (m_filesLeft > 0) --m_filesLeft;
    if (m_next && m_filesLeft <= CTavReadAhead::kWindow) {
      m_next->Release();
      m_next.reset();
    }
    m_region = CTavHeaderRegion();
    return GetCNTInfoFast(root, day, rec, log, m_readAhead, m_region);
  }
  void ForgetReadAhead() override { m_readAhead.Clear(); }
  int Sound(const std::string&) const override { return SoundOfRegion(m_region); }
  int Resolution(const std::string&) const override { return ResolutionOfRegion(m_region); }

 private:
  std::unique_ptr<CTavReadAhead> m_pool;
  size_t m_filesLeft;
  std::shared_ptr<CNextCameraReadAhead> m_next;
  CTavRegionCache m_readAhead;
  CTavHeaderRegion m_region;
};

class CPlainPath final : public CRunPath {
 public:
  std::unique_ptr<CMinuteFileReader> NewCameraReader(const std::vector<_struct_cnt_info>&,
                                                     const std::vector<std::string>&,
                                                     const CameraToCome&) override {
    return std::make_unique<CPlainFileReader>();
  }
  void DropReadAhead() override {}
  int CarryOverReserves(CRcvDataBaseManager& db, std::vector<_struct_cnt_info>& rows) const override {
    return db.GetCntReserveFromOldDB(rows);
  }
  int InsertMinuteRows(CRcvDataBaseManager& db, const std::vector<_struct_cnt_info>& rows) const override {
    return db.InsertCNTArray(rows);
  }
  int MergeDay(CRcvDataBaseManager& db, const std::vector<_struct_resolution_info>& resolutions,
               const std::vector<_struct_recid_info>& sounds) const override {
    return db.GetIdxAndInsert(resolutions, sounds);
  }
};

class CFastPath final : public CRunPath {
 public:
  explicit CFastPath(bool readAhead) : m_readAhead(readAhead) {}
  std::unique_ptr<CMinuteFileReader> NewCameraReader(const std::vector<_struct_cnt_info>& rows,
                                                     const std::vector<std::string>& paths,
                                                     const CameraToCome& next) override {
    if (!m_readAhead) return std::make_unique<CFastFileReader>(nullptr, paths.size(), nullptr);
    // What was read ahead of this camera, where it listed the same files.
    std::unique_ptr<CTavReadAhead> pool = m_next ? m_next->Adopt(paths) : nullptr;
    m_next.reset();
    // A single file has nothing to read ahead of. The first file of each
    // recording has its picture size probed.
    if (!pool && paths.size() >= 2)
      pool = std::make_unique<CTavReadAhead>(paths, FirstFilesOfRecordings(rows));
    if (next.cam >= 0) m_next = std::make_shared<CNextCameraReadAhead>(next.folder, next.day, next.cam);
    return std::make_unique<CFastFileReader>(std::move(pool), paths.size(), m_next);
  }
  void DropReadAhead() override { m_next.reset(); }
  int CarryOverReserves(CRcvDataBaseManager& db, std::vector<_struct_cnt_info>& rows) const override {
    return db.GetCntReserveFromOldDBFast(rows);
  }
  int InsertMinuteRows(CRcvDataBaseManager& db, const std::vector<_struct_cnt_info>& rows) const override {
    return db.InsertCNTArrayFast(rows);
  }
  int MergeDay(CRcvDataBaseManager& db, const std::vector<_struct_resolution_info>& resolutions,
               const std::vector<_struct_recid_info>& sounds) const override {
    return db.GetIdxAndInsertFast(resolutions, sounds);
  }

 private:
  bool m_readAhead;
  // The camera after the one being read, listed and, from its last files
  // on, read ahead.
  std::shared_ptr<CNextCameraReadAhead> m_next;
};

}  // namespace

std::unique_ptr<CRunPath> MakeRunPath(bool plainAlgorithm, bool readAhead) {
  if (plainAlgorithm) return std::make_unique<CPlainPath>();
  return std::make_unique<CFastPath>(readAhead);
}
