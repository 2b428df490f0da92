#include "common/gui/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/paths.h"

namespace zephra::common::gui {

namespace {

constexpr char kActivate[] = "ACTIVATE\n";
constexpr char kAcknowledge[] = "OK\n";
constexpr int kBacklog = 16;

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Waits until fd is ready for events or the time is up.
bool WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, timeoutMs);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

void CloseKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// A socket connected to the listener at path, or -1. A listener whose queue is full is tried
// again until the time is up.
int Connect(const std::string& path, int timeoutMs) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return -1;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, MillisecondsLeft(deadline))) {
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
    }
    const bool busy = errno == EAGAIN;
    ::close(fd);
    if (!busy || MillisecondsLeft(deadline) == 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A listening socket bound to path, or -1 with errno telling why.
int Bind(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, kBacklog) != 0) {
    CloseKeepingErrno(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SingleInstance::SingleInstance(const QString& program, QObject* parent)
    : QObject(parent),
      name_(ServerName(program)),
      path_((QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name_).toStdString()) {}

SingleInstance::~SingleInstance() {
  while (!peers_.empty()) Drop(peers_.begin()->first);
  if (listenFd_ >= 0) {
    delete notifier_;
    ::close(listenFd_);
    // The socket file is this instance's: a later start must not find it.
    ::unlink(path_.c_str());
  }
}

QString SingleInstance::ServerName(const QString& program) {
  // The data home is hashed: it may be long or hold characters a socket name should not, and
  // two data homes of one user must not see each other.
  const QByteArray home = QByteArray::fromStdString(DataHome());
  const QByteArray hash = QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("%1-%2-%3").arg(program).arg(static_cast<qulonglong>(::getuid())).arg(QString::fromLatin1(hash));
}

bool SingleInstance::AnotherIsRunning(int timeoutMs) {
  const int fd = Connect(path_, timeoutMs);
  if (fd < 0) return false;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const size_t length = std::strlen(kActivate);
  size_t sent = 0;
  while (sent < length && WaitFor(fd, POLLOUT, MillisecondsLeft(deadline))) {
    const ssize_t n = ::send(fd, kActivate + sent, length - sent, MSG_NOSIGNAL);
    if (n <= 0 && errno != EAGAIN && errno != EINTR) break;
    if (n > 0) sent += static_cast<size_t>(n);
  }
  // The answer tells that a live instance took the request; a socket whose owner hangs still
  // counts as running, since a second instance must never take the host from it.
  if (WaitFor(fd, POLLIN, MillisecondsLeft(deadline))) {
    char answer[8];
    (void)::recv(fd, answer, sizeof answer, 0);
  }
  ::close(fd);
  return true;
}

bool SingleInstance::Listen() {
  if (listenFd_ >= 0) return true;
  int fd = Bind(path_);
  // A socket file with nobody behind it is what a crashed instance leaves; one that answers
  // belongs to a live instance and stays.
  if (fd < 0 && errno == EADDRINUSE) {
    const int probe = Connect(path_, 200);
    if (probe >= 0) {
      ::close(probe);
      return false;
    }
    ::unlink(path_.c_str());
    fd = Bind(path_);
  }
  if (fd < 0) return false;
  listenFd_ = fd;
  notifier_ = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
  return true;
}

bool SingleInstance::IsListening() const { return listenFd_ >= 0; }

void SingleInstance::OnNewConnection() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    Peer& peer = peers_[fd];
    peer.notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(peer.notifier, &QSocketNotifier::activated, this, [this, fd] { OnReadable(fd); });
  }
}

void SingleInstance::OnReadable(int fd) {
  auto it = peers_.find(fd);
  if (it == peers_.end()) return;
  char buffer[256];
  ssize_t n;
  do {
    n = ::recv(fd, buffer, sizeof buffer, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return;
  if (n <= 0) {
    Drop(fd);  // the later start has gone
    return;
  }
  Peer& peer = it->second;
  if (peer.answered) return;
  peer.received.append(buffer, static_cast<size_t>(n));
  const size_t length = std::strlen(kActivate);
  if (peer.received.size() < length) return;
  peer.answered = true;
  if (peer.received.compare(0, length, kActivate) != 0) return;
  (void)::send(fd, kAcknowledge, std::strlen(kAcknowledge), MSG_NOSIGNAL);
  ++activations_;
  if (activate_) activate_();
  emit activationRequested();
}

void SingleInstance::Drop(int fd) {
  auto it = peers_.find(fd);
  if (it == peers_.end()) return;
  // The notifier may be the one whose signal is being handled: it goes once that is over.
  it->second.notifier->setEnabled(false);
  it->second.notifier->deleteLater();
  ::close(fd);
  peers_.erase(it);
}

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace zephra::common::gui
