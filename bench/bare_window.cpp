// The reference of the shell's start-up benchmark: a bare Qt window, maximised like the shell's
// menu, that says "painted" on stdout when it is first painted.

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {
class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Main Menu"));
    if (!said_) {
      said_ = true;
      std::fputs("painted\n", stdout);
      std::fflush(stdout);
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
