#pragma once
// The help file and topic of a part entry.

#include <QDialog>
#include <string>

class QLineEdit;

namespace zephra::manager {

class FormSelectHelpFile : public QDialog {
  Q_OBJECT
 public:
  // True on OK with both updated (a topic box that does not convert leaves the topic as it
  // was); false on Cancel.
  static bool Display(std::string& file, int32_t& topic, QWidget* parent = nullptr);

  FormSelectHelpFile(const std::string& file, int32_t topic, QWidget* parent = nullptr);
  void Browse();
  std::string File() const;
  int32_t Topic(int32_t previous) const;

 private:
  std::string browseFolder_;
  QLineEdit* txtHelpFile_ = nullptr;
  QLineEdit* txtHelpTopic_ = nullptr;
};

}  // namespace zephra::manager
