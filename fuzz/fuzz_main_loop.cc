// Fuzzes a whole run of the menu on the headless backend: a data file and a
// script of keys and pauses. Whatever the file holds and whatever is typed,
// the run must not crash, every data file it writes must be a well-formed
// encoding of the slots it keeps, and a launch must leave a script of the
// wrapper's form whose command line belongs to an entry of the saved store.
//
// Input: two bytes, low first, give the data file's length (cut to what
// follows); the file; then pairs of bytes, low first, each a key code, or,
// when the high byte is kPauseMarker, a pause of as many seconds as the low
// byte says. The keys start one second after the menu, once it is up.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "protocol/launch_protocol.h"
#include "screen/console.h"
#include "screen/headless_backend.h"
#include "shell/startup.h"
#include "store/codec.h"
#include "types/records.h"

namespace {

// No key has scan code 0xFF, so that high byte is free to mark a pause.
constexpr std::uint8_t kPauseMarker = 0xFF;
// A run stays short: the keys are capped, and so are the seconds waited,
// since every idle second repaints the clock. A key can cost a whole repaint
// of the lists, and a data file whose names are all line feeds makes each
// repaint scroll the grid some 900 times; under the sanitizers 500 keys of
// that take seconds, 2000 took over half a minute.
constexpr std::size_t kMaxKeys = 500;
constexpr int kMaxPausedSeconds = 900;

std::string g_folder;
// The folder's line in a script that returns to the menu, as the menu
// writes it from its working directory.
std::string g_folder_line;

// Writes through open(2) so that the file is complete before the run starts.
void write_file(const char* path, const vx::Bytes& bytes) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    FUZZ_CHECK(n > 0);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

bool read_file(const char* path, vx::Bytes& bytes) {
  bytes.clear();
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  unsigned char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

// Empties the working folder: the script, the data file and anything a run
// may have left beside them, so that no run sees another's files.
void clear_folder() {
  DIR* dir = ::opendir(".");
  FUZZ_CHECK(dir != nullptr);
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) ::unlink(name.c_str());
}

constexpr const char* kFolderPrefix = "velmarix-fuzz-";

// A crash ends the fuzzer without its exit handlers, leaving its folder; the
// next run removes the folders, named after their process, of processes of
// this user that are gone.
void remove_stale_folders(const std::string& base) {
  DIR* dir = ::opendir(base.c_str());
  if (dir == nullptr) return;
  const std::string prefix = kFolderPrefix;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    struct stat info {};
    const std::string path = base + "/" + name;
    if (pid <= 0 || ::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) stale.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : stale) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
}

void remove_folder() {
  if (g_folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_folder, ignored);
}

// An entry a launch can start, and the highlight its script brings back:
// its own place for an entry of the lists, menu 0 and no entry for Exit to
// Dos. The Screen Saver keeps whatever was highlighted, so any place will do.
struct Startable {
  const vx::ProgramEntry* entry;
  bool any_place;
  std::int8_t menu;
  std::int8_t item;
};

std::vector<Startable> startable_entries(const vx::MenuStore& store) {
  std::vector<Startable> entries{{&store.exit_entry, false, 0, -1},
                                 {&store.saver_entry, true, 0, 0}};
  for (int m = 0; m < store.menu_count; ++m) {
    for (int k = 0; k < store.menus[m].item_count; ++k) {
      entries.push_back(
          {&store.items[m][k], false, static_cast<std::int8_t>(m), static_cast<std::int8_t>(k)});
    }
  }
  return entries;
}

bool printable(const std::string& text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

// Whether the script is the one launch_script_bytes writes for this entry
// in this folder, with at most 63 typed printable characters as arguments.
bool script_of(const Startable& start, const std::vector<std::string>& lines,
               const std::string& folder_line, bool reset) {
  const vx::ProgramEntry& entry = *start.entry;
  const std::size_t expected_size =
      6 + (vx::flag_yes(entry.pause) ? 1 : 0) + (vx::returns_to_menu(entry) ? 3 : 0);
  if (lines.size() != expected_size) return false;
  if (lines[2] != std::string("echo Loading ") + entry.name + " . . .") return false;
  if (lines[3] != std::string(entry.drive) + ":") return false;
  if (lines[4] != std::string("cd \\") + entry.directory) return false;
  const std::string& command = lines[vx::kCommandLineNumber - 1];
  const std::string execute = entry.execute;
  if (vx::flag_yes(entry.arguments)) {
    if (command.compare(0, execute.size() + 1, execute + " ") != 0) return false;
    const std::string typed = command.substr(execute.size() + 1);
    if (typed.size() > 63 || !printable(typed)) return false;
  } else if (command != execute) {
    return false;
  }
  if (vx::flag_yes(entry.pause) && lines[6] != "pause") return false;
  if (vx::returns_to_menu(entry)) {
    if (lines[expected_size - 2] != folder_line) return false;
    const std::string& call = lines.back();
    if (reset) return call == "m ";
    if (call.size() != 5) return false;
    if (!start.any_place) {
      if (call[2] != static_cast<char>(vx::position_character(start.menu))) return false;
      if (call[4] != static_cast<char>(vx::position_character(start.item))) return false;
    }
  }
  return true;
}

// libFuzzer reads its command line after LLVMFuzzerInitialize, which may
// rewrite it. The run works in a folder of its own, so the corpus folders and
// the path flags are made absolute first, and crash files go to the folder
// the fuzzer was started in, not the private one.
void make_paths_absolute(int* argc, char*** argv, const std::string& start) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  const char* const path_flags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                    "-features_dir=", "-merge_control_file="};
  auto absolute = [&start](const std::string& path) {
    return path.empty() || path[0] == '/' ? path : start + "/" + path;
  };
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    if (i > 0 && argument[0] != '-') {
      argument = absolute(argument);
    } else {
      for (const std::string flag : path_flags) {
        if (argument.compare(0, flag.size(), flag) != 0) continue;
        argument = flag + absolute(argument.substr(flag.size()));
        artifact_prefix = artifact_prefix || flag == "-artifact_prefix=";
      }
    }
    arguments.push_back(argument);
  }
  if (!artifact_prefix) arguments.push_back("-artifact_prefix=" + start + "/");
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
}

