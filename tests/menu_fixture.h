// Test fixtures: a temporary working folder, and the whole menu program on
// the headless backend.
#pragma once

#include <gtest/gtest.h>
#ifndef _WIN32
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/headless_backend.h"
#include "shell/app.h"
#include "store/codec.h"
#include "store/data_file.h"

namespace vx::test {

// Runs each test in a fresh temporary folder, since the menu works in the
// current directory.
class TempDirTest : public ::testing::Test {
 protected:
  // The folder that holds the test's own; a fixture may choose another.
#ifdef _WIN32
  virtual std::string base_folder() const {
    return std::filesystem::temp_directory_path().string();
  }

  void SetUp() override {
    // No mkdtemp on Windows: a new folder whose name nobody had yet.
    const std::string base = base_folder() + "\\velmarix-test-";
    for (unsigned n = static_cast<unsigned>(std::rand());; ++n) {
      dir_ = base + std::to_string(n);
      std::error_code taken;
      if (std::filesystem::create_directory(dir_, taken)) break;
      ASSERT_FALSE(taken) << dir_.string() << ": " << taken.message();
    }
#else
  virtual std::string base_folder() const {
    return "/tmp";
  }

  void SetUp() override {
    std::string pattern = base_folder() + "/velmarix-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << pattern;
    dir_ = pattern;
#endif
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  static Bytes read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  static bool exists(const std::string& path) {
    return std::filesystem::exists(path);
  }

  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// For tests that save thousands of times: a folder in memory, where the
// data file's fsync costs nothing, when the machine has one (/dev/shm is a
// tmpfs on Linux); else /tmp.
class MemoryDirTest : public TempDirTest {
 protected:
#ifndef _WIN32
  std::string base_folder() const override {
    struct statfs info {};
    const bool in_memory = ::statfs("/dev/shm", &info) == 0 && info.f_type == TMPFS_MAGIC &&
                           ::access("/dev/shm", W_OK | X_OK) == 0;
    return in_memory ? "/dev/shm" : "/tmp";
  }
#endif
};

// A file's permission bits, or nothing on Windows, which keeps a read-only
// attribute and access lists instead.
inline std::optional<unsigned> file_mode(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return std::nullopt;
#else
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0u;
  return static_cast<unsigned>(info.st_mode & 0777);
#endif
}

// Local time is UTC for the rest of the test program, so that what the clock
// shows does not depend on where or when the tests run.
inline void use_utc() {
#ifdef _WIN32
  _putenv_s("TZ", "UTC0");
  _tzset();
#else
  ::setenv("TZ", "UTC", 1);
  ::tzset();
#endif
}

// The calendar time of a UTC date and time.
inline std::int64_t utc_seconds(std::tm t) {
#ifdef _WIN32
  return static_cast<std::int64_t>(_mkgmtime(&t));
#else
  return static_cast<std::int64_t>(timegm(&t));
#endif
}

// While another session holds the save lock, a save tries again with its
// clock going on, then gives up after the limit without writing.
inline void expect_busy_save(DataFile& file, const MenuStore& store) {
  std::ifstream in(file.path(), std::ios::binary);
  const Bytes before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // On a fake clock, which only the pauses move on.
  const auto start = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  auto clock = start;
  int ticks = 0;
  const LockWait wait{std::chrono::milliseconds(300), [&ticks] { ++ticks; },
                      [&clock] { return clock; },
                      [&clock](std::chrono::milliseconds pause) { clock += pause; }};
  EXPECT_EQ(file.save(store, wait).result, SaveResult::busy);
  // Every pause at most 50 ms, and none after the deadline.
  EXPECT_EQ(clock - start, std::chrono::milliseconds(300));
  EXPECT_EQ(ticks, 6);
  std::ifstream after(file.path(), std::ios::binary);
  EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()),
            before);
}

// A console on the headless backend with a store, for driving single routines.
struct Screen {
  HeadlessBackend backend{1700000000};
  Console console{backend};
  App app{console, default_store(kColourDefaults)};

