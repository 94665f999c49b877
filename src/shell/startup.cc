// Start-up and shutdown.
#include "shell/startup.h"

#include "protocol/session_limits.h"
#include "screen/painter.h"
#include "shell/limit_watch.h"
#include "shell/main_loop.h"
#include "shell/saving.h"
#include "store/codec.h"
#include "store/replace_file.h"
#include "store/trust.h"

namespace vx {

StartPreferences read_preferences(const char* config_home, const char* home,
                                  const std::string& machine_path) {
  StartPreferences start;
  Preferences machine;
  if (!machine_path.empty()) {
    const MachineSettingsLoad load = load_machine_settings(machine_path);
    if (load.problem.empty()) machine = load.settings.preferences;
  }
  Preferences user;
  if (const std::string path = user_settings_path(config_home, home); !path.empty()) {
    // Most users have no file, and a walk that finds none needs the user's
    // id alone. The account's private group, read from the password and
    // group files (the slow part), can only let more through, so it is
    // worked out for a file that is there.
    UserSettingsLoad load =
        load_user_settings(path, TrustedUser{effective_user(), std::nullopt, true});
    if (load.found) load = load_user_settings(path, trusted_user(effective_user()));
    if (load.problem.empty()) {
      user = load.preferences;
    } else {
      // The first problem, which names the file; the rest counted.
      const std::size_t end = load.problem.find('\n');
      start.message = load.problem.substr(0, end);
      if (end != std::string::npos) {
        int more = 0;
        for (std::size_t at = end; at != std::string::npos; at = load.problem.find('\n', at + 1))
          ++more;
        start.message += " (and " + std::to_string(more) + " more)";
      }
      start.message += "; the file is not used.";
    }
  }
  start.preferences = effective_preferences(machine, user);
  return start;
}

std::optional<Invocation> parse_invocation(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return std::nullopt;
  Invocation invocation;
  auto marker = static_cast<unsigned char>(args[0][0]);
  if (marker != kMonoMarker && marker != kColourMarker) return std::nullopt;
  invocation.mono = marker == kMonoMarker;
  if (args.size() == 3) {
    // An empty argument reads as its terminator, 0, which is out of range.
    auto menu =
        decode_position(args[1].empty() ? 0 : static_cast<unsigned char>(args[1][0]), false);
    auto item = decode_position(args[2].empty() ? 0 : static_cast<unsigned char>(args[2][0]), true);
    if (!menu || !item) return std::nullopt;
    invocation.selection = Selection{*menu, *item};
  }
  return invocation;
}

int run_menu(Console& console, const Invocation& invocation) {
  console.set_video_mode(invocation.mono ? kMonoMode : kColourMode);
  App app{console,
          default_store(invocation.mono ? kMonoDefaults : kColourDefaults),
          invocation.mono,
          false,
          DataFile(invocation.data_file),
          false,
          invocation.kiosk,
          GateRecord{invocation.gate_failures.value_or(0), {}}};
  // A file that cannot be read leaves the defaults; it is never replaced.
  app.extended_keys = invocation.preferences.keys == KeySet::extended;
  // VELMARIX_ACCESSIBLE (from `m --accessible`) turns it on over a
  // preference of no.
  app.accessible = invocation.accessible || invocation.preferences.accessible.value_or(false);
  console.set_accessible(app.accessible);
  const LoadOutcome loaded = app.data_file.load(app.store);
  // The names are shown, and typed, in the menu folder's code page.
  console.set_code_page(app.data_file.code_page());
  Selection selection = invocation.selection;

  console.set_cursor_shape(CursorShape::hidden);
  // Keys typed and clicks made while the menu was starting never reach the
  // main loop.
  while (console.input_waiting()) console.read_input();
  // The kiosk's limits hold from here on, in every wait for a key.
  const std::chrono::seconds idle_length = invocation.idle_logout.value_or(std::chrono::seconds(0));
  LimitWatch watch(
      SessionLimits(MonotonicTime(console.monotonic_ms()), invocation.idle_logout,
                    invocation.idle_left.value_or(idle_length), invocation.session_left),
      app.store);
  if (watch.limits().any()) console.set_watch(&watch);
  // However the run ends, the console is left with no watch and no warning.
  struct Unwatch {
    Console& console;
    ~Unwatch() {
      console.set_watch(nullptr);
      console.set_overlay({});
    }
  } unwatch{console};
  fill_screen(console, app.store);
  draw_frame(console, app.store);
  show_status(console, app.store);
  bool over = false;
  try {
    // Built-in settings in place of the menus are told of, not silently
    // shown.
    if (const std::string message = load_message(loaded, app.data_file); !message.empty()) {
      show_message(app, message);
      show_status(console, app.store);
    }
    if (!invocation.preferences_message.empty()) {
      show_message(app, invocation.preferences_message);
      show_status(console, app.store);
    }
    main_loop(app, selection);
  } catch (const SessionOver&) {
    over = true;
  }

  fill_screen(console, app.store);
  // Every finished change has been saved as it was made, so at a limit the
  // store can hold nothing more than a change that a dialog had half done,
  // a password typed but not yet confirmed, say: that is never written.
  if (!over) {
    // The limits hold in the wait after a save that failed too, and then
    // end the session before the script runs.
    try {
      save_data_file(console, app.data_file, app.store);
    } catch (const SessionOver&) {
      over = true;
    }
  }
  console.set_watch(nullptr);
  console.set_overlay({});
  console.set_cursor_shape(CursorShape::normal);
  if (invocation.gate_failures) {
    // A report that cannot be written leaves m the count it had, which
    // only keeps the delays as long as they were.
    const std::string report = gate_report_text(app.gate_record);
    replace_file(kGateReportName, Bytes(report.begin(), report.end()), FileMode::fresh_private);
  }
  if (const std::optional<MonotonicTime> deadline = watch.limits().idle_deadline();
      deadline && !over) {
    // A screen saver launched now goes on using up the idle time in m. A
    // report that cannot be written leaves m the time left at the menu's
    // start, which is never more.
    const std::string report = idle_report_text(std::chrono::duration_cast<std::chrono::seconds>(
        *deadline - MonotonicTime(console.monotonic_ms())));
    replace_file(kIdleReportName, Bytes(report.begin(), report.end()), FileMode::fresh_private);
  }
  if (over) return kSessionOverStatus;
  return app.quit_without_script ? kQuitWithoutScriptStatus : 0;
}

}  // namespace vx
