#pragma once
// The runs the benchmarks log and read: SLIDES slides of 25 icons with 4 values each (X, Y, Z,
// D), every run measuring them a little differently.

#include <memory>
#include <string>

#include "document/icon.h"
#include "document/message_profile.h"
#include "document/slide.h"
#include "document/slide_show.h"
#include "document/value.h"

namespace zephra::bench {

struct ShowShape {
  int slides = 5;
  double tolerance = 0.05;
  bool uniqueIds = false;  // "icon|value" keys, as shows bound by unique key have them
  int slideStep = 3;       // how much a slide moves the deviation pattern
  std::string name = "Bench";
};

inline std::unique_ptr<document::SlideShow> MeasuredShow(int run, const ShowShape& shape = {}) {
  auto show = std::make_unique<document::SlideShow>(document::kMonitorMessages);
  show->SetName(shape.name);
  static const char* const kAxes[] = {"X", "Y", "Z", "D"};
  for (int s = 0; s < shape.slides; ++s) {
    auto slide = show->Slides().Add();
    for (int i = 0; i < 25; ++i) {
      auto icon = slide->Icons().Add();
      icon->SetFeatureName("LOC" + std::to_string(s * 25 + i));
      for (int v = 0; v < 4; ++v) {
        auto value = icon->Values().Add();
        value->SetAxisLetter(kAxes[v]);
        if (shape.uniqueIds) value->SetUniqueID(std::to_string(s * 25 + i) + "|" + std::to_string(v));
        const double deviation = 0.001 * ((run * 7 + s * shape.slideStep + i + v) % 21 - 10);
        value->SetNominal(25.0 + v);
        value->SetMeasured(25.0 + v + deviation);
        value->SetDeviation(deviation);
        value->SetPlusTol(shape.tolerance);
        value->SetMinusTol(shape.tolerance);
        value->SetTOLERANCE(1);
      }
    }
  }
  return show;
}

}  // namespace zephra::bench
