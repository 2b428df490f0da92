#pragma once
// The two history dialogs of the live window: FormHistorys picks a part's history folder,
// FormHistory one logged run of a folder. Five row panels show five entries at a time; Up and
// Down scroll, a click selects, Select takes the entry, Active returns to the live run.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/gui/screen_res.h"
#include "document/history.h"

namespace zephra::monitor {

class HistoryRow;

class FormHistoryBase : public QDialog {
  Q_OBJECT
 public:
  explicit FormHistoryBase(const char* name, QWidget* parent = nullptr);

  // Colours for empty, OK, warning, error, an empty row or a folder without runs, a folder with
  // runs (0x00BBGGRR).
  void SetColors(int32_t l1, int32_t l2, int32_t l3, int32_t l4, int32_t l5, int32_t l6);
  // Closes an open window as if Cancel were pressed.
  void AbortProcessing();
  bool ActiveSelected() const { return activeSelected_; }

  // The row panels and their labels (tests).
  QWidget* Row(int i) const;
  int First() const { return first_; }
  int Selected() const { return selected_; }
  // Selects the entry shown in row i (as a click does).
  void ClickRow(int i);

  QWidget* picMain = nullptr;
  QPushButton *cmdSelect = nullptr, *cmdActive = nullptr, *cmdCancel = nullptr, *cmdHelp = nullptr,
              *cmdUp = nullptr, *cmdDown = nullptr;

 protected:
  // Entries: count, and the texts and colour of entry n (1-based).
  virtual int EntryCount() const = 0;
  virtual void FillRow(int entry, QString& name, QString& status, QString& date, int32_t& colour) const = 0;
  virtual bool Selectable(int entry) const = 0;
  void Open();
  void Reset();
  void Layout();
  void FillRows();
  void UpdateButtons();
  bool activeSelected_ = false;
  int first_ = 1;
  int selected_ = 0;  // entry number, 0 for none
  int chosen_ = 0;
  int32_t colours_[6] = {0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xC0C0C0, 0x000000};
  common::gui::ScreenRes metrics_;
  std::vector<HistoryRow*> rows_;
};

class FormHistorys : public FormHistoryBase {
  Q_OBJECT
 public:
  explicit FormHistorys(QWidget* parent = nullptr);
  // The folder picked with Select; none after Cancel or Active, or when there is none to pick.
  // A single folder is returned without showing the window.
  std::shared_ptr<document::ZEPHistory> SelectHistory(const std::shared_ptr<document::ZEPHistoryCollection>& c);
  // Lays the window out with the folders without showing it (pictures of it).
  void Prepare(const std::shared_ptr<document::ZEPHistoryCollection>& c);

 protected:
  int EntryCount() const override;
  void FillRow(int entry, QString& name, QString& status, QString& date, int32_t& colour) const override;
  bool Selectable(int entry) const override;

 private:
  std::shared_ptr<document::ZEPHistoryCollection> histories_;
};

class FormHistory : public FormHistoryBase {
  Q_OBJECT
 public:
  explicit FormHistory(QWidget* parent = nullptr);
  // The run picked with Select; none after Cancel or Active.
  std::shared_ptr<document::ZEPHistoryLog> SelectLog(const std::shared_ptr<document::ZEPHistory>& history);
  // Lays the window out with the history's runs without showing it (pictures of it).
  void Prepare(const std::shared_ptr<document::ZEPHistory>& history);

 protected:
  int EntryCount() const override;
  void FillRow(int entry, QString& name, QString& status, QString& date, int32_t& colour) const override;
  bool Selectable(int entry) const override;

 private:
  std::shared_ptr<document::ZEPHistory> history_;
};

}  // namespace zephra::monitor
