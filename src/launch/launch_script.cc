// Writing the launch script.
#include "launch/launch_script.h"

#include <cstdlib>
#include <string>

#include "screen/line_editor.h"
#include "screen/painter.h"
#include "store/replace_file.h"

namespace vx {

MenuLocation current_location() {
  // A folder that has gone away leaves the root; the wrapper goes back to
  // the menu folder by itself.
  return MenuLocation{'c', dos_directory(working_directory())};
}

int write_launch_script(Console& console, const MenuStore& store, const ProgramEntry& entry,
                        std::int8_t menu_index, std::int8_t item_index) {
  if (!launchable(entry)) {
    show_prompt(console, store, 12, 21, "This entry holds a line break and cannot be started.");
    console.read_key();
    return 0;
  }
  MenuLocation here = current_location();
  char arguments[64] = {};
  if (flag_yes(entry.arguments)) {
    show_prompt(console, store, 10, 23, "Arguments: ");
    edit_line(console, attribute_of(store.text_colour), arguments, sizeof arguments);
  }
  // A kiosk passes what was typed as data; elsewhere the script keeps the
  // typed bytes as they are, which a user at a prompt of their own may want.
  const char* kiosk = std::getenv(kKioskVariable);
  const std::string typed =
      kiosk != nullptr && kiosk[0] != '\0' ? quote_arguments(arguments) : std::string(arguments);
  Bytes script = launch_script_bytes(entry, typed, here, flag_yes(store.reset_highlight),
                                     menu_index, item_index);
  // A script that was only partly written must never run, so any failure is
  // reported the same way: the menu stays and nothing is launched.
  if (!replace_file(kLaunchScriptName, script, FileMode::fresh_private).ok()) {
    show_prompt(console, store, 20, 21, "Error in creating file \"batch.bat\"!");
    console.read_key();
    return 0;
  }
  return 1;
}

}  // namespace vx
