/*
 * Passes small fixed-size messages between processes of one user over Unix stream sockets, each a
 * file in a private folder whose name encodes a class and a title. The receiving side calls
 * WindowEndpoint::Create and then Receive repeatedly; the sending side gets a path from
 * FindRecorderWindow and hands it to SendWindowMessage or PostWindowMessage, which open one
 * connection per message. A sent message keeps its connection until ReceivedMessage::Reply writes
 * the result, while a posted one needs no answer. The folder setting, guarded by a mutex, is the
 * state shared inside the process.
 */
#include "platform/RecorderWindow.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

constexpr uint32_t kMessageMagic = 0x534D5754;  // "TWMS"
constexpr uint32_t kKindSent = 1;
constexpr uint32_t kKindPosted = 2;
constexpr int kPeerReadTimeoutMs = 1000;
constexpr const char* kEndpointSuffix = ".win";

// Goes over the socket as raw memory in host byte order, which works because both ends run on one
// machine. The four 32-bit fields fill 16 bytes, so the 64-bit ones follow without padding and the
// size is 32; both ends must agree on this layout.
struct WireMessage {
  uint32_t magic;
  uint32_t kind;
  uint32_t message;
  uint32_t reserved;
  uint64_t wParam;
  int64_t lParam;
};

struct WireReply {
  uint32_t magic;
  uint32_t reserved;
  int64_t result;
};

std::mutex g_folderLock;
std::string g_folderSetting;

// Class and title may hold any character; the file name keeps the safe ones
// and writes the rest as %XX.
std::string EncodeNamePart(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool safe =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (safe) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Encoding turns a '~' into %7E, so the one written here is the sole separator: class "A" and
// title "B~C" give A~B%7EC.win, and different pairs cannot share a name.
std::string EndpointName(const std::string& windowClass, const std::string& title) {
  return EncodeNamePart(windowClass) + "~" + EncodeNamePart(title) + kEndpointSuffix;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// The folder must be a directory of this user that nobody else may enter.
int CheckFolder(const std::string& folder, bool create) {
  if (folder.empty()) return kWindowFolderUnsafe;
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) {
    if (!create || errno != ENOENT) return kWindowNotFound;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return kWindowIoError;
    if (lstat(folder.c_str(), &info) != 0) return kWindowIoError;
  }
  // lstat did not follow a symbolic link, so a link to a directory fails here. A single group or
  // other bit also refuses the folder: 0750 & 077 is 050, 0700 & 077 is 0.
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
    return kWindowFolderUnsafe;
  return kWindowOk;
}

// Connects to an endpoint. With `probe`, a listener whose queue is full
// still counts as alive and the call never blocks.
int ConnectEndpoint(const std::string& path, bool probe, UniqueFd& connection) {
  sockaddr_un address{};
  if (!MakeAddress(path, address)) return kWindowNotFound;
  int flags = SOCK_STREAM | SOCK_CLOEXEC | (probe ? SOCK_NONBLOCK : 0);
  UniqueFd fd(socket(AF_UNIX, flags, 0));
  if (fd.Get() < 0) return kWindowIoError;
  int rc = -1;
  do {
    rc = connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  } while (rc != 0 && errno == EINTR);
  // On a non-blocking Unix socket EAGAIN means the listener's queue is full, so someone is
  // listening. That socket is not connected, which is enough for a probe that sends nothing.
  if (rc != 0 && !(probe && errno == EAGAIN)) return kWindowNotFound;
  connection.Reset(fd.Release());
  return kWindowOk;
}

// A live endpoint: a socket of this user with a listener behind it.
bool IsLiveEndpoint(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) return false;
  UniqueFd probe;
  return ConnectEndpoint(path, true, probe) == kWindowOk;
}

