#pragma once
// The shell's message numbers and help topics.

#include <cstdint>

namespace zephra::shell::msg {

inline constexpr int32_t Cancel = 30005;
inline constexpr int32_t Help = 30008;
inline constexpr int32_t VersionLine = 30036;       // product line before " (Build ...)"
inline constexpr int32_t PartRunning = 30038;       // a button pressed while a program runs
inline constexpr int32_t Back = 30039;
inline constexpr int32_t RunningText = 30040;       // shown instead of the buttons; a line break and the name follow
inline constexpr int32_t BeingStarted = 30093;      // after the program path in the status bar
inline constexpr int32_t KeypadCaption = 30118;
inline constexpr int32_t KeyEnter = 30119;
inline constexpr int32_t KeyClear = 30120;
inline constexpr int32_t KeyDelete = 30121;
inline constexpr int32_t PictureFailed = 30122;     // %0% file
inline constexpr int32_t Exit = 30123;
inline constexpr int32_t ExitCodePrompt = 30126;
inline constexpr int32_t StartPartCaption = 30130;
inline constexpr int32_t Start = 30131;
inline constexpr int32_t ResultsButton = 30145;
inline constexpr int32_t ReportButton = 30149;
inline constexpr int32_t PreviewFailed = 30152;     // %0% file
inline constexpr int32_t ReadoutButton = 30155;
inline constexpr int32_t ProgramMissing = 30164;    // %0% path

inline constexpr int32_t HostLost = 33067;
inline constexpr int32_t ExecutionStarted = 33069;  // %0% part program
inline constexpr int32_t ExecutionEnded = 33070;    // %0% part program
inline constexpr int32_t ExitWhileRunning = 33074;
inline constexpr int32_t OpenFailed = 33075;        // %0% path
inline constexpr int32_t ObjectAdded = 33077;       // %0% the command's identifier

inline constexpr int32_t StartupFailed = 1009;      // the error number, not a message
}  // namespace zephra::shell::msg

namespace zephra::shell::help {
inline constexpr int32_t MainMenu = 31001;
inline constexpr int32_t Keypad = 31002;
inline constexpr int32_t StartPart = 31006;
inline constexpr int32_t Results = 31007;
}  // namespace zephra::shell::help
