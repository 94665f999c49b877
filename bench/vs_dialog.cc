// velmarix side by side with a `dialog --menu` of the same ten programs: each
// runs on its own 80x25 pseudo-terminal, round after round, and the medians
// of what a user and the machine pay are printed as one table with the
// ratio velmarix/dialog and whether the goals are met. See bench/README.md.
//
//   vs_dialog [--rounds N] [--keys N] [--idle SECONDS] [--trips N]
//             [--quiet MS] [--dialog PATH] [--dump DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pty_child.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "types/records.h"

namespace {

using bench::Clock;
using bench::PtyChild;
using bench::Reply;
using bench::seconds;
using std::chrono::milliseconds;

constexpr int kRows = 25;
constexpr int kColumns = 80;

// velmarix sends a screen from top to bottom, so it is whole once the
// key help line and, after it, the bottom right corner of the frame have
// come. A menu that ends never sends the key help again.
constexpr const char* kKeyHelp = "HOME END ESC ENTER";
constexpr const char* kBottomRight = "\u255d";

bool velmarix_painted(const std::string& text) {
  const std::size_t help = text.find(kKeyHelp);
  return help != std::string::npos && text.find(kBottomRight, help) != std::string::npos;
}

// Keys as an xterm sends them once a program has asked for the keypad
// (application cursor keys), which both programs do.
constexpr const char* kDown = "\033OB";
constexpr const char* kUp = "\033OA";
constexpr const char* kLeft = "\033OD";
constexpr const char* kEnter = "\r";
constexpr const char* kEsc = "\033";

struct Options {
  int rounds = 7;
  int keys = 20;
  int idle_seconds = 3;
  int trips = 10;
  int quiet_ms = 30;
  std::string dialog;
  std::string dump;
};

// The ten programs both menus show, velmarix in its first menu; the first
// one comes straight back, for the round trip through m.
struct Program {
  const char* tag;
  const char* name;
  const char* command;
};
constexpr Program kPrograms[] = {
    {"true", "True (back at once)", "true"},
    {"df", "Disk space", "df -h"},
    {"free", "Memory", "free -h"},
    {"uptime", "Uptime and load", "uptime"},
    {"top", "Processes (q ends)", "top"},
    {"who", "Who is logged in", "who"},
    {"uname", "System name", "uname -a"},
    {"date", "Date and time", "date"},
    {"ls", "Files in the home folder", "ls -la"},
    {"shell", "Shell (exit comes back)", "${SHELL:-/bin/sh}"},
};
constexpr int kProgramCount = static_cast<int>(std::size(kPrograms));

vx::ProgramEntry entry(const char* name, const char* command) {
  vx::ProgramEntry e;
  std::memset(&e, 0, sizeof e);
  vx::set_text(e.name, name);
  vx::set_text(e.drive, "c");
  vx::set_text(e.execute, command);
  vx::set_text(e.protected_, "n");
  vx::set_text(e.return_to_menu, "y");
  vx::set_text(e.pause, "n");
  vx::set_text(e.arguments, "n");
  return e;
}

void add_menu(vx::MenuStore& store, const char* name, const std::vector<vx::ProgramEntry>& items) {
  const int menu = store.menu_count++;
  vx::set_text(store.menus[menu].name, name);
  for (std::size_t i = 0; i < items.size(); ++i) store.items[menu][i] = items[i];
  store.menus[menu].item_count = static_cast<std::uint8_t>(items.size());
}

// The same data file every run, whatever the machine has installed: the
// built-in settings (no screen saver, highlight kept on return) and three
// menus, the first holding the ten programs.
bool write_data_file(const std::string& folder) {
  vx::MenuStore store = vx::default_store(vx::kColourDefaults);
  vx::set_text(store.reset_highlight, "n");
  store.saver_seconds = 0;
  std::vector<vx::ProgramEntry> programs;
  for (const Program& p : kPrograms) programs.push_back(entry(p.name, p.command));
  add_menu(store, "Programs", programs);
  add_menu(store, "Editors",
           {entry("Nano", "nano"), entry("Vi", "vi"),
            entry("Your editor ($EDITOR)", "${VISUAL:-${EDITOR:-vi}}")});
  add_menu(store, "Shell", {entry("Shell (exit comes back)", "${SHELL:-/bin/sh}")});
  const std::string path = folder + "/" + vx::kDataFileName;
  const vx::SaveOutcome outcome = vx::save_store(store, path);
  if (!outcome.ok())
    std::fprintf(stderr, "vs_dialog: cannot write %s: %s\n", path.c_str(),
                 vx::save_failure_reason(outcome).c_str());
  return outcome.ok();
}

// A new folder under /tmp for one run, gone again with the run, also when
// the run fails.
class TempFolder {
 public:
  TempFolder() {
    char name[] = "/tmp/vs_dialog.XXXXXX";
    if (mkdtemp(name) != nullptr) path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::string> child_environment(const std::string& home) {
  const char* path = std::getenv("PATH");
  // Nothing else from the caller's environment: no LC_ALL, ESCDELAY,
  // NO_COLOR or DIALOGRC to change what is measured.
  return {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"), "HOME=" + home,
          "TERM=xterm-256color", "LANG=C.UTF-8"};
}

std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// Waits, reading the terminal meanwhile, until the wall clock is between lo
// and hi milliseconds past a second. velmarix redraws its clock 10 ms past
// every second; keys and starts go in well away from it, so that a reply
// never carries a clock tick, and dialog is timed the same way.
void await_phase(PtyChild* child, int lo_ms, int hi_ms) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long ms = now.tv_nsec / 1000000;
  if (ms >= lo_ms && ms < hi_ms) return;
  const long wait_ms = (ms < lo_ms ? lo_ms - ms : 1000 - ms + lo_ms);
  const Clock::time_point until = Clock::now() + milliseconds(wait_ms);
  if (child != nullptr) {
    child->drain_until(until);
  } else {
    const timespec pause{wait_ms / 1000, (wait_ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
  }
}
constexpr int kSafeFrom = 150, kSafeTo = 800;

double cpu_of(const rusage& u) {
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The figures of one program in one round; names match the table rows.
using Sample = std::map<std::string, double>;

struct Failure {
  std::string what;
};

[[noreturn]] void fail(const std::string& what, const std::string& seen = "") {
  std::string message = what;
  if (!seen.empty()) {
    std::string tail = seen.substr(seen.size() > 300 ? seen.size() - 300 : 0);
    for (char& c : tail) {
      if (c == '\033') c = '~';
    }
    message += "\n  last bytes seen (Esc shown as ~): " + tail;
  }
  throw Failure{message};
}

void dump(const Options& options, const std::string& name, const std::string& bytes) {
  if (options.dump.empty()) return;
  std::filesystem::create_directories(options.dump);
  std::ofstream(options.dump + "/" + name, std::ios::binary) << bytes;
}

struct Peer {
  std::string name;
  std::vector<std::string> argv;
  std::function<bool(const std::string&)> painted;
  bool velmarix;
};

bool has_all(const std::string& text, std::initializer_list<const char*> parts) {
  return std::all_of(parts.begin(), parts.end(),
                     [&text](const char* part) { return text.find(part) != std::string::npos; });
}

Reply expect(PtyChild& child, const std::string& keys, const char* what, const Options& options,
             const std::function<bool(const std::string&)>& done) {
  if (!keys.empty() && !child.send(keys)) fail(std::string("cannot type ") + what);
  Reply reply =
      child.read_until_quiet(done, milliseconds(options.quiet_ms), std::chrono::seconds(10));
  if (!reply.ok) fail(std::string("no answer to ") + what, reply.bytes);
  return reply;
}

bool any_byte(const std::string& text) {
  return !text.empty();
}

// One run of one program: start and first paint, keys, idle, Esc.
Sample run_peer(const Peer& peer, const Options& options, bool first_round) {
  Sample s;
  const TempFolder temp;
  const std::string& folder = temp.path();
  if (folder.empty()) fail("cannot make a temporary folder");
  if (peer.velmarix && !write_data_file(folder)) fail("cannot write the data file in " + folder);
  PtyChild child;
  std::string error;
  await_phase(nullptr, kSafeFrom, kSafeTo);
  if (!child.start(peer.argv, folder, child_environment(folder), kRows, kColumns, error)) {
    fail(peer.name + ": " + error);
  }

  // First paint: from the exec until the screen is whole and output stops.
  Reply first = child.read_until_quiet(peer.painted, milliseconds(options.quiet_ms),
                                       std::chrono::seconds(10));
  if (!first.ok) fail(peer.name + " did not paint its first screen", first.bytes);
  bench::ProcFigures at_paint = bench::proc_figures(child.pid());
  if (!at_paint.complete()) fail("cannot read /proc of " + peer.name);
  s["cpu_first"] = at_paint.cpu_seconds - child.cpu_at_exec();
  s["wall_first"] = seconds(first.last - child.exec_time());
  s["bytes_first"] = static_cast<double>(first.bytes.size());
  s["writes_first"] = static_cast<double>(at_paint.write_calls);
  if (first_round) dump(options, peer.name + "-first-paint.bin", first.bytes);

  // velmarix starts in the menu column; the list of programs is one Enter away.
  if (peer.velmarix) expect(child, kEnter, "Enter into the program column", options, any_byte);

  double key_bytes = 0, key_wall = 0, key_cpu = 0;
  for (int i = 0; i < options.keys; ++i) {
    await_phase(&child, kSafeFrom, kSafeTo);
    const double cpu_before = bench::proc_figures(child.pid()).cpu_seconds;
    const Clock::time_point sent = Clock::now();
    Reply reply =
        expect(child, i % 2 == 0 ? kDown : kUp, i % 2 == 0 ? "Down" : "Up", options, any_byte);
    const double cpu_after = bench::proc_figures(child.pid()).cpu_seconds;
    key_bytes += static_cast<double>(reply.bytes.size());
    key_wall += seconds(reply.last - sent);
    key_cpu += cpu_after - cpu_before;
    if (first_round && i < 2)
      dump(options, peer.name + "-key-" + std::to_string(i) + ".bin", reply.bytes);
  }
  s["key_bytes"] = key_bytes / options.keys;
  s["key_wall"] = key_wall / options.keys;
  s["key_cpu"] = key_cpu / options.keys;

  // Idle: a whole number of seconds from half past, so that every clock tick
  // of velmarix falls well inside the window, and after one tick has gone
  // by, since the first tick after a key also has to move the cursor back.
  child.drain_until(Clock::now() + std::chrono::seconds(1));
  await_phase(&child, 450, 550);
  const bench::ProcFigures idle_from = bench::proc_figures(child.pid());
  const Clock::time_point idle_start = Clock::now();
  long idle_bytes = 0;
  child.drain_until(idle_start + std::chrono::seconds(options.idle_seconds), &idle_bytes);
  const bench::ProcFigures idle_to = bench::proc_figures(child.pid());
  const double idle_time = seconds(Clock::now() - idle_start);
  if (!idle_from.complete() || !idle_to.complete()) fail("cannot read /proc of " + peer.name);
  s["idle_cpu"] = (idle_to.cpu_seconds - idle_from.cpu_seconds) / idle_time;
  s["idle_wakeups"] = static_cast<double>(idle_to.voluntary - idle_from.voluntary) / idle_time;
  s["idle_writes"] = static_cast<double>(idle_to.write_calls - idle_from.write_calls) / idle_time;
  s["idle_bytes"] = static_cast<double>(idle_bytes) / idle_time;

  // Esc in the program column of velmarix only goes back to the menu column.
  if (peer.velmarix) expect(child, kLeft, "Left back to the menu column", options, any_byte);
  // Read before the exit, when /proc still has the process's memory.
  s["hwm_before_esc"] = static_cast<double>(bench::proc_figures(child.pid()).peak_rss_kb);
  if (s["hwm_before_esc"] < 0) fail("cannot read VmHWM of " + peer.name);

  await_phase(&child, kSafeFrom, kSafeTo);
  const Clock::time_point esc_sent = Clock::now();
  if (!child.send(kEsc)) fail("cannot type Esc into " + peer.name);
  Clock::time_point ended{};
  if (!child.wait_exit(std::chrono::seconds(10), &ended)) {
    fail(peer.name + " did not end within 10 s of Esc");
  }
  s["esc_exit"] = seconds(ended - esc_sent);
  // ru_maxrss also covers the exit, but it is the peak of the child before
  // its exec as well; it tells of the program only when it is above that.
  s["peak_rss"] = static_cast<double>(child.usage().ru_maxrss);
  s["rss_before_exec"] = static_cast<double>(child.rss_before_exec_kb());
  if (s["peak_rss"] <= s["rss_before_exec"]) {
    fail(peer.name + ": ru_maxrss " + std::to_string(child.usage().ru_maxrss) +
         " kB is no more than the forked child's own " +
         std::to_string(child.rss_before_exec_kb()) + " kB before its exec");
  }
  s["cpu_total"] = cpu_of(child.usage());
  return s;
}

// One session of m in a menu folder: start, Enter into the program column,
// trips launches of "true" back to the menu, then quit. Gives the CPU of m
// and everything it ran (wait4), and the wall time of each trip.
struct MSession {
  double cpu = 0;
  double trip_wall = 0;  // mean per trip
};

MSession run_m(const std::string& m_path, int trips, const Options& options) {
  const TempFolder temp;
  const std::string& folder = temp.path();
  if (folder.empty()) fail("cannot make a temporary folder");
  if (!write_data_file(folder)) fail("cannot write the data file in " + folder);
  std::vector<std::string> environment = child_environment(folder);
  environment.push_back("VELMARIX_HOME=" + folder);

  PtyChild child;
  std::string error;
  await_phase(nullptr, kSafeFrom, kSafeTo);
  if (!child.start({m_path}, folder, environment, kRows, kColumns, error)) fail("m: " + error);
  Reply first = child.read_until_quiet(velmarix_painted, milliseconds(options.quiet_ms),
                                       std::chrono::seconds(10));
  if (!first.ok) fail("the menu did not appear under m", first.bytes);
  expect(child, kEnter, "Enter into the program column under m", options, any_byte);

  MSession session;
  for (int i = 0; i < trips; ++i) {
    await_phase(&child, kSafeFrom, kSafeTo);
    const Clock::time_point sent = Clock::now();
    Reply reply = expect(child, kEnter, "Enter on \"true\" under m", options, velmarix_painted);
    session.trip_wall += seconds(reply.last - sent);
    if (i == 0) dump(options, "m-round-trip.bin", reply.bytes);
  }
  if (trips > 0) session.trip_wall /= trips;
  expect(child, kLeft, "Left back to the menu column under m", options, any_byte);
  await_phase(&child, kSafeFrom, kSafeTo);
  if (!child.send(kEsc)) fail("cannot type Esc into m");
  Clock::time_point ended{};
  if (!child.wait_exit(std::chrono::seconds(10), &ended)) fail("m did not end after Esc");
  if (!WIFEXITED(child.status())) fail("m ended abnormally");
  session.cpu = cpu_of(child.usage());
  return session;
}

double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string format(double value, int decimals) {
  if (std::isnan(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

bool parse_options(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--rounds") {
      options.rounds = std::atoi(value.c_str());
    } else if (arg == "--keys") {
      options.keys = std::atoi(value.c_str());
    } else if (arg == "--idle") {
      options.idle_seconds = std::atoi(value.c_str());
    } else if (arg == "--trips") {
      options.trips = std::atoi(value.c_str());
    } else if (arg == "--quiet") {
      options.quiet_ms = std::atoi(value.c_str());
    } else if (arg == "--dialog") {
      options.dialog = value;
    } else if (arg == "--dump") {
      options.dump = value;
    } else {
      return false;
    }
  }
  return options.rounds > 0 && options.keys > 0 && options.keys % 2 == 0 &&
         options.idle_seconds > 0 && options.trips > 0 && options.quiet_ms > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_options(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: vs_dialog [--rounds N] [--keys EVEN-N] [--idle SECONDS] [--trips N]\n"
                 "                 [--quiet MS] [--dialog PATH] [--dump DIR]\n");
    return 2;
  }
  if (options.dialog.empty()) options.dialog = on_path("dialog");
  if (options.dialog.empty()) {
    std::fprintf(stderr, "vs_dialog: dialog is not installed (apt-get install dialog)\n");
    return 1;
  }

  std::vector<std::string> dialog_argv = {options.dialog,
                                          "--backtitle",
                                          "M A I N   M E N U",
                                          "--title",
                                          "Programs",
                                          "--menu",
                                          "Choose a program:",
                                          "18",
                                          "60",
                                          std::to_string(kProgramCount)};
  for (const Program& p : kPrograms) {
    dialog_argv.push_back(p.tag);
    dialog_argv.push_back(p.name);
  }
  const std::string last_item = kPrograms[kProgramCount - 1].name;
  const Peer velmarix{"velmarix", {VELMARIX_BINARY, "\xfe"}, velmarix_painted, true};
  // dialog draws the list, then the buttons; the hot letter of each button
  // has its own colour, so the rest of the word is the text to look for.
  const Peer dialog{"dialog", dialog_argv,
                    [last_item](const std::string& text) {
                      return has_all(text, {last_item.c_str(), "ancel"});
                    },
                    false};

  std::printf("velmarix (%s) and %s, %d rounds, %d Up/Down keys, %d s idle, %d trips through m\n",
              VELMARIX_BINARY, options.dialog.c_str(), options.rounds, options.keys,
              options.idle_seconds, options.trips);
  std::printf("load average at start: %s (%ld processors)\n", load_average().c_str(),
              sysconf(_SC_NPROCESSORS_ONLN));
  std::fflush(stdout);

  std::map<std::string, std::vector<double>> v, d;
  std::vector<double> trip_cpu, trip_wall;
  try {
    for (int round = 0; round < options.rounds; ++round) {
      // Who goes first changes every round, so that a drift in the
      // machine's load weighs on both alike.
      for (int turn = 0; turn < 2; ++turn) {
        const bool velmarix_turn = (turn == 0) == (round % 2 == 0);
        Sample s = run_peer(velmarix_turn ? velmarix : dialog, options, round == 0);
        for (const auto& [name, value] : s) (velmarix_turn ? v : d)[name].push_back(value);
      }
      // The cost of the trips is what a session with them costs more than
      // one without: start, first paint and the quit are in both.
      MSession with, without;
      if (round % 2 == 0) {
        with = run_m(M_BINARY, options.trips, options);
        without = run_m(M_BINARY, 0, options);
      } else {
        without = run_m(M_BINARY, 0, options);
        with = run_m(M_BINARY, options.trips, options);
      }
      trip_cpu.push_back((with.cpu - without.cpu) / options.trips);
      trip_wall.push_back(with.trip_wall);
      std::fprintf(stderr, "round %d of %d done\n", round + 1, options.rounds);
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "vs_dialog: could not measure: %s\n", failure.what.c_str());
    return 1;
  }

  struct Row {
    const char* label;
    const char* key;  // in the samples, or "" for the round trip rows
    double scale;
    int decimals;
  };
  const Row rows[] = {
      {"CPU to first paint (ms)", "cpu_first", 1e3, 2},
      {"wall time to first paint (ms)", "wall_first", 1e3, 1},
      {"bytes of the first paint", "bytes_first", 1, 0},
      {"write calls of the first paint", "writes_first", 1, 0},
      {"bytes per Up/Down (program column)", "key_bytes", 1, 1},
      {"wall time per Up/Down (ms)", "key_wall", 1e3, 2},
      {"CPU per Up/Down (ms)", "key_cpu", 1e3, 3},
      {"peak RSS (kB, ru_maxrss of wait4)", "peak_rss", 1, 0},
      {"VmHWM before Esc (kB)", "hwm_before_esc", 1, 0},
      {"idle CPU (ms per s)", "idle_cpu", 1e3, 3},
      {"idle wakeups per s", "idle_wakeups", 1, 2},
      {"idle write calls per s", "idle_writes", 1, 2},
      {"idle bytes per s", "idle_bytes", 1, 1},
      {"Esc to exit (ms)", "esc_exit", 1e3, 1},
      {"CPU of the whole run (ms)", "cpu_total", 1e3, 1},
  };
  std::printf("\n| figure | velmarix | dialog | ratio |\n|---|---:|---:|---:|\n");
  std::map<std::string, double> mv, md;
  for (const Row& row : rows) {
    mv[row.key] = median(v[row.key]) * row.scale;
    md[row.key] = median(d[row.key]) * row.scale;
    const double ratio = md[row.key] > 0 ? mv[row.key] / md[row.key] : NAN;
    std::printf("| %s | %s | %s | %s |\n", row.label, format(mv[row.key], row.decimals).c_str(),
                format(md[row.key], row.decimals).c_str(), format(ratio, 2).c_str());
  }
  const double trip_cpu_ms = median(trip_cpu) * 1e3;
  std::printf("| round trip through m, wall (ms) | %s | - | - |\n",
              format(median(trip_wall) * 1e3, 1).c_str());
  std::printf("| round trip through m, CPU (ms) | %s | - | - |\n", format(trip_cpu_ms, 2).c_str());

  struct Target {
    std::string text;
    double value;
    double limit;
    std::string unit;
  };
  const Target targets[] = {
      {"CPU to first paint <= 0.7x", mv["cpu_first"] / md["cpu_first"], 0.7, "x"},
      {"peak RSS <= 0.8x", mv["peak_rss"] / md["peak_rss"], 0.8, "x"},
      {"wall time to first paint <= 0.9x", mv["wall_first"] / md["wall_first"], 0.9, "x"},
      {"first-paint bytes <= 0.7x", mv["bytes_first"] / md["bytes_first"], 0.7, "x"},
      {"bytes per Up/Down <= 0.7x", mv["key_bytes"] / md["key_bytes"], 0.7, "x"},
      {"idle CPU <= 0.3 ms/s", mv["idle_cpu"], 0.3, " ms/s"},
      {"idle wakeups <= 1/s", mv["idle_wakeups"], 1.0, "/s"},
      {"idle writes <= 1/s", mv["idle_writes"], 1.0, "/s"},
      {"idle bytes <= 40/s", mv["idle_bytes"], 40.0, "/s"},
      {"Esc to exit <= 30 ms", mv["esc_exit"], 30.0, " ms"},
      {"round trip <= 30 ms CPU", trip_cpu_ms, 30.0, " ms"},
  };
  int met = 0;
  std::string line;
  for (const Target& t : targets) {
    const bool ok = t.value <= t.limit;
    met += ok ? 1 : 0;
    line += (line.empty() ? "" : "; ") + t.text + ": " + (ok ? "met" : "MISSED") + " (" +
            format(t.value, 2) + t.unit + ")";
  }
  std::printf("\ntargets, %d of %zu met: %s\n", met, std::size(targets), line.c_str());
  std::printf("load average at end: %s\n", load_average().c_str());
  std::vector<double> floors = v["rss_before_exec"];
  floors.insert(floors.end(), d["rss_before_exec"].begin(), d["rss_before_exec"].end());
  std::printf("forked children held at most %.0f kB before their exec (ru_maxrss counts it)\n",
              *std::max_element(floors.begin(), floors.end()));
  return 0;
}
