// Saving the store while the menu runs: every finished change goes to the
// data file at once, so that closing the terminal loses nothing, and a change
// another session made meanwhile is never overwritten.
#pragma once

#include <string>

#include "shell/app.h"
#include "store/data_file.h"

namespace vx {

// What the user is told of a save that did not succeed; `name` is the file's
// own name, as "velmarix.dat".
std::string save_message(const SaveOutcome& outcome, const std::string& name);

// Why this run cannot change the menus, as the rest of "The menus cannot be
// changed here: ...", or "" when it can: the checks of the save itself, and
// in a kiosk a configuration password, without which anyone at the kiosk
// could build a launcher for a shell.
std::string change_refusal(const App& app);

// Run before a command that changes the menus, before its password prompt:
// "The menus cannot be changed here: ..." when it cannot, else "".
std::string cannot_change_message(const App& app);

// Run before a help line is changed, after cannot_change_message: "The
// help lines cannot be changed here: ..." when the help file cannot be
// used or replaced, else "".
std::string cannot_change_help_message(const App& app);

// Shows a message centred in the status area, in the rows below too when it
// is wider than one, and waits for a key.
void show_message(App& app, const std::string& message);

// What the user is told at start of a data file, hash file or help file
// that could not be read; "" when there is nothing to tell.
std::string load_message(const LoadOutcome& outcome, const DataFile& file);

// What the user is told of a changed data file that the menu did not take
// while it ran, the menus staying as they were: one that the trust rule
// refuses, that cannot be read, that is gone or that is cut short.
std::string reload_message(const LoadOutcome& outcome, const DataFile& file);

// Saves a finished change. A failure is shown in the status area until a
// key is pressed; then the store is read again from the file, so that the
// menu never shows a change that is not on disk (and shows one that another
// session made), and the whole screen is repainted, the highlight kept where
// it still exists.
void save_change(App& app, Selection& selection);

// Saves at shutdown. A failure is shown at the cursor, in its attribute,
// and one key is awaited; false then.
bool save_data_file(Console& console, DataFile& file, const MenuStore& store);

}  // namespace vx
