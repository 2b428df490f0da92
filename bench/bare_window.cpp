// The reference of the shell's start-up benchmark: a bare Qt window, maximised like the shell's
// menu, that says "painted" on stdout when its first paint is over.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Main Menu"));
    // Said once the first paint is over, as the shell says it.
    if (!said_) {
      said_ = true;
      QTimer::singleShot(0, this, [] {
        std::fputs("painted\n", stdout);
        std::fflush(stdout);
      });
    }
  }

 private:
  bool said_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Bare window;
  window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  window.showMaximized();
  return app.exec();
}
