// Writing the launch script.
#include "launch/launch_script.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "launch/script_reader.h"
#include "screen/line_editor.h"
#include "screen/painter.h"
#include "store/replace_file.h"
#include "types/keys.h"

namespace vx {

namespace {

constexpr const char* kEndsAnyway = "The menu ends without it.";

// Shows why nothing is launched, and when quitting that the menu ends, then
// waits for a key; 0, the result of a launch that did not happen.
int not_launched(Console& console, const MenuStore& store, int x, const char* message,
                 bool quitting) {
  show_prompt(console, store, x, 21, message);
  if (quitting) {
    write_status(console, store, centred_x(std::strlen(kEndsAnyway)), 22, kEndsAnyway);
  }
  console.read_key();
  return 0;
}

}  // namespace

int write_launch_script(Console& console, const MenuStore& store, const ProgramEntry& entry,
                        std::int8_t menu_index, std::int8_t item_index, bool kiosk, bool quitting,
                        FieldKeys keys) {
  if (!launchable(entry)) {
    return not_launched(console, store, 12, "This entry holds a line break and cannot be started.",
                        quitting);
  }
  const std::optional<MenuLocation> here = current_location();
  if (!here && returns_to_menu(entry)) {
    return not_launched(console, store, 6,
                        "The menu's folder cannot be named in batch.bat; nothing was started.",
                        quitting);
  }
  char arguments[64] = {};
  if (flag_yes(entry.arguments)) {
    show_prompt(console, store, 10, 23, "Arguments: ");
    if (edit_line(console, attribute_of(store.text_colour), arguments, sizeof arguments, keys) ==
        key::kEsc) {
      return kLaunchCancelled;
    }
  }
  // A kiosk passes what was typed as data; elsewhere the script keeps the
  // typed bytes as they are, which a user at a prompt of their own may want.
  if (kiosk && kiosk_refuses(arguments)) {
    return not_launched(console, store, 7,
                        "A word beginning with - or + is refused here; nothing was started.",
                        quitting);
  }
  const std::string typed = kiosk ? quote_arguments(arguments) : std::string(arguments);
  // Without a way back the menu's own location is never written.
  Bytes script =
      launch_script_bytes(entry, typed, here.value_or(MenuLocation{'c', ""}),
                          flag_yes(store.reset_highlight), menu_index, item_index, script_reader());
  // A script that was only partly written must never run, so any failure is
  // reported the same way: the menu stays and nothing is launched.
  if (!write_script(kLaunchScriptName, script).ok()) {
    return not_launched(console, store, 20, "Error in creating file \"batch.bat\"!", quitting);
  }
  return 1;
}

}  // namespace vx
