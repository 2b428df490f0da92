/*
 * Declares the editor's modal property dialogs and the preview widget used by one of them. Each
 * dialog exposes some of its child widgets through const accessors. FormIconContents and
 * FormIconProperties report their outcome as kResultOK or kResultCancel. FormIconProperties keeps
 * a ValueCollection of its own, readable through WorkingValues, beside a pointer to the icon.
 * FormPosition pairs four indexed scroll bars and labels with a PositionDemo whose rectangle
 * stands for the picture.
 */
#pragma once
// The editor's property dialogs: an icon's format and values, one value's column and
// percentage, the position of a slide's background picture and the slide show's fields with
// its statistics.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "document/icon.h"
#include "document/slide.h"
#include "document/slide_show.h"

// Forward declarations are enough because this header holds these widgets only through pointers.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zephra::editor {

// The symbol description (1..47) and the data-type column name (0..5); empty outside.
std::string SymbolDescription(int32_t symbol);
std::string ColumnName(int32_t column);

// Return codes of the two Invoke methods whose comments give 1 and 2.
inline constexpr int kResultOK = 1;
inline constexpr int kResultCancel = 2;

class FormIconContents : public QDialog {
  Q_OBJECT
 public:
  explicit FormIconContents(QWidget* parent = nullptr);
  // 1 on OK (the value was changed), 2 on Cancel.
  int Invoke(document::Value& value, const std::string& title, int32_t dimensionType);
  QComboBox* DataType() const { return cboDataType_; }
  QLineEdit* Percentage() const { return txtPercent_; }

 private:
  void PercentEdited();
  // Raw, non-owning pointer of the edited type; it starts null.
  document::Value* value_ = nullptr;
  QComboBox* cboDataType_ = nullptr;
  QLineEdit* txtPercent_ = nullptr;
};

class FormIconProperties : public QDialog {
  Q_OBJECT
 public:
  explicit FormIconProperties(QWidget* parent = nullptr);
  // 1 when OK changed the icon, 2 on Cancel.
  int Invoke(document::Icon& icon);

  QTreeWidget* ValueList() const { return lstValues_; }
  // Returns a reference to the dialog's own collection, so the reference is valid only as long as
  // the dialog is.
  const document::ValueCollection& WorkingValues() const { return working_; }
  // Opens the value dialog for the selected row.
  void EditValue();
  void DeleteValue();

 protected:
  // Override of QDialog::accept, so the OK path runs through this class before the dialog closes.
  void accept() override;

 private:
  void FillList();
  QTreeWidgetItem* AddRow(const document::Value& value);
  void RefreshRow(QTreeWidgetItem* item, const document::Value& value);
  void SelectionChanged();
  void LeaderOptionChanged();
  void BendEdited();
  void UpdateFontPreview();
  void ChooseFont();
  // The colour is taken by reference so the chosen value is written into the matching member, such
  // as leaderColor_ or nameColor_.
  void ChooseColor(QLabel* swatch, int32_t& color);
  void PaintSwatch(QLabel* swatch, int32_t color);

  document::Icon* icon_ = nullptr;
  // A ValueCollection held by value, separate from the Icon that icon_ points to.
  document::ValueCollection working_;
  QLineEdit* txtName_ = nullptr;
  QComboBox* cboDigits_ = nullptr;
  QRadioButton* optNone_ = nullptr;
  QRadioButton* optVertical_ = nullptr;
  QRadioButton* optHorizontal_ = nullptr;
  QLineEdit* txtBend_ = nullptr;
  QLabel* picLeaderColor_ = nullptr;
  QLabel* picNameColor_ = nullptr;
  QLabel* lblFontPreview_ = nullptr;
  QLabel* lblFontName_ = nullptr;
  QTreeWidget* lstValues_ = nullptr;
  QPushButton* cmdEdit_ = nullptr;
  QPushButton* cmdDelete_ = nullptr;
  std::string fontName_;
  // Font state kept as plain fields; the size starts at 12 and bold starts off.
  int16_t fontSize_ = 12;
  bool fontBold_ = false;
  // Colours are held as 32-bit integers, one each for the font, the leader and the name.
  int32_t fontColor_ = 0;
  int32_t leaderColor_ = 0;
  int32_t nameColor_ = 0;
};

// The demonstration box of FormPosition: the slide area's proportions with the picture as a
// green rectangle; a click centres the picture.
class PositionDemo : public QWidget {
  Q_OBJECT
 public:
  // rect_ starts as a default QRect, which is empty until SetPictureRect is called.
  explicit PositionDemo(QWidget* parent = nullptr) : QWidget(parent) {}
  QRect PictureRect() const { return rect_; }
  void SetPictureRect(const QRect& r) {
    rect_ = r;
    // update() only schedules a repaint, so several calls in a row cost one paintEvent.
    update();
  }
 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  // Emits for any button and any position; the widget does no centring itself.
  void mousePressEvent(QMouseEvent*) override { emit Clicked(); }

 private:
  QRect rect_;
};

class FormPosition : public QDialog {
  Q_OBJECT
 public:
  explicit FormPosition(QWidget* parent = nullptr);
  bool PositionScaleable(document::Slide& slide, double aspectRatio);
  bool PositionFixed(document::Slide& slide, double aspectRatio, double widthRatio, double heightRatio);
  // i must be 0..3; the index is not checked, and a slot reads null until it has been filled.
  QScrollBar* Bar(int i) const { return bars_[i]; }
  PositionDemo* Demo() const { return demo_; }

 private:
  bool Run(document::Slide& slide, double aspectRatio, bool fixed, double widthRatio, double heightRatio);
  void Redraw();
  // Four bars and four labels, addressed by the same index.
  QScrollBar* bars_[4] = {};
  QLabel* labels_[4] = {};
  PositionDemo* demo_ = nullptr;
  bool fixed_ = false;
  // Both ratios start at 1 and are kept beside fixed_ for use by Redraw.
  double widthRatio_ = 1, heightRatio_ = 1;
};

class FormProperties : public QDialog {
  Q_OBJECT
 public:
  explicit FormProperties(QWidget* parent = nullptr);
  void Invoke(document::SlideShow& show);
  // Looks a line edit up by name rather than returning a fixed member.
  QLineEdit* Box(const char* name) const;
  QTabWidget* Tabs() const { return tabs_; }

 protected:
  void accept() override;
  // Event filter installed on watched objects, letting the dialog react to their events before
  // they are delivered.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  document::SlideShow* show_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* txtName_ = nullptr;
  QLineEdit* txtDescription_ = nullptr;
  QLineEdit* txtCustomer_ = nullptr;
  QLineEdit* txtHelpFile_ = nullptr;
  QLineEdit* txtHelpTopic_ = nullptr;
  // Labels for the statistics tab: slide, icon and value counts.
  QLabel* lblSlides_ = nullptr;
  QLabel* lblIcons_ = nullptr;
  QLabel* lblValues_ = nullptr;
};

}  // namespace zephra::editor
