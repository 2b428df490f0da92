#pragma once
// Asks the operator to confirm the start of a part entry: its name, its preview picture and,
// when it has one, its own help. Start records the entry's history folder as the active one.

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <memory>

#include "common/gui/screen_res.h"

class QLabel;
class QPushButton;

namespace zephra::graphics {
class MetafilePicture;
}

namespace zephra::shell {

class MenuItem;

// The preview: a bitmap or a metafile drawn into the box, scaled to fit.
class PreviewBox : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewBox(QWidget* parent = nullptr);
  ~PreviewBox() override;
  // False when the file cannot be read as a picture.
  bool Load(const std::string& file);
  QSize NaturalSize() const { return natural_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  std::unique_ptr<graphics::MetafilePicture> metafile_;
  QSize natural_;
};

class FormStartPart : public QDialog {
  Q_OBJECT

 public:
  explicit FormStartPart(QWidget* parent = nullptr);
  FormStartPart(const common::gui::ScreenRes& metrics, int32_t twipsPerPixel, QWidget* parent = nullptr);
  ~FormStartPart() override;

  // Shows the dialog modally for the entry; true when Start was pressed.
  bool Prompt(MenuItem& entry);
  // Loads and lays out the dialog for the entry without showing it.
  void Prepare(MenuItem& entry);
  bool Started() const { return started_; }

 private:
  void Start();
  void Cancel();
  void Help();
  int Px(double twips) const;

  common::gui::ScreenRes metrics_;
  int32_t tpp_;
  MenuItem* entry_ = nullptr;
  bool started_ = false;
  QLabel* lblName_ = nullptr;
  QWidget* picPreviewHost_ = nullptr;
  PreviewBox* picPreview_ = nullptr;
  QPushButton* cmdStart_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QPushButton* cmdHelp_ = nullptr;
};

}  // namespace zephra::shell
