#pragma once
// frmStatusMonitor: the status monitor's small window. It shows the machine's state, the part
// program that runs, its start time and the time elapsed, and offers Abort and Clear Errors.
// Its events go to the StatusMonitor that owns it.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <string>

#include "common/gui/screen_res.h"

namespace zephra::monitor {

class StatusMonitor;

// " 0:01:05", " 1 1:01:01": a blank, the days and a blank when there are any, then hours,
// minutes and seconds.
std::string FormatElapsed(int64_t seconds);

class FrmStatusMonitor : public QWidget {
  Q_OBJECT
 public:
  FrmStatusMonitor();
  ~FrmStatusMonitor() override;

  // Connects the window to its owner, places it (twips), lays it out and loads it, hidden.
  void DisplayMonitor(StatusMonitor* owner, const std::string& key, const std::string& name, int16_t left, int16_t top);
  void ProgramStart(const std::string& name);
  void ProgramEnd();
  bool IsConnected() const { return owner_ != nullptr; }
  void Disconnect() { owner_ = nullptr; }
  bool Running() const { return running_; }

  // Timer1: the elapsed time now, or at the given moment.
  void Tick();
  void Tick(std::chrono::system_clock::time_point now);
  std::chrono::system_clock::time_point StartTime() const { return start_; }
  void SetStartTime(std::chrono::system_clock::time_point t) { start_ = t; }

  // Unloads the window: FormClosing with its placement in twips, then it goes.
  void Unload();

  QLabel* lblPromptCMM = nullptr;
  QLabel* lblCMM = nullptr;
  QLabel* lblPromptName = nullptr;
  QLabel* lblName = nullptr;
  QLabel* lblPromptStart = nullptr;
  QLabel* lblStart = nullptr;
  QLabel* lblPromptElapsed = nullptr;
  QLabel* lblElapsed = nullptr;
  QWidget* picToolbar = nullptr;
  QPushButton* cmdAbort = nullptr;
  QPushButton* cmdClear = nullptr;
  QPushButton* cmdHelp = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Load();
  void Layout();
  void LayoutToolbar();
  int Px(double twips) const;

  StatusMonitor* owner_ = nullptr;
  std::string key_;
  std::string name_;
  int16_t left_ = 0;
  int16_t top_ = 0;
  bool loaded_ = false;
  bool unloading_ = false;
  bool running_ = false;
  std::chrono::system_clock::time_point start_{};
  common::gui::ScreenRes metrics_;
};

}  // namespace zephra::monitor
