/*
 * Number tables of the editor. Message and caption numbers are turned into text by Text() or
 * GetMessage(). Help topic numbers go to the help window. The one error number is thrown by the
 * editor itself.
 */
#pragma once
// The editor's message and caption numbers, help topics and error numbers.

#include <cstdint>

namespace zephra::editor {

namespace msg {
// Button captions shared by the editor's dialogs, looked up by number like every msg value.
inline constexpr int32_t OK = 31004;
inline constexpr int32_t Cancel = 31005;
inline constexpr int32_t Yes = 31006;
inline constexpr int32_t No = 31007;
inline constexpr int32_t Help = 31008;
inline constexpr int32_t ExportCaption = 31128;
inline constexpr int32_t ReplaceShow = 31129;
inline constexpr int32_t EditorTitle = 31130;
inline constexpr int32_t ExportFileLabel = 31131;
inline constexpr int32_t CommentsLabel = 31132;
inline constexpr int32_t PercentLabel = 31133;
inline constexpr int32_t DataTypeLabel = 31135;
inline constexpr int32_t IconPropCaption = 31136;
inline constexpr int32_t MeasurementFrame = 31137;
inline constexpr int32_t LeaderFrame = 31138;
inline constexpr int32_t IconNameLabel = 31141;
inline constexpr int32_t DigitsLabel = 31142;
inline constexpr int32_t LeaderNone = 31143;
inline constexpr int32_t LeaderVertical = 31144;
inline constexpr int32_t LeaderHorizontal = 31145;
inline constexpr int32_t BendLabel = 31146;
inline constexpr int32_t LeaderColorLabel = 31147;
inline constexpr int32_t ColorButton = 31148;
inline constexpr int32_t FontFrame = 31149;
inline constexpr int32_t FontButton = 31150;
inline constexpr int32_t ValuesFrame = 31151;
inline constexpr int32_t EditButton = 31153;
inline constexpr int32_t DeleteButton = 31154;
inline constexpr int32_t ImportCaption = 31155;
inline constexpr int32_t ImportFrame = 31156;
inline constexpr int32_t ArchiveLabel = 31157;
inline constexpr int32_t DateLabel = 31158;
inline constexpr int32_t CommentLabel = 31159;
inline constexpr int32_t ShowFileLabel = 31160;
inline constexpr int32_t AppTitle = 31192;
inline constexpr int32_t YesToAll = 31193;
inline constexpr int32_t NoToAll = 31194;
inline constexpr int32_t OverwriteCaption = 31195;
// This value lies outside the ascending order of its neighbours. Lookups go by value, so the order
// here does not matter.
inline constexpr int32_t OverwriteText = 31114;
inline constexpr int32_t PositionCaption = 31196;
inline constexpr int32_t LeftLabel = 31197;
inline constexpr int32_t TopLabel = 31198;
inline constexpr int32_t WidthLabel = 31199;
inline constexpr int32_t HeightLabel = 31200;
inline constexpr int32_t PropertiesCaption = 31201;
inline constexpr int32_t StatValues = 31202;
inline constexpr int32_t StatIcons = 31203;
inline constexpr int32_t StatSlides = 31204;
inline constexpr int32_t HelpFileLabel = 31206;
inline constexpr int32_t DescriptionLabel = 31208;
inline constexpr int32_t NameLabel = 31209;
inline constexpr int32_t GeneralTab = 31210;
inline constexpr int32_t StatisticsTab = 31211;
inline constexpr int32_t ExportBrowseTitle = 31213;
inline constexpr int32_t ArchiveFilter = 31214;
inline constexpr int32_t ShowFilter = 31216;
// Asked through a Yes/No/Cancel box before unsaved work would be lost: on new, open, close and
// exit.
inline constexpr int32_t UnsavedQuestion = 31225;
inline constexpr int32_t NewTitle = 31226;
// Formatted with the chosen file name when FileNew would replace an existing file.
inline constexpr int32_t NewExists = 31227;
inline constexpr int32_t OpenTitle = 31228;
inline constexpr int32_t SaveAsTitle = 31229;
inline constexpr int32_t PictureTitle = 31230;
inline constexpr int32_t PictureFilter = 31231;
// Formatted with the slide's name before a slide is removed.
inline constexpr int32_t RemoveSlide = 31232;
// Formatted with the current slide index and the slide count by RefreshSlide, for the status bar
// panel.
inline constexpr int32_t SlidePosition = 31233;
inline constexpr int32_t ValueCaption = 31270;
inline constexpr int32_t HelpFileMissing = 31271;
inline constexpr int32_t ReadOnlyOpen = 31272;
inline constexpr int32_t ReadOnlySave = 31273;
inline constexpr int32_t ReadOnlyTitle = 31274;
inline constexpr int32_t ExternalEditFailed = 31282;
inline constexpr int32_t BinaryFilter = 31283;
inline constexpr int32_t TextFilter = 31284;
inline constexpr int32_t CustomerLabel = 31297;
inline constexpr int32_t ImportBrowseTitle = 31298;
inline constexpr int32_t HelpTopicLabel = 31299;
inline constexpr int32_t HelpTopicPrompt = 31300;
inline constexpr int32_t HelpTopicTitle = 31301;
// Formatted with the PDF path when a print went to a file.
inline constexpr int32_t PrintedTo = 31312;
inline constexpr int32_t NoSlide = 31313;
// Shared catalogue.
inline constexpr int32_t ColumnBase = 33001;   // + column 0..5
inline constexpr int32_t SymbolBase = 33006;   // + symbol 1..47
inline constexpr int32_t DimensionsCaption = 33054;
inline constexpr int32_t ReadingCommand = 33056;
inline constexpr int32_t ResetFormat = 33057;
}  // namespace msg

namespace topic {
// Help topic numbers. They are passed to ShowHelpTopic or stored as a window's helpContext
// property, as FormMain does with Main.
inline constexpr int32_t Main = 32002;
inline constexpr int32_t Dimensions = 32003;
inline constexpr int32_t Properties = 32004;
inline constexpr int32_t Export = 32011;
inline constexpr int32_t Import = 32012;
inline constexpr int32_t Position = 32021;
inline constexpr int32_t IconProperties = 32026;
inline constexpr int32_t Value = 32027;
inline constexpr int32_t Overwrite = 32031;
}  // namespace topic

// An external picture editor that cannot be started.
inline constexpr int32_t kErrorExternalEdit = 1008;

}  // namespace zephra::editor
