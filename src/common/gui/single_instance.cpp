#include "common/gui/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

#include "common/paths.h"

namespace zephra::common::gui {

SingleInstance::SingleInstance(const QString& program, QObject* parent) : QObject(parent) {
  // The data home is part of the name, so tests with their own home never meet a real editor.
  const QByteArray home = QByteArray::fromStdString(DataHome());
  const QString hash = QString::fromLatin1(QCryptographicHash::hash(home, QCryptographicHash::Sha1).toHex().left(12));
  name_ = program + "-" + QString::number(::getuid()) + "-" + hash;
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::SendToRunning(const QByteArray& message, int timeoutMs) const {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(message.isEmpty() ? QByteArray("activate") : message);
  socket.flush();
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen() {
  if (server_) return true;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name_)) {
    // Nobody answers (checked by the caller), so the socket file is left from a crash.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
      delete server_;
      server_ = nullptr;
      return false;
    }
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] { emit MessageReceived(socket->readAll()); });
    }
  });
  return true;
}

}  // namespace zephra::common::gui
