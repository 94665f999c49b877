// Start-up and shutdown.
#include "shell/startup.h"

#include "screen/painter.h"
#include "shell/main_loop.h"
#include "shell/saving.h"
#include "store/codec.h"
#include "store/replace_file.h"

namespace vx {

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
  const LoadOutcome loaded = app.data_file.load(app.store);
  Selection selection = invocation.selection;

  console.set_cursor_shape(CursorShape::hidden);
  // Keys typed and clicks made while the menu was starting never reach the
  // main loop.
  while (console.input_waiting()) console.read_input();
  fill_screen(console, app.store);
  draw_frame(console, app.store);
  show_status(console, app.store);
  // Built-in settings in place of the menus are told of, not silently shown.
  if (const std::string message = load_message(loaded, app.data_file); !message.empty()) {
    show_message(app, message);
    show_status(console, app.store);
  }

  main_loop(app, selection);

  fill_screen(console, app.store);
  save_data_file(console, app.data_file, app.store);
  console.set_cursor_shape(CursorShape::normal);
  if (invocation.gate_failures) {
    // A report that cannot be written leaves m the count it had, which
    // only keeps the delays as long as they were.
    const std::string report = gate_report_text(app.gate_record);
    replace_file(kGateReportName, Bytes(report.begin(), report.end()), FileMode::fresh_private);
  }
  return app.quit_without_script ? kQuitWithoutScriptStatus : 0;
}

}  // namespace vx
