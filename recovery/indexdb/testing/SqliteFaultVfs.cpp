/*
 * Puts a counting layer between SQLite and its default VFS, so that chosen file operations can be
 * made to fail. The constructor registers the wrapper as the default; Open then pairs each SQLite
 * file handle with a file of the wrapped VFS and decides once whether it is watched. File calls on
 * watched handles pass through the shared State, which counts them and either injects an error or
 * lets the call go on to the real file. Deletions and existence checks have no handle, so they are
 * matched by path. State must outlive every connection opened through the wrapper, because handles
 * and the VFS point into it.
 */
#include "recovery/indexdb/testing/SqliteFaultVfs.h"

#include <array>
#include <mutex>

namespace idxdb::testing {

// Plan, wrapped VFS and counters of one scope. The plan and the real VFS are set before
// registration and only read afterwards; the mutex guards the counters, which connections on
// several threads may update.
struct ScopedSqliteFaults::State {
  SqliteFaultPlan plan;
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs vfs{};
  std::mutex lock;
  std::array<uint64_t, kSqliteOpKinds> counts{};
  uint64_t counted = 0;
  uint64_t faults = 0;
  std::optional<SqliteOp> firstFault;

  // SQLite passes a null name for temporary files, which the filter sees as an empty path.
  bool Watches(const char* path) const { return !plan.files || plan.files(path != nullptr ? path : ""); }

  // Counts one operation of a watched file; true when it must fail.
  bool CountAndDecide(SqliteOp op) {
    std::lock_guard<std::mutex> guard(lock);
    ++counts[static_cast<size_t>(op)];
    // Kinds outside the plan still show up in counts but do not advance the fault position, so
    // with the default kinds a read cannot shift which operation fails.
    if ((plan.kinds & SqliteOps({op})) == 0) return false;
    ++counted;
    // With failAt 3, the third counted operation fails and the fourth succeeds again; with sticky
    // set, the fourth and later ones fail too. Zero disables both cases.
    const bool fail = plan.failAt != 0 && (counted == plan.failAt || (plan.sticky && counted > plan.failAt));
    if (fail) NoteFault(op);
    return fail;
  }
  // Callers must already hold the lock; taking it here again would deadlock, as the mutex is not
  // recursive.
  void NoteFault(SqliteOp op) {
    ++faults;
    if (!firstFault) firstFault = op;
  }
  // A write past the room the plan leaves: a fault of its own, counted or not.
  bool PastRoom(int64_t end) {
    // The end offset may equal the limit: with 8192 bytes, a 4096-byte write at offset 4096 passes
    // and one at 8192, ending at 12288, is refused.
    if (plan.maxFileSize < 0 || end <= plan.maxFileSize) return false;
    std::lock_guard<std::mutex> guard(lock);
    NoteFault(SqliteOp::Write);
    return true;
  }
};

namespace {

using State = ScopedSqliteFaults::State;

// The one installed state; the VFS callbacks find it through pAppData.
State* StateOf(sqlite3_vfs* vfs) { return static_cast<State*>(vfs->pAppData); }

// Our file: SQLite's handle, the wrapped VFS's file right behind it.
struct alignas(8) FaultFile {
  // Must stay the first member, because SQLite hands back a pointer to it that Wrap casts to the
  // whole struct.
  sqlite3_file base;
  State* state;
  bool watched;
  sqlite3_file* Real() {
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + sizeof(FaultFile));
  }
};
// Real() adds exactly this size to the address, so a size that is not a multiple of 8 would
// misalign the wrapped file's own struct.
static_assert(sizeof(FaultFile) % 8 == 0, "the wrapped file follows aligned");

FaultFile* Wrap(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file); }
sqlite3_file* Real(sqlite3_file* file) { return Wrap(file)->Real(); }
const sqlite3_io_methods& RealMethods(sqlite3_file* file) { return *Real(file)->pMethods; }

// True when this operation of a watched file must fail.
bool Fails(sqlite3_file* file, SqliteOp op) {
  // The watched test comes first, so operations on other files touch neither the counters nor the
  // lock.
  FaultFile* f = Wrap(file);
  return f->watched && f->state->CountAndDecide(op);
}

int Close(sqlite3_file* file) {
  const int rc = RealMethods(file).xClose(Real(file));
  // A null method table marks the handle as closed for SQLite.
  file->pMethods = nullptr;
  return rc;
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
  // As in the other operations, the decision comes before the real call: an injected failure
  // leaves the real file and the buffer untouched.
  if (Fails(file, SqliteOp::Read)) return SQLITE_IOERR_READ;
  return RealMethods(file).xRead(Real(file), buffer, amount, offset);
}

