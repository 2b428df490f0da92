#include "gui_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QWidget>

#include "common/string_res.h"

namespace zephra::common::gui {

void ApplyGuiFont(QWidget* window) {
  if (!window) return;
  const QString face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  const int32_t language = UserDefaultLanguage();
  const bool eastAsian = language == 1028 || language == 1041 || language == 1042 || language == 2052;
  auto apply = [&](QWidget* w) {
    QFont f = w->font();
    const bool bold = f.bold();
    const bool italic = f.italic();
    double size = f.pointSizeF();
    f.setFamily(face);
    f.setBold(bold);
    f.setItalic(italic);
    if (size > 0) {
      if (eastAsian && size < 9) size = 9;
      if (!eastAsian && size < 8) size = 8;
      f.setPointSizeF(size);
    }
    w->setFont(f);
  };
  apply(window);
  for (QWidget* child : window->findChildren<QWidget*>()) apply(child);
}

void InstallFontSubstitutions() {
  QFont::insertSubstitution("Courier New", "Liberation Mono");
  QFont::insertSubstitution("Arial", "Liberation Sans");
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans"});
}

QString InstalledFace(const QString& family) {
  // The installed families as listed, not hasFamily(), which asks fontconfig to resolve the name
  // as an alias: that match is what this spares.
  const QStringList installed = QFontDatabase::families();
  auto spelled = [&](const QString& name) -> QString {
    for (const QString& face : installed) {
      if (face.compare(name, Qt::CaseInsensitive) == 0) return face;
    }
    return {};
  };
  if (const QString face = spelled(family); !face.isEmpty()) return face;
  // The substitution table keeps its names in lower case; the face is named as installed.
  for (const QString& substitute : QFont::substitutes(family)) {
    if (const QString face = spelled(substitute); !face.isEmpty()) return face;
  }
  return family;
}

}  // namespace zephra::common::gui
