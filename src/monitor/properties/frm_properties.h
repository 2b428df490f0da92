#pragma once
// frmProperties: the monitor's property page. It edits the live monitor's settings in one
// monitor key: full-screen mode, the eight tolerance colours and whether slides may be printed.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>
#include <cstdint>
#include <string>

namespace zephra::monitor {

namespace properties_msg {
inline constexpr int32_t OK = 30004;
inline constexpr int32_t Cancel = 30005;
inline constexpr int32_t Help = 30008;
inline constexpr int32_t Caption = 30072;
inline constexpr int32_t Change = 30073;
inline constexpr int32_t GeneralTab = 30074;
inline constexpr int32_t FullScreen = 30079;
inline constexpr int32_t OkPrint = 30176;
}  // namespace properties_msg

inline constexpr int32_t kHelpTopicProperties = 31015;

// One row of the page: its label's message, the value's name and its default colour.
struct ColorRow {
  int32_t message;
  const char* value;
  uint32_t defaultColor;
};
extern const std::array<ColorRow, 8> kColorRows;

class FrmProperties : public QDialog {
  Q_OBJECT
 public:
  explicit FrmProperties(QWidget* parent = nullptr);

  // Loads the values of the monitor key into the page; each read that fails keeps the default.
  void SetMonitor(const std::string& monitorKey);
  uint32_t Color(int row) const { return colors_[static_cast<size_t>(row)]; }
  const std::string& MonitorKey() const { return key_; }

  QTabWidget* tabProperties = nullptr;
  QWidget* picGeneral = nullptr;
  std::array<QLabel*, 8> Label1{};
  std::array<QLabel*, 8> picColor{};
  std::array<QPushButton*, 8> cmdChange{};
  QCheckBox* chkOkPrint = nullptr;
  QCheckBox* chkMode = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetColor(int row, uint32_t color);
  void ChangeColor(int row);
  void Save();

  std::string key_;
  std::array<uint32_t, 8> colors_{};
};

}  // namespace zephra::monitor
