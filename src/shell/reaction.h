// What a command asks of the main loop once it has run. Commands change the
// store and the highlight and draw their own dialogs; what follows from
// that (the status area drawn again, the change saved, the menu ended) the
// main loop carries out, in the order of the fields.
#pragma once

#include <string>

namespace vx {

struct Reaction {
  // Shown in the status area until a key is pressed.
  std::string message{};
  // A dialog or a prompt drew over the status area.
  bool repaint_status = false;
  // The store may hold a change: saved at once (nothing is written when the
  // file already holds it).
  bool save = false;
  // A launch script was written, or Quit could not write one
  // (then app.quit_without_script): the menu ends.
  bool end = false;
};

}  // namespace vx
