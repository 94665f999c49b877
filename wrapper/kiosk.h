// Kiosk mode: m as the only way into and out of a session. It is asked for
// with --kiosk or by the name m is started under, since a login shell gets
// no arguments; the session then ends only through the menu's Exit to Dos
// entry (or a hang-up, SIGTERM, SIGPWR or SIGXCPU).
#pragma once

#include <string>
#include <vector>

#include "types/records.h"

namespace vx {

// Whether the name m was started by (argv[0]) asks for kiosk mode: its last
// path part is "m-kiosk", or "-m-kiosk" as login(1) starts a login shell.
bool kiosk_name(const std::string& argv0);

// Whether the script's lines are those launch_script_bytes writes for the
// Exit to Dos entry: its loading line and its command line (with typed
// arguments after it when the entry takes them).
bool is_exit_script(const std::vector<std::string>& lines, const ProgramEntry& exit_entry);

}  // namespace vx
