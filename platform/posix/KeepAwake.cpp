/*
 * Asks logind over the system D-Bus to block sleep and idle, and returns an object whose lifetime
 * is the length of the block. KeepSystemAwake sends one Inhibit call and wraps the file descriptor
 * from the reply; destroying the object lets it go. The result is null when a step fails or the
 * build has no QtDBus.
 */
#include "platform/KeepAwake.h"

#ifdef RB_HAVE_QTDBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QVariant>
#endif

namespace platform {

#ifdef RB_HAVE_QTDBUS
namespace {

// The call blocks the calling thread, so a bus that does not answer holds it for two seconds at
// most.
constexpr int kCallTimeoutMs = 2000;

// logind keeps the inhibitor while its file descriptor stays open.
class LogindInhibitor : public SleepInhibitor {
 public:
  explicit LogindInhibitor(const QDBusUnixFileDescriptor& fd) : m_fd(fd) {}

 private:
  QDBusUnixFileDescriptor m_fd;
};

}  // namespace

std::unique_ptr<SleepInhibitor> KeepSystemAwake(const std::string& who, const std::string& why) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return nullptr;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep:idle") << QString::fromStdString(who) << QString::fromStdString(why)
       << QStringLiteral("block");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  // An error or a timeout also arrives as a message, only of another type. The empty check must
  // come before first() below.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return nullptr;
  QDBusUnixFileDescriptor fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
  if (!fd.isValid()) return nullptr;
  return std::make_unique<LogindInhibitor>(std::move(fd));
}

#else

std::unique_ptr<SleepInhibitor> KeepSystemAwake(const std::string&, const std::string&) { return nullptr; }

#endif

}  // namespace platform
