#pragma once
// What the manager's dialogs share: twips, centring, the key filters of the number and name
// boxes, select-all on focus, and the picture box that previews a picture file through the
// picture library.

#include <QLabel>
#include <QString>
#include <functional>
#include <string>

#include "common/gui/message_text.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace zephra::manager {

int Px(double twips);
using common::gui::Msg;

// The window centred on the screen it is on.
void CentreOnScreen(QWidget* window);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text);

// Typed characters the predicate refuses beep and are dropped; editing and moving keys pass.
void InstallKeyFilter(QLineEdit* box, std::function<bool(QChar)> allowed);
// The number filter: digits pass; a minus only when allowed, at the start, with none outside
// the selection; a decimal point only when allowed and none outside the selection.
void InstallNumericFilter(QLineEdit* box, bool allowMinus = false, bool allowPoint = false);
// Getting the focus selects the whole text.
void SelectAllOnFocus(QLineEdit* box);

// The picture of a menu button or a start dialog, shown at its own size (scaled down only to
// fit its frame) and centred in its parent.
class PictureBox : public QLabel {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
  // A path that is empty or ends in a separator clears the box. A picture that cannot be read
  // raises the picture library's error and the box keeps what it showed.
  void Display(const std::string& path);
  const std::string& Path() const { return path_; }
  bool HasPicture() const { return !pixmap(Qt::ReturnByValue).isNull(); }
  // Centres the box in its parent.
  void Centre();

 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::string path_;
};

}  // namespace zephra::manager
