#pragma once
// The on-screen numeric keypad: digit keys, clear, delete, sign and a tall Enter key, touch-sized
// from the screen metrics. The main menu asks for the exit code on it in secure mode.

#include <QDialog>
#include <cstdint>
#include <string>

#include "common/gui/screen_res.h"

class QLabel;
class QPushButton;

namespace zephra::shell {

class FormKeypad : public QDialog {
  Q_OBJECT

 public:
  explicit FormKeypad(QWidget* parent = nullptr);
  FormKeypad(const common::gui::ScreenRes& metrics, int32_t twipsPerPixel, QWidget* parent = nullptr);

  // Shown modally: period disabled, sign allowed.
  int32_t GetLong(const std::string& prompt);
  // Shown modally: period and sign disabled.
  int32_t GetUnsignedLong(const std::string& prompt);

  bool Secure() const { return secure_; }
  void SetSecure(bool secure) { secure_ = secure; ShowNumber(); }

  // Lays the keypad out for a prompt without showing it; Result() converts what was typed.
  void Prepare(const std::string& prompt, bool allowSign);
  int32_t Result() const;
  const std::string& Text() const { return text_; }

 private:
  void Key(const QString& key);
  void ShowNumber();
  QPushButton* MakeKey(const char* name, const QString& caption);
  int Px(double twips) const;

  common::gui::ScreenRes metrics_;
  int32_t tpp_;
  QLabel* lblPrompt_ = nullptr;
  QWidget* picNumber_ = nullptr;
  QLabel* lblNumber_ = nullptr;
  QPushButton* digits_[10] = {};
  QPushButton* cmdPeriod_ = nullptr;
  QPushButton* cmdSign_ = nullptr;
  QPushButton* cmdClear_ = nullptr;
  QPushButton* cmdDel_ = nullptr;
  QPushButton* cmdEnter_ = nullptr;
  std::string text_;
  bool secure_ = false;
};

}  // namespace zephra::shell
