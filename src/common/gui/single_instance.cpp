#include "common/gui/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include "common/paths.h"

namespace zephra::common::gui {
namespace {
constexpr char kActivate[] = "ACTIVATE\n";
constexpr char kAcknowledge[] = "OK\n";
}  // namespace

SingleInstance::SingleInstance(const QString& program, QObject* parent)
    : QObject(parent), name_(ServerName(program)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerName(const QString& program) {
  // The data home is hashed: it may be long or hold characters a socket name should not, and
  // two data homes of one user must not see each other.
  const QByteArray home = QByteArray::fromStdString(DataHome());
  const QByteArray hash = QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(16);
  return QStringLiteral("%1-%2-%3").arg(program).arg(static_cast<qulonglong>(::getuid())).arg(QString::fromLatin1(hash));
}

bool SingleInstance::AnotherIsRunning(int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kActivate);
  socket.flush();
  socket.waitForBytesWritten(timeoutMs);
  // The answer tells that a live instance took the request; a socket whose owner hangs still
  // counts as running, since a second instance must never take the host from it.
  socket.waitForReadyRead(timeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen() {
  if (server_ && server_->isListening()) return true;
  if (!server_) {
    server_ = new QLocalServer(this);
    // No socket options: with them the socket is made elsewhere and renamed into place, which
    // would silently take the name from a live instance instead of failing.
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
  }
  if (server_->listen(name_)) return true;
  // A socket file with nobody behind it is what a crashed instance leaves; one that answers
  // belongs to a live instance and stays.
  if (server_->serverError() == QAbstractSocket::AddressInUseError) {
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(200)) return false;
    QLocalServer::removeServer(name_);
    return server_->listen(name_);
  }
  return false;
}

bool SingleInstance::IsListening() const { return server_ && server_->isListening(); }

void SingleInstance::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const QByteArray line = socket->readAll();
      if (!line.startsWith(kActivate)) return;
      socket->write(kAcknowledge);
      socket->flush();
      ++activations_;
      if (activate_) activate_();
      emit activationRequested();
    });
  }
}

void BringWindowToFront(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace zephra::common::gui
