// Writing the launch script.
#include "launch/launch_script.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "screen/line_editor.h"
#include "screen/painter.h"
#include "store/replace_file.h"

namespace vx {

std::string dos_directory(const std::string& posix_path) {
  std::string path = posix_path;
  std::size_t start = path.find_first_not_of('/');
  path = start == std::string::npos ? std::string() : path.substr(start);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

MenuLocation current_location() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) break;
    // A folder that has gone away leaves the root; the wrapper goes back to
    // the menu folder by itself.
    if (errno != ERANGE) return MenuLocation{'c', ""};
    buffer.resize(buffer.size() * 2);
  }
  return MenuLocation{'c', dos_directory(buffer.data())};
}

Bytes launch_script_bytes(const ProgramEntry& entry, const std::string& arguments,
                          const MenuLocation& here, bool reset_highlight, std::int8_t menu_index,
                          std::int8_t item_index) {
  std::string text = "@echo off\r\ncls\r\necho Loading ";
  text += entry.name;
  text += " . . .\r\n";
  text += entry.drive;
  text += ":\r\ncd \\";
  text += entry.directory;
  text += "\r\n";
  text += entry.execute;
  if (flag_yes(entry.arguments)) text += " " + arguments;
  if (flag_yes(entry.pause)) text += "\r\npause";
  if (returns_to_menu(entry)) {
    text += "\r\n";
    text += here.drive;
    text += ":\r\ncd \\" + here.directory + "\r\nm ";
    if (!reset_highlight) {
      text += static_cast<char>(position_character(menu_index));
      text += ' ';
      text += static_cast<char>(position_character(item_index));
    }
  }
  return Bytes(text.begin(), text.end());
}

int write_launch_script(App& app, const ProgramEntry& entry, std::int8_t menu_index,
                        std::int8_t item_index) {
  Console& con = app.console;
  MenuLocation here = current_location();
  char arguments[64] = {};
  if (flag_yes(entry.arguments)) {
    clear_status_area(con, app.store);
    con.set_text_attribute(attribute_of(app.store.text_colour));
    con.move_cursor(10, 23);
    con.put_text("Arguments: ");
    edit_line(con, app.store, arguments, sizeof arguments);
  }
  Bytes script = launch_script_bytes(entry, arguments, here, flag_yes(app.store.reset_highlight),
                                     menu_index, item_index);
  // A script that was only partly written must never run, so any failure is
  // reported the same way: the menu stays and nothing is launched.
  if (replace_file(kLaunchScriptName, script, 0600) != WriteResult::written) {
    clear_status_area(con, app.store);
    con.set_text_attribute(attribute_of(app.store.text_colour));
    con.move_cursor(20, 21);
    con.put_text("Error in creating file \"batch.bat\"!");
    con.read_key();
    return 0;
  }
  return 1;
}

}  // namespace vx
