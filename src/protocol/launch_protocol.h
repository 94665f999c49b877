// What the menu and the wrapper `m` agree on: the launch script's name and
// the exact form of its lines, the display marker that `m` passes, and how a
// highlight travels as two position characters. The menu writes scripts only
// through launch_script_bytes; `m` runs only scripts whose lines
// first_misfit_line accepts, so the one line that reaches a shell is always the entry's command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "types/cell.h"
#include "types/records.h"

namespace vx {

constexpr const char* kLaunchScriptName = "batch.bat";

// The third line of every script: kLoadingPrefix + the entry's name +
// kLoadingSuffix.
constexpr const char* kLoadingPrefix = "echo Loading ";
constexpr const char* kLoadingSuffix = " . . .";

// Where `m` tells the menu its data file is, when the menu runs in a private
// folder of the session rather than in the menu folder. Unset: the data
// file is "velmarix.dat" in the current folder.
constexpr const char* kDataFileVariable = "VELMARIX_DATA_FILE";

// The menu's exit status when the user quit but the Exit to Dos entry's
// script could not be written or started: the session is over all the same,
// and `m` ends on it. (1 is the invocation error, 2 an unusable terminal.)
constexpr int kQuitWithoutScriptStatus = 3;

// The first byte of the menu's first argument: the kind of display.
constexpr unsigned char kMonoMarker = 0xFD;
constexpr unsigned char kColourMarker = 0xFE;

// A menu index 0-15 or an entry index -1-15 travels as (index + 176) modulo 256.
constexpr int kPositionBase = 176;

inline unsigned char position_character(std::int8_t index) {
  return static_cast<unsigned char>(index + kPositionBase);
}
// Index of a position character, or nothing outside menu 0-15 / entry -1-15.
std::optional<std::int8_t> decode_position(unsigned char character, bool entry);

// The 1-based line of the script that holds the entry's command line: the
// only line that is handed to a shell.
constexpr int kCommandLineNumber = 6;

// Where the menu runs, as the script names it.
struct MenuLocation {
  char drive;             // lower-case letter
  std::string directory;  // below the root, '\' separated, no leading '\'
};

// "/home/ann/menu" gives "home\ann\menu"; "/" gives "".
std::string dos_directory(const std::string& posix_path);
// The absolute working directory, or "" when it cannot be read.
std::string working_directory();
// A Windows folder as the script names it: C:\MENU\SUB gives 'c' and
// MENU\SUB, and D:\ gives 'd' and an empty folder; a \\?\ prefix is passed
// over. Nothing for a folder without a drive letter (a share such as
// \\server\share), which no drive line can reach.
std::optional<MenuLocation> drive_location(const std::string& folder);

// Set (to any non-empty value) by `m --kiosk`: typed arguments are then
// written as data, each blank-separated word quoted for the shell, so that no
// text typed at the prompt can expand or start a second command.
constexpr const char* kKioskVariable = "VELMARIX_KIOSK";

// Read by the menu's terminal when it opens; `m --ascii` and `m --no-mouse`
// set them. Set and not "0": every glyph is drawn in plain ASCII, the frame
// included, for terminals whose line drawing is wrong.
constexpr const char* kAsciiVariable = "VELMARIX_ASCII";
// "0": the mouse is left to the terminal (no click reaches the menu, and
// selecting text with the mouse works as usual).
constexpr const char* kMouseVariable = "VELMARIX_MOUSE";
// Set and not "0": the menu runs in accessible mode, for screen readers and
// braille displays, whatever the `accessible` preference of velmarix.conf
// says; `m --accessible` sets it. Nothing in a menu folder sets it.
constexpr const char* kAccessibleVariable = "VELMARIX_ACCESSIBLE";

// The typed arguments as the command line gets them in kiosk mode: each word
// in single quotes (a quote inside as '\''), words joined by one blank.
std::string quote_arguments(const std::string& typed);
// The text as one word of a POSIX shell: in single quotes, a quote inside as
// '\''.
std::string single_quoted(const std::string& text);
// Whether a kiosk refuses the typed arguments: a word that begins with '-'
// or '+' is an option (find's -exec, vi's and less's +command) and could
// have the program run a command, however it is quoted.
bool kiosk_refuses(const std::string& typed);

// Whether the entry can be written into a script whose lines keep their
// kinds: no CR or LF in its name, drive, directory or command. Only a crafted
// or damaged data file holds one (the forms cannot type it), and such a field
// could move text of its own onto the command line.
bool launchable(const ProgramEntry& entry);

// Who runs the script. `m` takes each line but the command line as text of
// its own kind and runs no shell for it. cmd parses every line, so there a
// name, drive or folder is written as cmd_text makes it.
enum class ScriptReader { wrapper, cmd };

// The text as cmd takes it in a line of a batch file: the same characters
// and none of them special. Each of & | < > ^ ( ) and " follows a caret,
// which makes it plain (the quote too, so that no quoted stretch begins, in
// which a caret would stay as it is), and a percent sign is doubled, since
// cmd expands %NAME% in a batch file before anything else, in quotes and
// after a caret alike. An exclamation mark stays: it is special only with
// delayed expansion, which neither M.BAT nor the script turns on.
std::string cmd_text(const std::string& text);

// The script's bytes: lines joined by CR LF, nothing after the last line.
// Every line feed, those inside a field included, is written as CR LF. For
// `m` no other byte changes. For cmd the name, the drives and the folders
// are written as cmd_text makes them; the command line stays as the entry
// and the typed arguments have it, the one line meant to run as a command.
Bytes launch_script_bytes(const ProgramEntry& entry, const std::string& arguments,
                          const MenuLocation& here, bool reset_highlight, std::int8_t menu_index,
                          std::int8_t item_index, ScriptReader reader = ScriptReader::wrapper);

// The script's lines: separated by CR LF (a bare LF is taken too); the last
// may lack its line break. A line break at the very end is followed by an
// empty last line.
std::vector<std::string> split_script(const std::string& bytes);

// 0 when the lines have the form that launch_script_bytes writes, line by
// line in order with only the command line free; else the number of the
// first line that does not fit (one past the end when lines are missing).
int first_misfit_line(const std::vector<std::string>& lines);

}  // namespace vx
