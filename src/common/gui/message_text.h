#pragma once
// Catalogue messages as the text of widgets.

#include <QString>
#include <cstdint>

#include "common/string_res.h"

namespace zephra::common::gui {

// Message NUMBER of the current language's catalogue.
inline QString Msg(int32_t number) { return QString::fromStdString(GetMessage(number)); }

}  // namespace zephra::common::gui
