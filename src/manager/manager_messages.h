/*
 * The manager's message and help numbers as plain integer constants, with no text of their own.
 * Most msg values are ids for the string lookups (GetMessage, FormatMessage and Msg) that the
 * dialogs and the start-up use. StartupHostFailed and StartupEditorFailed are different: they are
 * carried as the number of an AutomationError. Values in topic are help contexts, set as a
 * dialog's helpContext property and passed to ShowHelpTopic. Nothing checks that the values are
 * unique, so a new constant needs a number not already in use in its namespace.
 */
#pragma once
// The manager's message numbers (its own range and the shared one) and help topics.

#include <cstdint>

namespace zephra::manager::msg {

// OK, Cancel and Help label the buttons MakeButton creates in the access dialog through Msg.
inline constexpr int32_t OK = 32004;
inline constexpr int32_t Cancel = 32005;
inline constexpr int32_t Help = 32008;
// FormAccess::Accept shows this text when the two code boxes differ, titled with InfoTitle, and
// the dialog stays open.
inline constexpr int32_t CodesDiffer = 32014;
inline constexpr int32_t InfoTitle = 32015;
inline constexpr int32_t SaveChanges = 32016;
inline constexpr int32_t QuestionTitle = 32017;
inline constexpr int32_t NewPartCaption = 32018;
inline constexpr int32_t NewMenuCaption = 32019;
inline constexpr int32_t RootNotDeleted = 32020;
inline constexpr int32_t DeleteEntry = 32021;
inline constexpr int32_t BrowseHistoryPrompt = 32022;
inline constexpr int32_t BrowseRootPrompt = 32023;
inline constexpr int32_t BrowseSlidesPrompt = 32024;
inline constexpr int32_t FolderRefused = 32025;
inline constexpr int32_t PictureFilter = 32026;
inline constexpr int32_t EditPartCaption = 32029;
inline constexpr int32_t AccessCaption = 32030;
inline constexpr int32_t AccessCode = 32031;
inline constexpr int32_t AccessReenter = 32032;
inline constexpr int32_t BrowseCaption = 32034;
inline constexpr int32_t OptionsCaption = 32035;
inline constexpr int32_t RootLabel = 32036;
inline constexpr int32_t HistoryFolderLabel = 32037;
inline constexpr int32_t SlidesLabel = 32038;
inline constexpr int32_t MachineLabel = 32039;
inline constexpr int32_t MenuPictureButton = 32042;
inline constexpr int32_t SlideShowButton = 32043;
inline constexpr int32_t PartProgramLabel = 32044;
inline constexpr int32_t MachineCaption = 32046;
inline constexpr int32_t MainCaption = 32049;
inline constexpr int32_t PartProgramFrame = 32055;
inline constexpr int32_t MenuPictureFrame = 32056;
inline constexpr int32_t PreviewFrame = 32057;
inline constexpr int32_t DeletePicture = 32065;
inline constexpr int32_t SelectPicture = 32066;
inline constexpr int32_t Invalid = 32067;
inline constexpr int32_t BrowseBitmapPrompt = 32073;
inline constexpr int32_t BitmapLabel = 32074;
inline constexpr int32_t HelpFileLabel = 32075;
inline constexpr int32_t HelpFileDialogTitle = 32076;
inline constexpr int32_t HelpTopicLabel = 32077;
inline constexpr int32_t HelpFileFilter = 32078;
inline constexpr int32_t HelpFileCaption = 32079;
inline constexpr int32_t PreviewFilter = 32080;
inline constexpr int32_t MenuPictureCaption = 32081;
inline constexpr int32_t PrinterButton = 32082;
inline constexpr int32_t HistoryButton = 32083;
inline constexpr int32_t FolderFailed = 32084;
inline constexpr int32_t NewFolder = 32085;
inline constexpr int32_t HistorySizeRange = 32086;
inline constexpr int32_t HistorySizeLabel = 32087;
inline constexpr int32_t SampleSizeLabel = 32088;
inline constexpr int32_t HistoryCaption = 32091;
inline constexpr int32_t HistoryTitleLabel = 32092;
inline constexpr int32_t DefaultPartHistory = 32093;
inline constexpr int32_t DefaultGlobalHistory = 32094;
inline constexpr int32_t SlideShowLabel = 32095;
// Beyond the numbers the windows were first given.
inline constexpr int32_t AccessCodeRange = 32096;   // a code the shell could not read back
inline constexpr int32_t MenuNotSaved = 32097;      // %0% file, %1% reason
inline constexpr int32_t PartProgramDialogTitle = 32100;
inline constexpr int32_t SlideShowDialogTitle = 32101;
inline constexpr int32_t PictureDialogTitle = 32102;
inline constexpr int32_t StatusModified = 32103;
// CreateEditor uses this text as the description of the AutomationError it throws, under the
// number StartupEditorFailed.
inline constexpr int32_t EditorFailed = 32104;

// Shared with the other programs.
inline constexpr int32_t EditProperties = 33065;
// ReleaseEditorAndHost formats this twice, once for the editor and once for the host, and hands
// each result to its status callback before that component is released.
inline constexpr int32_t Closing = 33066;       // %0% what is being closed
inline constexpr int32_t HostLost = 33068;
inline constexpr int32_t EndClose = 33071;
inline constexpr int32_t EndQuit = 33072;
inline constexpr int32_t EndMethod = 33073;

// Start-up errors.
inline constexpr int32_t StartupHostFailed = 1009;
// A failing editor start reaches ShowError and shows as this number, a colon and the EditorFailed
// text. StartManager gives its own startup message only for StartupHostFailed, not for this
// number.
inline constexpr int32_t StartupEditorFailed = 1010;

}  // namespace zephra::manager::msg

namespace zephra::manager::topic {
inline constexpr int32_t Contents = 906;
inline constexpr int32_t Main = 33001;
inline constexpr int32_t PartEntry = 33009;
inline constexpr int32_t MenuPicture = 33010;
inline constexpr int32_t HelpFileOrHistory = 33002;
// The access dialog stores this as its helpContext property, and its Help button passes it to
// ShowHelpTopic.
inline constexpr int32_t Access = 33004;
inline constexpr int32_t Options = 33005;
inline constexpr int32_t Browse = 33013;
}  // namespace zephra::manager::topic
