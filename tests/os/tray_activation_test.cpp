/*
 * One table-driven test checks TrayActivationTranslator, which turns tray icon activations into
 * the mouse messages a notification icon's window expects. Every activation yields WM_MOUSEMOVE
 * followed by one button message. A Trigger that comes within the constructor's 400 ms of an
 * earlier Trigger becomes a double click, and a DoubleClick activation is reported as one
 * directly. Each case starts its clock just below the tick-count wrap, so the timing must survive
 * it.
 */
#include "os/tray_activation.h"

#include <gtest/gtest.h>

#include "os/tick.h"

namespace os {
namespace {

TEST(TrayActivationTranslator, ActivationsBecomeTheMouseMessagesOfANotificationIcon) {
  using A = TrayActivation;
  struct Step {
    A activation;
    std::uint32_t afterMs;  // since the previous activation
    UINT button;
  };
  // Names the desktop behaviour a case imitates, printed when a step fails.
  struct Case {
    const char* desktop;
    std::vector<Step> steps;
  } cases[] = {
      {"XEmbed double click",
       {{A::Trigger, 0, WM_LBUTTONDOWN}, {A::DoubleClick, 200, WM_LBUTTONDBLCLK}}},
      {"SNI double click", {{A::Trigger, 0, WM_LBUTTONDOWN}, {A::Trigger, 400, WM_LBUTTONDBLCLK}}},
      {"two slow clicks", {{A::Trigger, 0, WM_LBUTTONDOWN}, {A::Trigger, 401, WM_LBUTTONDOWN}}},
      {"three quick clicks",
       {{A::Trigger, 0, WM_LBUTTONDOWN},
        {A::Trigger, 100, WM_LBUTTONDBLCLK},
        {A::Trigger, 100, WM_LBUTTONDOWN}}},
      {"right then left", {{A::Context, 0, WM_RBUTTONDOWN}, {A::Trigger, 100, WM_LBUTTONDOWN}}},
      {"middle", {{A::Middle, 0, WM_MBUTTONDOWN}}},
  };
  for (const Case& c : cases) {
    ManualTickSource clock(0xFFFFFF00u);  // across the wrap of the tick count
    ScopedTickSource installed(&clock);
    // 400 ms is the double-click window. At exactly 400 ms "SNI double click" gets
    // WM_LBUTTONDBLCLK, while at 401 ms "two slow clicks" gets a plain WM_LBUTTONDOWN.
    TrayActivationTranslator translator(400);
    // Steps share one translator, so its state carries over. After a double click, a third quick
    // Trigger starts over as WM_LBUTTONDOWN, and a Context click does not pair with the Trigger
    // after it.
    for (const Step& step : c.steps) {
      clock.Advance(step.afterMs);
      EXPECT_EQ(translator.Translate(step.activation),
                (std::vector<UINT>{WM_MOUSEMOVE, step.button}))
          << c.desktop << " after " << step.afterMs << " ms";
    }
  }
}

}  // namespace
}  // namespace os