int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
  FaultFile* f = Wrap(file);
  if (Fails(file, SqliteOp::Write)) return f->state->plan.writeError;
  // Reached only when the planned fault did not strike, so one write is noted as at most one
  // fault. The result is SQLITE_FULL here, whatever writeError says.
  if (f->watched && f->state->PastRoom(offset + amount)) return SQLITE_FULL;
  return RealMethods(file).xWrite(Real(file), buffer, amount, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  if (Fails(file, SqliteOp::Truncate)) return SQLITE_IOERR_TRUNCATE;
  return RealMethods(file).xTruncate(Real(file), size);
}

int Sync(sqlite3_file* file, int flags) {
  if (Fails(file, SqliteOp::Sync)) return SQLITE_IOERR_FSYNC;
  return RealMethods(file).xSync(Real(file), flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
  if (Fails(file, SqliteOp::FileSize)) return SQLITE_IOERR_FSTAT;
  return RealMethods(file).xFileSize(Real(file), size);
}

int Lock(sqlite3_file* file, int level) {
  // The real lock is not requested, so a simulated SQLITE_BUSY leaves the file at its earlier lock
  // level.
  if (Fails(file, SqliteOp::Lock)) return Wrap(file)->state->plan.lockError;
  return RealMethods(file).xLock(Real(file), level);
}

int Unlock(sqlite3_file* file, int level) {
  if (Fails(file, SqliteOp::Unlock)) return SQLITE_IOERR_UNLOCK;
  return RealMethods(file).xUnlock(Real(file), level);
}

int CheckReservedLock(sqlite3_file* file, int* out) {
  return RealMethods(file).xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
  return RealMethods(file).xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) { return RealMethods(file).xSectorSize(Real(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return RealMethods(file).xDeviceCharacteristics(Real(file)); }

int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  // Mapping and locking shared memory count as the same kind, so failAt runs through both in call
  // order.
  if (Fails(file, SqliteOp::Shm)) return SQLITE_IOERR_SHMMAP;
  return RealMethods(file).xShmMap(Real(file), region, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
  if (Fails(file, SqliteOp::Shm)) return SQLITE_IOERR_SHMLOCK;
  return RealMethods(file).xShmLock(Real(file), offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) { RealMethods(file).xShmBarrier(Real(file)); }
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
  return RealMethods(file).xShmUnmap(Real(file), deleteFlag);
}

// Access through a memory map is passed on uncounted, so pages fetched this way do not appear
// among the reads.
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
  return RealMethods(file).xFetch(Real(file), offset, amount, out);
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  return RealMethods(file).xUnfetch(Real(file), offset, page);
}

// Our methods at the version of the wrapped file's methods (1 to 3): SQLite
// calls the later ones only where the version offers them.
const sqlite3_io_methods* MethodsOfVersion(int version) {
  // Static because open files keep a pointer into this array; it is built once, on first use.
  static const std::array<sqlite3_io_methods, 3> methods = [] {
    std::array<sqlite3_io_methods, 3> all{};
    for (int v = 1; v <= 3; ++v)
      all[static_cast<size_t>(v - 1)] = {v,
                                         Close,
                                         Read,
                                         Write,
                                         Truncate,
                                         Sync,
                                         FileSize,
                                         Lock,
                                         Unlock,
                                         CheckReservedLock,
                                         FileControl,
                                         SectorSize,
                                         DeviceCharacteristics,
                                         ShmMap,
                                         ShmLock,
                                         ShmBarrier,
                                         ShmUnmap,
                                         Fetch,
                                         Unfetch};
    return all;
  }();
  // Versions outside the range are clamped: 0 uses the first table, 2 the second and 5 the third.
  return &methods[static_cast<size_t>(version < 1 ? 1 : version > 3 ? 3 : version) - 1];
}

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  State* state = StateOf(vfs);
  FaultFile* f = Wrap(file);
  // SQLite calls xClose after a failed open only if the method table is set, so it stays null
  // until the wrapped open has succeeded.
  f->base.pMethods = nullptr;
  f->state = state;
  f->watched = state->Watches(name);
  // Fails before the wrapped VFS is asked, so an injected open failure does not create the file.
  if (f->watched && state->CountAndDecide(SqliteOp::Open)) return SQLITE_CANTOPEN;
  sqlite3_file* real = f->Real();
  const int rc = state->real->xOpen(state->real, name, real, flags, outFlags);
  if (rc != SQLITE_OK) {
    // A wrapped open may fail and still need closing. SQLite sees only our null table and would
    // not do it, so it is done here.
    if (real->pMethods != nullptr) real->pMethods->xClose(real);
    return rc;
  }
  // Follows the version of the file just opened, not of the VFS, since one VFS can hand out files
  // with different method tables.
  f->base.pMethods = MethodsOfVersion(real->pMethods->iVersion);
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  State* state = StateOf(vfs);
  if (state->Watches(name) && state->CountAndDecide(SqliteOp::Delete)) return SQLITE_IOERR_DELETE;
  return state->real->xDelete(state->real, name, syncDir);
}

int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  State* state = StateOf(vfs);
  if (state->Watches(name) && state->CountAndDecide(SqliteOp::Access)) return SQLITE_IOERR_ACCESS;
  return state->real->xAccess(state->real, name, flags, out);
}