const vx::Invocation& colour_invocation() {
  static const vx::Invocation invocation = *vx::parse_invocation({"\xFE"});
  return invocation;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  make_paths_absolute(argc, argv, vx::working_directory());
  // The run must find its data file in the working folder, and type its
  // arguments as they are.
  ::unsetenv(vx::kDataFileVariable);
  ::unsetenv(vx::kKioskVariable);
  // Every finished change is flushed to disk; a folder in memory keeps that cheap.
  const char* const bases[] = {"/dev/shm", std::getenv("TMPDIR"), "/tmp"};
  for (const char* base : bases) {
    if (base == nullptr) continue;
    remove_stale_folders(base);
    std::string pattern =
        std::string(base) + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      g_folder = pattern;
      break;
    }
  }
  FUZZ_CHECK(!g_folder.empty());
  FUZZ_CHECK(::chdir(g_folder.c_str()) == 0);
  g_folder_line = "cd \\" + vx::dos_directory(vx::working_directory());
  std::atexit(remove_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t file_size = data[0] | data[1] << 8;
  if (file_size > size - 2) file_size = size - 2;
  const vx::Bytes input_file(data + 2, data + 2 + file_size);

  vx::HeadlessBackend backend{1700000000};
  // The menu drops keys typed while it starts; the script is typed once it
  // is up, or every key would be lost.
  backend.push_seconds(1);
  int paused = 0;
  std::size_t keys = 0;
  for (std::size_t i = 2 + file_size; i + 1 < size && keys < kMaxKeys; i += 2, ++keys) {
    if (data[i + 1] == kPauseMarker) {
      const int seconds = std::min<int>(data[i], kMaxPausedSeconds - paused);
      backend.push_seconds(seconds);
      paused += seconds;
    } else {
      backend.push_key(static_cast<vx::KeyCode>(data[i] | data[i + 1] << 8));
    }
  }

  clear_folder();
  write_file(vx::kDataFileName, input_file);
  bool ended = false;
  int status = -1;
  {
    vx::Console console{backend};
    try {
      status = vx::run_menu(console, colour_invocation());
      ended = true;
    } catch (const vx::HeadlessBackend::ScriptEnded&) {
    }
  }
  const bool launched = ended && status == 0;
  // The menu ends otherwise only through Quit on an Exit to Dos entry that
  // cannot be started.
  FUZZ_CHECK(!ended || launched || status == vx::kQuitWithoutScriptStatus);

  vx::Bytes script;
  const bool script_written = read_file(vx::kLaunchScriptName, script);
  // The script is the last thing before the final save; a run cut short
  // before it writes none.
  FUZZ_CHECK(script_written == launched);

  vx::Bytes saved;
  FUZZ_CHECK(read_file(vx::kDataFileName, saved));
  if (ended && !launched) {
    vx::MenuStore store = vx::default_store(vx::kColourDefaults);
    vx::decode_store(store, vx::collapse_newlines(saved));
    FUZZ_CHECK(!vx::launchable(store.exit_entry));
  }
  // The file is the input as long as the menu changed nothing (a file the
  // reader mends is not written for that alone); once it saved, it is the
  // menu's own encoding.
  if (saved != input_file) {
    const std::string misfit = vx::fuzz::misfit_of_written_file(saved);
    if (!misfit.empty()) std::fprintf(stderr, "velmarix.dat as written: %s\n", misfit.c_str());
    FUZZ_CHECK(misfit.empty());
  }

  if (launched) {
    const std::vector<std::string> lines =
        vx::split_script(std::string(script.begin(), script.end()));
    FUZZ_CHECK(vx::first_misfit_line(lines) == 0);
    vx::MenuStore store = vx::default_store(vx::kColourDefaults);
    vx::decode_store(store, vx::collapse_newlines(saved));
    bool matched = false;
    for (const Startable& start : startable_entries(store)) {
      if (script_of(start, lines, g_folder_line, vx::flag_yes(store.reset_highlight))) {
        matched = true;
        break;
      }
    }
    FUZZ_CHECK(matched);
  }
  clear_folder();
  return 0;
}
