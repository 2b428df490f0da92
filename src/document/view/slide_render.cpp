/*
 * Renders one slide of a show offscreen into a QImage, either as the monitor shows it or as the
 * editor does. ApplyMonitorColors fills the view's eight state colours from registry values under
 * the given key, using a fixed fallback for each value when the key cannot be opened. RenderSlide
 * builds a hidden window holding a SlideHost, a SimpleSlideViewOwner and a SlideView, then sets up
 * the view for the chosen mode. It loads the slide and grabs the host twice, returning the second
 * grab.
 */
#include "slide_render.h"

#include <QWidget>

#include "common/automation_error.h"
#include "common/reg_entry.h"
#include "common/string_res.h"
#include "common/variant.h"
#include "document/slide_show.h"
#include "slide_view.h"

namespace zephra::document {

void ApplyMonitorColors(SlideView& view, const std::string& monitorKey) {
  struct Setting {
    const char* name;
    int32_t fallback;
    int32_t SlideView::*colour;
  };
  // Each entry pairs a registry value name with its fallback colour and the SlideView member it
  // sets through a pointer to member.
  const Setting settings[] = {
      {"OKColor", 65280, &SlideView::ColorOK},
      {"EmptyColor", 16776960, &SlideView::ColorEmpty},
      {"WarningColor", 65535, &SlideView::ColorWarning},
      {"WarningPlusColor", 65535, &SlideView::ColorWarningPlus},
      {"WarningMinusColor", 65535, &SlideView::ColorWarningMinus},
      {"ErrorColor", 255, &SlideView::ColorError},
      {"ErrorPlusColor", 255, &SlideView::ColorErrorPlus},
      {"ErrorMinusColor", 255, &SlideView::ColorErrorMinus},
  };
  common::RegEntry reg;
  bool open = false;
  try {
    if (reg.TestKey(monitorKey)) {
      reg.OpenKey(monitorKey);
      open = true;
    }
  } catch (...) {
    // A missing key, or a test or open that throws, leaves open false, so every colour takes its
    // fallback.
    open = false;
  }
  for (const Setting& s : settings) {
    view.*(s.colour) = open ? common::GetLongField(reg.GetString(s.name), 0, s.fallback) : s.fallback;
  }
}

QImage RenderSlide(const SlideShow& show, int32_t slideIndex, QSize size, RenderView kind) {
  const int32_t icons = show.Slides().Item(slideIndex)->Icons().Count();
  // The icon count is checked before any widget is built, so a slide over kMaxIconWindows throws
  // without rendering anything.
  if (icons > kMaxIconWindows) {
    throw common::AutomationError(common::err::InvalidCall, "RenderSlide",
                                  common::FormatMessage(kMsgTooManyIcons, {common::Variant(slideIndex), common::Variant(icons),
                                                                           common::Variant(kMaxIconWindows)}));
  }
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(size);
  auto* host = new SlideHost(&window);
  host->setGeometry(0, 0, size.width(), size.height());
  SimpleSlideViewOwner owner(host);
  SlideView view;
  view.Initialize(&owner, host, LoadSymbolImages(), LoadKindImages());
  if (kind == RenderView::Monitor) {
    view.SetLocked(true);
    view.SetMonitorTexts(true);
    // This runs after Initialize, which resets four of these colours and would otherwise overwrite
    // them.
    ApplyMonitorColors(view, "USER_ZEP\\ShowMonitor0");
  } else {
    view.SetMonitorTexts(false);
  }
  window.show();
  view.SetSlide(show.Slides().Item(slideIndex));
  host->grab();  // the first paint loads the picture and places everything
  return host->grab().toImage();
}

}  // namespace zephra::document
