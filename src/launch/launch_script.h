// The launch script: the menu never runs a program itself. It writes
// "batch.bat", which changes to the entry's drive and directory, runs its
// command and, unless the entry says otherwise, comes back and calls the
// wrapper "m" with the position characters of the highlight.
#pragma once

#include <cstdint>
#include <string>

#include "shell/app.h"
#include "store/store.h"

namespace vx {

constexpr const char* kLaunchScriptName = "batch.bat";

// The position character of a menu or entry index: (index + 176) modulo 256.
inline unsigned char position_character(std::int8_t index) {
  return static_cast<unsigned char>(index + 176);
}

// Where the menu runs, as the script names it.
struct MenuLocation {
  char drive;             // lower-case letter
  std::string directory;  // below the root, '\' separated, no leading '\'
};

// The working directory as a drive and a path below the root. There is one
// drive here, C, and the path is never cut: a cut path would strand the user.
MenuLocation current_location();
// "/home/ann/menu" gives "home\ann\menu"; "/" gives "".
std::string dos_directory(const std::string& posix_path);

// The script's bytes, lines joined by CR LF, nothing after the last line.
Bytes launch_script_bytes(const ProgramEntry& entry, const std::string& arguments,
                          const MenuLocation& here, bool reset_highlight, std::int8_t menu_index,
                          std::int8_t item_index);

// Asks for arguments when the entry wants them, then writes "batch.bat".
// Returns 1 when it was written; 0 after showing a message and waiting for a
// key when it could not be.
int write_launch_script(App& app, const ProgramEntry& entry, std::int8_t menu_index,
                        std::int8_t item_index);

}  // namespace vx
