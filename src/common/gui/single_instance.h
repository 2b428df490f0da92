#pragma once
// One running instance of a program per user and data home. The first instance listens on a
// local socket whose name is formed from the program, the user and the data home; a later start
// finds it listening, asks it to come to the front and is told to end. Nothing else is touched by
// the later start, so it never reaches the host or the settings of the first.
//
// The socket is a plain Unix-domain socket in the temporary folder, where Qt's local sockets of
// that name look too; it is served from the event loop without Qt's network library, whose
// loading alone would lengthen every program's start noticeably.

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>

class QSocketNotifier;

namespace zephra::common::gui {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // program: a short name ("zephra-shell"); the data home and the user's id are added to it.
  explicit SingleInstance(const QString& program, QObject* parent = nullptr);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // The socket's name for this program, user and data home.
  static QString ServerName(const QString& program);

  // True when another instance answers on the socket; it has then been asked to come to the
  // front. Waits at most timeoutMs for its answer.
  bool AnotherIsRunning(int timeoutMs = 1000);
  // Starts listening as the one instance; false when the socket cannot be taken (another
  // instance took it first). A socket left behind by a crashed instance is removed.
  bool Listen();
  bool IsListening() const;

  // Called when a later start asks this instance to come to the front.
  void SetActivateHandler(std::function<void()> handler) { activate_ = std::move(handler); }
  // How many later starts have asked so far.
  int ActivationCount() const { return activations_; }

 signals:
  void activationRequested();

 private:
  void OnNewConnection();
  void OnReadable(int fd);
  void Drop(int fd);

  QString name_;
  std::string path_;
  int listenFd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  // Open connections of later starts: their sockets and what each has sent so far.
  struct Peer {
    QSocketNotifier* notifier = nullptr;
    std::string received;
    bool answered = false;
  };
  std::map<int, Peer> peers_;
  std::function<void()> activate_;
  int activations_ = 0;
};

// Brings a top-level window to the front the way a second start expects: restored from an
// icon, raised and activated.
void BringWindowToFront(class QWidget* window);

}  // namespace zephra::common::gui
