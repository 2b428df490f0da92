#pragma once
// Fonts: the system GUI face for every window, and the font names the suite's files use mapped
// to faces this platform has.

#include <QString>

class QWidget;

namespace zephra::common::gui {

// Sets the system's GUI face on the window and every control, keeping bold, italic and size,
// then raises small sizes: below 9 points for Chinese, Japanese and Korean, up to 8 otherwise.
void ApplyGuiFont(QWidget* window);
// "Courier New" to Liberation Mono, "Arial" to Liberation Sans, "MS Sans Serif" to the
// desktop's sans-serif face. Called once when a program starts.
void InstallFontSubstitutions();
// The face a font name of the suite is drawn with here: the name when it is installed, else the
// first of its substitutions that is, else the name. Asking for the face itself draws the same
// glyphs but spares the font matching a failed look-up of the name and a list of fallback faces
// of its own for each font made from it.
QString InstalledFace(const QString& family);

}  // namespace zephra::common::gui
