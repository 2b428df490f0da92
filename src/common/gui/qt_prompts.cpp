/*
 * Puts the suite's prompts on Qt dialogs parented to parent_: message boxes, text input, file open
 * and save, and colour, font and printer choices. DialogFilter turns filters written as
 * description|patterns|... into Qt name-filter strings, and DialogSelectedFilter picks one of them
 * by a 1-based index. Each chooser returns no value when the user cancels. The printer dialog is
 * not built here. It is a function pointer set through SetPrinterDialog and shared by every
 * QtPrompts.
 */
#include "qt_prompts.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "common/gui/color.h"
#include "common/gui/form_message_box.h"
#include "common/text.h"

namespace zephra::common::gui {

QString DialogFilter(const std::string& filter) {
  const std::vector<std::string> parts = Split(filter, '|');
  QStringList out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QString description = QString::fromStdString(parts[i]);
    QString patterns = QString::fromStdString(parts[i + 1]).replace(';', ' ');
    // Descriptions already naming their patterns keep them once.
    if (description.contains('(')) description = description.left(description.indexOf('(')).trimmed();
    out << QString("%1 (%2)").arg(description, patterns);
  }
  return out.join(";;");
}

QString DialogSelectedFilter(const std::string& filter, int index) {
  const QStringList all = DialogFilter(filter).split(";;");
  // The index counts from 1. Any index out of range, including 0, falls back to the first filter.
  if (index < 1 || index > all.size()) return all.isEmpty() ? QString() : all.front();
  return all[index - 1];
}

int QtPrompts::ShowMessage(const std::string& text, int options, const std::string& title) {
  FormMessageBox box(parent_);
  // The answer is whatever FormMessageBox::Initialize returns; StandardMessage below uses a plain
  // QMessageBox instead.
  return box.Initialize(text, options, title);
}

int QtPrompts::StandardMessage(const std::string& text, int options, const std::string& title) {
  QMessageBox box(parent_);
  box.setObjectName("StandardMessageBox");
  box.setWindowTitle(QString::fromStdString(title));
  box.setText(QString::fromStdString(text));
  // The bits under 0xF0 of options choose the icon; any other value there leaves the box without
  // one.
  switch (options & 0xF0) {
    case mb::Critical: box.setIcon(QMessageBox::Critical); break;
    case mb::Question: box.setIcon(QMessageBox::Question); break;
    case mb::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case mb::Information: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  const std::vector<int> codes = MessageButtons(options);
  std::vector<QPushButton*> buttons;
  for (int code : codes) {
    // Cancel gets the reject role and No and Yes get their own roles; every other code accepts. Qt
    // uses these roles for button order and for closing the box.
    QMessageBox::ButtonRole role = code == answer::Cancel ? QMessageBox::RejectRole
                                   : (code == answer::No) ? QMessageBox::NoRole
                                   : (code == answer::Yes) ? QMessageBox::YesRole
                                                           : QMessageBox::AcceptRole;
    buttons.push_back(box.addButton(QString::fromStdString(ButtonCaption(code)), role));
  }
  // With no buttons, no dialog is shown and 0 is returned.
  if (buttons.empty()) return 0;
  const int def = DefaultAnswer(options);
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == def) box.setDefaultButton(buttons[i]);
    // Without a Cancel button, no escape button is set here.
    if (codes[i] == answer::Cancel) box.setEscapeButton(buttons[i]);
  }
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return codes[i];
  }
  // This is reached when none of the added buttons was clicked, for example when the box was
  // closed another way; the default answer is then returned.
  return def;
}

std::optional<std::string> QtPrompts::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, QString::fromStdString(title), QString::fromStdString(prompt),
                                             QLineEdit::Normal, QString::fromStdString(defaultText), &ok);
  // Cancel gives no value, while OK with an empty field gives an empty string, so callers can tell
  // the two apart.
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<std::string> QtPrompts::OpenFileName(const FileDialogRequest& r) {
  QFileDialog dialog(parent_, QString::fromStdString(r.title), QString::fromStdString(r.initialDirectory),
                     DialogFilter(r.filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // When mustExist is false, the user may name a file that does not exist yet.
  dialog.setFileMode(r.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.selectNameFilter(DialogSelectedFilter(r.filter, r.filterIndex));
  if (!r.fileName.empty()) dialog.selectFile(QString::fromStdString(r.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Only the first selected file is returned.
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtPrompts::SaveFileName(const FileDialogRequest& r) {
  QFileDialog dialog(parent_, QString::fromStdString(r.title), QString::fromStdString(r.initialDirectory),
                     DialogFilter(r.filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Overwriting an existing file is confirmed only when the request asks for it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
  if (!r.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(r.defaultExtension));
  dialog.selectNameFilter(DialogSelectedFilter(r.filter, r.filterIndex));
  if (!r.fileName.empty()) dialog.selectFile(QString::fromStdString(r.fileName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<uint32_t> QtPrompts::ChooseColor(uint32_t initial) {
  const QColor chosen = QColorDialog::getColor(ToQColor(initial), parent_, QString(),
                                               QColorDialog::DontUseNativeDialog);
  // An invalid colour means the user cancelled.
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

std::optional<FontChoice> QtPrompts::ChooseFont(const FontChoice& initial) {
  QFont f(QString::fromStdString(initial.name));
  // A size of 0 or less opens the dialog at 10 points.
  f.setPointSizeF(initial.size > 0 ? initial.size : 10);
  f.setBold(initial.bold);
  f.setItalic(initial.italic);
  f.setUnderline(initial.underline);
  f.setStrikeOut(initial.strikethrough);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, f, parent_, QString(), QFontDialog::DontUseNativeDialog);
  if (!ok) return std::nullopt;
  // The result starts from initial, so any field the dialog does not set carries over unchanged.
  FontChoice out = initial;
  out.name = chosen.family().toStdString();
  out.size = chosen.pointSizeF();
  out.bold = chosen.bold();
  out.italic = chosen.italic();
  out.underline = chosen.underline();
  out.strikethrough = chosen.strikeOut();
  return out;
}

namespace {
// One dialog function serves the whole process and is shared by every QtPrompts object.
QtPrompts::PrinterDialog printerDialog = nullptr;
}  // namespace

void QtPrompts::SetPrinterDialog(PrinterDialog dialog) { printerDialog = dialog; }

std::optional<PrinterChoice> QtPrompts::ChoosePrinter(const PrinterChoice& initial) {
  // Until SetPrinterDialog has been called, the printer choice reads as cancelled.
  if (!printerDialog) return std::nullopt;
  return printerDialog(parent_, initial);
}

}  // namespace zephra::common::gui
