// Kiosk mode: m as the only way into and out of a session. It is asked for
// with --kiosk or by the name m is started under, since a login shell gets
// no arguments; the session then ends only through the menu's Exit to Dos
// entry (or a hang-up, SIGTERM, SIGPWR or SIGXCPU).
#pragma once

#include <string>
#include <utility>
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

// The folders of the PATH a kiosk gives its programs: the system's own,
// which only root can change.
inline constexpr const char* kKioskPath = "/usr/local/bin:/usr/bin:/bin";

// The whole environment of a kiosk session, made from `current` (NAME=VALUE
// entries, as environ holds them) and the account's name and home from the
// password database. Only what a terminal program needs and no client can
// turn into a file to load is kept: TERM; TZ unless it names a file by its
// path; LANG and LC_* whose values hold no '/' (glibc loads a locale named
// by a path); DISPLAY and MAIL. USER, LOGNAME and HOME come from the
// account, PATH is kKioskPath, and programs are told to offer no shell:
// SHELL=/usr/sbin/nologin, LESSSECURE=1 (less then has no !, | or v) and
// PAGER=less. EDITOR and VISUAL are not set, so no program opens an editor
// that a client chose.
std::vector<std::pair<std::string, std::string>> kiosk_environment(
    const std::vector<std::string>& current, const std::string& user, const std::string& home);

}  // namespace vx