// This and the following callbacks only forward. They pass the wrapped VFS as the first argument,
// since its functions expect their own structure and application data there.
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return StateOf(vfs)->real->xFullPathname(StateOf(vfs)->real, name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return StateOf(vfs)->real->xDlOpen(StateOf(vfs)->real, name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
  StateOf(vfs)->real->xDlError(StateOf(vfs)->real, size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return StateOf(vfs)->real->xDlSym(StateOf(vfs)->real, handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) { StateOf(vfs)->real->xDlClose(StateOf(vfs)->real, handle); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return StateOf(vfs)->real->xRandomness(StateOf(vfs)->real, size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  return StateOf(vfs)->real->xSleep(StateOf(vfs)->real, microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return StateOf(vfs)->real->xCurrentTime(StateOf(vfs)->real, out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return StateOf(vfs)->real->xGetLastError(StateOf(vfs)->real, size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return StateOf(vfs)->real->xCurrentTimeInt64(StateOf(vfs)->real, out);
}

constexpr const char kVfsName[] = "rb_sqlite_faults";

}  // namespace

const char* SqliteOpName(SqliteOp op) {
  // Indexed by the enum value, so the order must follow SqliteOp: Sync is 4 and gives "sync". A
  // new kind needs its name at the same position and a larger kSqliteOpKinds.
  static constexpr std::array<const char*, kSqliteOpKinds> names = {
      "open", "read", "write", "truncate", "sync", "filesize", "lock", "unlock", "delete", "access", "shm"};
  return names[static_cast<size_t>(op)];
}

std::function<bool(const std::string& path)> PathsContaining(std::string text) {
  // The closure owns its text, so the filter can outlive the caller's string. The match may lie
  // anywhere in the path, directory names included.
  return [text = std::move(text)](const std::string& path) { return path.find(text) != std::string::npos; };
}

ScopedSqliteFaults::ScopedSqliteFaults(SqliteFaultPlan plan) : m_state(std::make_unique<State>()) {
  sqlite3_initialize();
  State& s = *m_state;
  s.plan = std::move(plan);
  // Has to run before the wrapper is registered; afterwards the default would be the wrapper
  // itself and its calls would forward to themselves.
  s.real = sqlite3_vfs_find(nullptr);
  // Version 2 of the VFS: the system-call overrides of version 3 stay with
  // the wrapped VFS.
  s.vfs.iVersion = 2;
  // SQLite allocates this many bytes per file handle, room for both structs in a row: with a
  // 24-byte FaultFile and a wrapped size of 120, it is 144.
  s.vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + s.real->szOsFile;
  s.vfs.mxPathname = s.real->mxPathname;
  s.vfs.zName = kVfsName;
  // The state lives on the heap behind m_state, so this address stays valid for the whole scope.
  s.vfs.pAppData = &s;
  s.vfs.xOpen = Open;
  s.vfs.xDelete = Delete;
  s.vfs.xAccess = Access;
  s.vfs.xFullPathname = FullPathname;
  s.vfs.xDlOpen = DlOpen;
  s.vfs.xDlError = DlError;
  s.vfs.xDlSym = DlSym;
  s.vfs.xDlClose = DlClose;
  s.vfs.xRandomness = Randomness;
  s.vfs.xSleep = Sleep;
  s.vfs.xCurrentTime = CurrentTime;
  s.vfs.xGetLastError = GetLastError;
  // Left null when the wrapped VFS lacks it; SQLite then falls back to xCurrentTime.
  s.vfs.xCurrentTimeInt64 =
      s.real->iVersion >= 2 && s.real->xCurrentTimeInt64 != nullptr ? CurrentTimeInt64 : nullptr;
  // Comes last, since a connection on another thread may use the VFS as soon as it is registered.
  // Connections already open keep the VFS they started with.
  sqlite3_vfs_register(&s.vfs, 1);
}

ScopedSqliteFaults::~ScopedSqliteFaults() {
  // Unregistering comes before m_state is freed, which happens after this body, so SQLite's list
  // does not keep a pointer to released memory. Registering the wrapped VFS again just moves it
  // back to the default place.
  sqlite3_vfs_unregister(&m_state->vfs);
  sqlite3_vfs_register(m_state->real, 1);
}

uint64_t ScopedSqliteFaults::Count(SqliteOp op) const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->counts[static_cast<size_t>(op)];
}

// Covers only the kinds in the plan. A run with failAt 0 gives the number of positions a later
// series of runs can fail one by one.
uint64_t ScopedSqliteFaults::Counted() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->counted;
}

std::optional<SqliteOp> ScopedSqliteFaults::FirstFaultKind() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->firstFault;
}

// Includes writes refused for lack of room, so it can be above zero even when failAt is 0 or
// writes are not among the planned kinds.
uint64_t ScopedSqliteFaults::FaultsInjected() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->faults;
}

}  // namespace idxdb::testing