  Screen() { console.set_video_mode(kColourMode); }
  std::string row(int console_row) const { return console.row_text(console_row - 1); }
  std::uint8_t attribute_at(int row, int column) const {
    return static_cast<std::uint8_t>(console.cell(row, column) >> 8);
  }
};

// Builds a store with named menus and entries for tests: each string in
// menus is a menu, each inner vector its entries.
// "m" and 3 give "m3". Appended in place: GCC 12 at -O3 reports a false
// overlap (-Wrestrict) for a literal + std::to_string.
inline std::string numbered(const char* prefix, int number) {
  std::string name = prefix;
  name += std::to_string(number);
  return name;
}

inline void add_menu(MenuStore& store, const std::string& name,
                     const std::vector<std::string>& entries = {}) {
  int m = store.menu_count++;
  set_text(store.menus[m].name, name.c_str());
  store.menus[m].item_count = static_cast<std::uint8_t>(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) {
    ProgramEntry& e = store.items[m][k];
    set_text(e.name, entries[k].c_str());
    set_text(e.drive, "c");
    set_text(e.execute, "true");
  }
}

// The names of the named menus, and of a menu's entries, in order.
inline std::vector<std::string> menu_names(const MenuStore& s) {
  std::vector<std::string> names;
  for (int m = 0; m < s.menu_count; ++m) names.push_back(s.menus[m].name);
  return names;
}

inline std::vector<std::string> entry_names(const MenuStore& s, int m) {
  std::vector<std::string> names;
  for (int k = 0; k < s.menus[m].item_count; ++k) names.push_back(s.items[m][k].name);
  return names;
}

// A store of the default settings with these menus and their entries.
inline MenuStore menus(const std::vector<std::pair<std::string, std::vector<std::string>>>& list) {
  MenuStore store = default_store(kColourDefaults);
  for (const auto& [name, entries] : list) add_menu(store, name, entries);
  return store;
}

// The data file's bytes for a store, as a save writes them.
inline Bytes file_of(const MenuStore& store) {
  return expand_newlines(encode_store(store));
}

// The status area's rows (console rows 21 to 24) as one line, the blanks
// at the ends of each dropped.
inline std::string status_text(const Console& console) {
  std::string text;
  for (int r = 21; r <= 24; ++r) {
    std::string line = console.row_text(r - 1).substr(1, 77);
    line.erase(line.find_last_not_of(' ') + 1);
    line.erase(0, line.find_first_not_of(' '));
    if (!line.empty()) text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

// Whether two stores hold the same bytes in every field. Fields are compared
// one by one, since the struct as a whole has a padding byte that no file
// holds.
inline ::testing::AssertionResult same_store(const MenuStore& a, const MenuStore& b) {
  auto differs = [](const auto& x, const auto& y) {
    static_assert(sizeof x == sizeof y);
    return std::memcmp(&x, &y, sizeof x) != 0;
  };
#define VX_FIELD(f) \
  if (differs(a.f, b.f)) return ::testing::AssertionFailure() << "field " #f " differs";
  VX_FIELD(title)
  VX_FIELD(text_colour)
  VX_FIELD(frame_colour)
  VX_FIELD(item_colour)
  VX_FIELD(highlight_colour)
  VX_FIELD(program_password)
  VX_FIELD(config_password)
  VX_FIELD(exit_entry)
  VX_FIELD(saver_entry)
  VX_FIELD(saver_seconds)
  VX_FIELD(military_time)
  VX_FIELD(reset_highlight)
  VX_FIELD(menu_count)
#undef VX_FIELD
  for (int m = 0; m < kMaxMenus; ++m) {
    if (differs(a.menus[m], b.menus[m])) return ::testing::AssertionFailure() << "menu " << m;
    for (int k = 0; k < kMaxItems; ++k) {
      if (differs(a.items[m][k], b.items[m][k])) {
        return ::testing::AssertionFailure() << "entry " << k << " of menu " << m;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Keys as a trace shows them: printable characters as they are, other keys in
// hexadecimal.
inline std::string key_names(const std::vector<KeyCode>& keys) {
  std::string names;
  for (KeyCode k : keys) {
    char name[8];
    if (k > 0x20 && k < 0x7F) {
      std::snprintf(name, sizeof name, "'%c'", static_cast<char>(k));
    } else {
      std::snprintf(name, sizeof name, "%04X", k);
    }
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

// Arguments as a trace shows them: each byte in hexadecimal.
inline std::string argument_bytes(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    text += "[";
    for (unsigned char c : arg) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", c);
      text += hex;
    }
    text += "]";
  }
  return text;
}

}  // namespace vx::test
