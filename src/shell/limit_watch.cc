// Warnings and the end of the menu at the kiosk's limits.
#include "shell/limit_watch.h"

#include <string>

#include "screen/painter.h"

namespace vx {

void LimitWatch::waiting(Console& console) {
  const MonotonicTime now(console.monotonic_ms());
  if (const LimitReached reached = limits_.reached(now); reached != LimitReached::none) {
    console.set_overlay({});
    throw SessionOver{reached};
  }
  show_warning(console, now);
}

void LimitWatch::input(Console& console) {
  const MonotonicTime now(console.monotonic_ms());
  limits_.key(now);
  show_warning(console, now);
}

void LimitWatch::show_warning(Console& console, MonotonicTime now) const {
  const std::string warning = limits_.warning(now);
  if (warning.empty()) {
    console.set_overlay({});
    return;
  }
  // Centred between the frame's corners, a blank on either side.
  const std::string text = " " + warning + " ";
  console.set_overlay(
      {kWarningRow, centred_x(text.size()) - 1, text, attribute_of(store_.highlight_colour)});
}

}  // namespace vx