bool WriteAll(int fd, const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0) {
    // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into an
    // error return instead of a SIGPIPE.
    ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Reads exactly `length` bytes; timeoutMs -1 waits as long as it takes.
bool ReadAll(int fd, void* data, size_t length, int timeoutMs) {
  char* bytes = static_cast<char*>(data);
  while (length > 0) {
    pollfd entry{fd, POLLIN, 0};
    // The timeout starts anew for each wait, so it limits the silence between pieces, not the
    // whole read.
    int ready = poll(&entry, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    ssize_t n = recv(fd, bytes, length, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

int Deliver(const RecorderWindow& window, uint32_t kind, uint32_t message, uint64_t wParam, int64_t lParam,
            UniqueFd& connection) {
  int rc = ConnectEndpoint(window.endpointPath, false, connection);
  if (rc != kWindowOk) return rc;
  WireMessage wire{kMessageMagic, kind, message, 0, wParam, lParam};
  return WriteAll(connection.Get(), &wire, sizeof(wire)) ? kWindowOk : kWindowIoError;
}

bool PeerIsThisUser(int connection) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == geteuid();
}

}  // namespace

// The first source that is set wins: SetWindowFolder, TAV4_WINDOW_DIR, XDG_RUNTIME_DIR if
// absolute, then a per-user name such as /tmp/tav4-1000 for user 1000. Both sides must arrive at
// the same folder or they will not meet.
std::string GetWindowFolder() {
  {
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (!g_folderSetting.empty()) return g_folderSetting;
  }
  if (const char* folder = std::getenv("TAV4_WINDOW_DIR"); folder != nullptr && *folder != '\0')
    return folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
    return std::string(runtime) + "/tav4-windows";
  return "/tmp/tav4-" + std::to_string(geteuid());
}

void SetWindowFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_folderSetting = folder;
}

std::optional<RecorderWindow> FindRecorderWindow(const std::string& windowClass,
                                                 const std::optional<std::string>& title) {
  std::string folder = GetWindowFolder();
  if (CheckFolder(folder, false) != kWindowOk) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return std::nullopt;
  const std::string prefix = EncodeNamePart(windowClass) + "~";
  const std::string exact = title ? EndpointName(windowClass, *title) : std::string();
  while (dirent* entry = readdir(listing.get())) {
    std::string name = entry->d_name;
    bool matches = title ? name == exact
                         : name.compare(0, prefix.size(), prefix) == 0 &&
                               name.size() > std::strlen(kEndpointSuffix) && name.ends_with(kEndpointSuffix);
    if (!matches) continue;
    std::string path = folder + "/" + name;
    if (!IsLiveEndpoint(path)) continue;  // left behind by a recorder that died
    // Without a title the first live match in directory order wins, an order readdir leaves open,
    // and the title returned stays empty rather than decoded from the name.
    return RecorderWindow{windowClass, title.value_or(std::string()), path};
  }
  return std::nullopt;
}

int SendWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam,
                      int64_t* result) {
  UniqueFd connection;
  int rc = Deliver(window, kKindSent, message, wParam, lParam, connection);
  if (rc != kWindowOk) return rc;
  WireReply reply{};
  // Waits without limit until the receiver replies. If its process ends first, the socket closes
  // and the read fails, giving kWindowIoError.
  if (!ReadAll(connection.Get(), &reply, sizeof(reply), -1) || reply.magic != kMessageMagic)
    return kWindowIoError;
  if (result != nullptr) *result = reply.result;
  return kWindowOk;
}

// Success means the message was written to the socket, not that it was handled. Closing at once is
// fine, as the receiver can still read bytes already queued.
int PostWindowMessage(const RecorderWindow& window, uint32_t message, uint64_t wParam, int64_t lParam) {
  UniqueFd connection;
  return Deliver(window, kKindPosted, message, wParam, lParam, connection);
}

// An unanswered sent message gets 0, so its sender does not wait forever.
ReceivedMessage::~ReceivedMessage() { Reply(0); }

ReceivedMessage::ReceivedMessage(ReceivedMessage&& other) noexcept
    : message(other.message),
      wParam(other.wParam),
      lParam(other.lParam),
      sent(other.sent),
      m_connection(other.m_connection) {
  // The connection has one owner; without this the moved-from destructor would answer 0 and close
  // it before the new owner could reply.
  other.m_connection = -1;
}

ReceivedMessage& ReceivedMessage::operator=(ReceivedMessage&& other) noexcept {
  if (this != &other) {
    // The message being overwritten may still have a waiting sender, which must be answered before
    // its descriptor is lost.
    Reply(0);
    message = other.message;
    wParam = other.wParam;
    lParam = other.lParam;
    sent = other.sent;
    m_connection = other.m_connection;
    other.m_connection = -1;
  }
  return *this;
}

void ReceivedMessage::Reply(int64_t result) {
  // Negative once answered or moved from, so only the first Reply counts.
  if (m_connection < 0) return;
  WireReply reply{kMessageMagic, 0, result};
  WriteAll(m_connection, &reply, sizeof(reply));
  close(m_connection);
  m_connection = -1;
}

std::unique_ptr<WindowEndpoint> WindowEndpoint::Create(const std::string& windowClass,
                                                       const std::string& title, int* error) {
  int unused = 0;
  int& rc = error != nullptr ? *error : unused;
  std::string folder = GetWindowFolder();
  rc = CheckFolder(folder, true);
  if (rc != kWindowOk) return nullptr;
  std::string path = folder + "/" + EndpointName(windowClass, title);
  sockaddr_un address{};
  // Set ahead of the steps below, so each early return reports an I/O error, including a name
  // already in use; success replaces it at the end.
  rc = kWindowIoError;
  if (!MakeAddress(path, address)) return nullptr;

  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0) {
    // Only a dead socket is cleared away: another kind of file or a live listener makes Create
    // fail. bind needs the path free, even when nobody listens behind an old socket file.
    if (!S_ISSOCK(existing.st_mode) || IsLiveEndpoint(path)) return nullptr;
    (void)unlink(path.c_str());  // stale endpoint of a recorder that died; bind says if it stays
  }
  UniqueFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.Get() < 0) return nullptr;
  if (bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return nullptr;
  // Only narrows access further: the folder is private and every peer's user is checked.
  (void)chmod(path.c_str(), 0600);
  if (listen(listener.Get(), 16) != 0) {
    (void)unlink(path.c_str());
    return nullptr;
  }
  rc = kWindowOk;
  return std::unique_ptr<WindowEndpoint>(new WindowEndpoint(listener.Release(), path, windowClass));
}

