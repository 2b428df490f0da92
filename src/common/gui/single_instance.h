#pragma once
// One running instance per program and user: the first instance listens on a local socket
// named for the program, the user and the data home; a later start hands its message to the
// first (which comes to the front) and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace zephra::common::gui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // program: "zephra-editor", ...
  explicit SingleInstance(const QString& program, QObject* parent = nullptr);
  ~SingleInstance() override;
  // The socket name used for the program in this data home.
  QString ServerName() const { return name_; }
  // True when another instance is running and took the message.
  bool SendToRunning(const QByteArray& message, int timeoutMs = 1000) const;
  // Starts listening (a stale socket of a crashed instance is removed first); false when that
  // fails.
  bool Listen();

 signals:
  void MessageReceived(const QByteArray& message);

 private:
  QString name_;
  QLocalServer* server_ = nullptr;
};

}  // namespace zephra::common::gui
