#pragma once
// The one rule for which values of a show a run reports, for the code that reads them straight
// from the show: every value its run judged or showed a number for, in show order (the values
// left empty were not measured and are not published).

#include "document/document_io.h"
#include "document/icon.h"
#include "document/slide.h"
#include "document/slide_show.h"
#include "document/value.h"

namespace zephra::store {

// Calls each(icon, value) for every reported value; stops early when each returns false.
template <typename Each>
void ForEachReportedValue(const document::SlideShow& show, Each&& each) {
  for (const auto& slide : show.Slides()) {
    for (const auto& icon : slide->Icons()) {
      for (const auto& value : icon->Values()) {
        if (value->TOLERANCE() == document::tolerance::Empty) continue;
        if (!each(*icon, *value)) return;
      }
    }
  }
}

}  // namespace zephra::store
