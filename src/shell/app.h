// The state of one run: the console, the store and its data file, and the
// two run flags that are never saved.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/gate_report.h"
#include "screen/console.h"
#include "screen/line_editor.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "types/records.h"

namespace vx {

// The find line while it is open (shell/find_line.h).
struct FindLine {
  bool open = false;
  std::string text;  // as typed, in the code page
  // The highlight from before it opened, which Esc puts back.
  std::int8_t origin_menu = 0;
  std::int8_t origin_item = -1;
  // The match the highlight is on, counted from 0.
  int current = 0;
};

struct App {
  Console& console;
  MenuStore store;
  bool mono = false;
  // Set once the configuration password has been given; cleared when the
  // configuration dialog ends.
  bool config_unlocked = false;
  DataFile data_file{kDataFileName};
  // Quit passed the Exit to Dos entry's password check but its script could
  // not be written: the menu ends without one.
  bool quit_without_script = false;
  // Started by `m --kiosk`: menus without a configuration password cannot
  // be changed, whoever owns them.
  bool kiosk = false;
  // Wrong passwords in a row, counted on from what `m` said at the start.
  GateRecord gate_record{};
  // The data file as the main loop last saw it when a reload could not take
  // it: that version is neither read nor told of again.
  DataFile::Stamp refused_stamp{};
  // A notice stands in the status area, over the clock's row, until the
  // next key or click.
  bool notice_standing = false;
  // keys = extended: the extended keys are on.
  bool extended_keys = false;
  // Accessible mode, for screen readers and braille displays: asked for by
  // accessible = yes in the same preferences or by kAccessibleVariable. The
  // cursor stands on the highlight while the menu waits, the clock shows no
  // seconds and idleness starts no screen saver; how the screen is drawn
  // follows Console::accessible, which start-up sets to the same.
  bool accessible = false;
  // A help line stands on the banner's row in place of the banner.
  bool help_shown = false;
  FindLine find{};
  // How a save waits for another session's: two seconds of the steady
  // clock; tests put a fake clock in.
  LockWait save_wait{};
};

// The keys the fields and dialogs of this run take.
inline FieldKeys field_keys(const App& app) {
  return app.extended_keys ? FieldKeys::extended : FieldKeys::classic;
}

// The highlight: a menu, and an entry or -1 while the menu column has the focus.
struct Selection {
  std::int8_t menu_index = 0;
  std::int8_t item_index = -1;
};

}  // namespace vx
