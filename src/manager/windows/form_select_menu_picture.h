#pragma once
// The picture of a menu button, chosen with a preview: for submenus, and for part entries on
// small screens where the part-entry dialog has no room for it.

#include <QDialog>
#include <string>

namespace zephra::manager {

class PictureBox;

class FormSelectMenuPicture : public QDialog {
  Q_OBJECT
 public:
  // True on OK, with the path updated; false on Cancel, the path unchanged.
  static bool Display(std::string& path, QWidget* parent = nullptr);

  explicit FormSelectMenuPicture(const std::string& path, QWidget* parent = nullptr);
  void SelectPicture();
  void DeletePicture();
  const std::string& Path() const { return path_; }
  PictureBox* Picture() const { return picMenuPicture_; }

 private:
  std::string path_;
  PictureBox* picMenuPicture_ = nullptr;
};

}  // namespace zephra::manager
