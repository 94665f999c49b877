// Saving the store while the menu runs: every finished change goes to the
// data file at once, so that closing the terminal loses nothing, and a change
// another session made meanwhile is never overwritten.
#pragma once

#include <string>

#include "shell/app.h"
#include "store/data_file.h"

namespace vx {

// The data file of this run: where `m` said it is, else "velmarix.dat" in
// the current folder.
std::string data_file_path();

// What the user is told of a save that did not succeed; `name` is the file's
// own name, as "velmarix.dat".
std::string save_message(const SaveOutcome& outcome, const std::string& name);

// Saves a finished change. A failure is shown in the status area until a
// key is pressed; when another session changed the file or kept saving
// for the whole wait, the store is read again from it and the whole screen
// repainted, the highlight kept where it still exists.
void save_change(App& app, Selection& selection);

// Saves at shutdown. A failure is shown at the cursor, in its attribute,
// and one key is awaited; false then.
bool save_data_file(Console& console, DataFile& file, const MenuStore& store);

}  // namespace vx