WindowEndpoint::WindowEndpoint(int listener, std::string path, std::string windowClass)
    : m_listener(listener), m_path(std::move(path)), m_class(std::move(windowClass)) {}

WindowEndpoint::~WindowEndpoint() {
  (void)unlink(m_path.c_str());  // a leftover is a stale endpoint, which the next window replaces
  close(m_listener);
}

bool WindowEndpoint::Receive(ReceivedMessage& received, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the waits for connections, so turned-away ones do not extend it: with 500
  // ms and a probe after 200, the next wait is about 300. A negative timeout waits forever.
  // Reading from a peer that connects late can still add time of its own.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      wait = static_cast<int>(std::max<int64_t>(0, left.count()));
    }
    pollfd entry{m_listener, POLLIN, 0};
    int ready = poll(&entry, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    UniqueFd connection(accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (connection.Get() < 0 || !PeerIsThisUser(connection.Get())) continue;
    WireMessage wire{};
    // A peer that only looked whether the window exists sends nothing.
    if (!ReadAll(connection.Get(), &wire, sizeof(wire), kPeerReadTimeoutMs)) continue;
    if (wire.magic != kMessageMagic || (wire.kind != kKindSent && wire.kind != kKindPosted)) continue;
    // Assigning a fresh object answers 0 to an earlier sent message the caller left unanswered in
    // `received`.
    received = ReceivedMessage();
    received.message = wire.message;
    received.wParam = wire.wParam;
    received.lParam = wire.lParam;
    received.sent = wire.kind == kKindSent;
    if (received.sent) received.m_connection = connection.Release();
    return true;
  }
}

}  // namespace platform
