#pragma once
// frmAddOn: the slide-show setup of a part information file, for outside programs. It edits
// one entry of the file, section "SlideShow", key "File": the slide show used with the part, or
// empty for none. Everything else in the file stays as it was.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <string>

namespace zephra::monitor {

namespace addon_msg {
inline constexpr int32_t OK = 30004;
inline constexpr int32_t Cancel = 30005;
inline constexpr int32_t Help = 30008;
inline constexpr int32_t UseSlideShow = 30058;
inline constexpr int32_t Caption = 30059;
inline constexpr int32_t FileLabel = 30060;
inline constexpr int32_t Browse = 30061;
inline constexpr int32_t BrowseTitle = 30062;
inline constexpr int32_t BrowseFilter = 30063;
inline constexpr int32_t WriteFailed = 30064;  // (file, reason)
}  // namespace addon_msg

inline constexpr const char* kPifSection = "SlideShow";
inline constexpr const char* kPifKey = "File";

class FrmAddOn : public QDialog {
  Q_OBJECT
 public:
  explicit FrmAddOn(QWidget* parent = nullptr);

  // Reads the file's entry into the dialog without showing it.
  void Prepare(const std::string& dir, const std::string& pif);
  // Prepare, then the dialog modally; true when it was closed with OK.
  bool Display(const std::string& dir, const std::string& pif);

  bool Active() const { return active_; }
  const std::string& Path() const { return path_; }
  const std::string& BrowseFolder() const { return browseFolder_; }
  bool Result() const { return result_; }

  QCheckBox* chkRtsmRun = nullptr;
  QLabel* lblJobFile = nullptr;
  QLabel* lblFile = nullptr;
  QPushButton* cmdBrowse = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void SetActive(bool active);
  void Browse();
  void Ok();

  std::string dir_;
  std::string pif_;
  std::string path_;
  std::string browseFolder_;
  bool active_ = false;
  bool result_ = false;
};

}  // namespace zephra::monitor
