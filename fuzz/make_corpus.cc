// Writes the seed corpora of the fuzz targets: a few data files the menu and
// vxsetup write, a few that only a damaged or hand-made file holds, and key
// scripts that walk the main paths of a run (launching, arguments, the
// forms, configuration, colours, passwords, the screen saver).
//
//   fuzz_make_corpus DIR   writes DIR/fuzz_data_file, DIR/fuzz_launch_path
//                          and DIR/fuzz_main_loop
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/launch_protocol.h"
#include "store/codec.h"
#include "types/keys.h"
#include "types/records.h"
#include "wrapper/sample_menus.h"

namespace {

using vx::Bytes;
using vx::MenuStore;
using vx::ProgramEntry;
namespace key = vx::key;

// Must match fuzz_main_loop.cc: a high byte of 0xFF marks a pause.
constexpr unsigned char kPauseMarker = 0xFF;

ProgramEntry entry(const char* name, const char* drive, const char* directory, const char* execute,
                   const char* protect, const char* returns, const char* pause,
                   const char* arguments) {
  ProgramEntry e{};
  vx::set_text(e.name, name);
  vx::set_text(e.drive, drive);
  vx::set_text(e.directory, directory);
  vx::set_text(e.execute, execute);
  vx::set_text(e.protected_, protect);
  vx::set_text(e.return_to_menu, returns);
  vx::set_text(e.pause, pause);
  vx::set_text(e.arguments, arguments);
  return e;
}

void add_menu(MenuStore& store, const char* name, const std::vector<ProgramEntry>& entries) {
  const int m = store.menu_count++;
  vx::set_text(store.menus[m].name, name);
  store.menus[m].item_count = static_cast<std::uint8_t>(entries.size());
  for (std::size_t k = 0; k < entries.size(); ++k) store.items[m][k] = entries[k];
}

// Passwords, every kind of flag, an empty menu and a second drive.
MenuStore kit_store() {
  MenuStore store = vx::default_store(vx::kColourDefaults);
  vx::set_text(store.title, "Lab 4");
  vx::set_text(store.program_password, "pw");
  vx::set_text(store.config_password, "cfg");
  vx::set_text(store.military_time, "y");
  vx::set_text(store.reset_highlight, "y");
  store.saver_seconds = 30;
  store.saver_entry = entry("Screen Saver", "c", "usr\\games", "cmatrix -s", "n", "y", "n", "n");
  add_menu(store, "Work",
           {entry("Report", "c", "home\\ann\\work", "make report", "n", "y", "y", "y"),
            entry("Build and leave", "c", "home\\ann\\work", "make", "n", "n", "n", "n"),
            entry("Locked", "c", "", "sh -c 'id'", "y", "y", "y", "n")});
  add_menu(store, "Games", {entry("Tetris", "d", "games", "bastet", "n", "y", "n", "n")});
  add_menu(store, "Empty", {});
  return store;
}

// Every slot used, the longest file the counts allow.
MenuStore full_store() {
  MenuStore store = vx::default_store(vx::kColourDefaults);
  for (int m = 0; m < vx::kMaxMenus; ++m) {
    std::vector<ProgramEntry> entries;
    for (int k = 0; k < vx::kMaxItems; ++k) {
      const std::string name = "Entry " + std::to_string(m) + "." + std::to_string(k);
      const std::string execute = "echo " + std::to_string(m * 16 + k);
      entries.push_back(entry(name.c_str(), "c", "tmp", execute.c_str(), "n", k % 2 ? "y" : "n",
                              k % 3 ? "n" : "y", k % 5 ? "n" : "y"));
    }
    add_menu(store, ("Menu " + std::to_string(m)).c_str(), entries);
  }
  return store;
}

// Line breaks inside fields, which the forms cannot type: such an entry is
// never started.
MenuStore line_break_store() {
  MenuStore store = kit_store();
  vx::set_text(store.items[0][0].execute, "true\nrm -rf ~");
  vx::set_text(store.items[0][1].name, "Two\r\nlines");
  vx::set_text(store.items[1][0].directory, "games\n\\bin");
  return store;
}

Bytes file_of(const MenuStore& store) {
  return vx::expand_newlines(vx::encode_store(store));
}

// Counts above the slots, with as many records as they name: a reader
// clamps the counts to 16 and skips the surplus records, so that the entries
// behind them are read from their place.
Bytes counts_over_file() {
  MenuStore store = kit_store();
  Bytes stream = vx::encode_store(store);
  stream.resize(vx::kFixedStreamSize);
  stream.back() = 18;
  auto append = [&stream](const auto& record) {
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    stream.insert(stream.end(), p, p + sizeof record);
  };
  store.menus[0].item_count = 17;
  for (int m = 0; m < 18; ++m) {
    vx::MenuEntry menu{};
    vx::set_text(menu.name, ("Extra " + std::to_string(m)).c_str());
    append(m < store.menu_count ? store.menus[m] : menu);
  }
  for (int k = 0; k < 17; ++k) {
    const std::string name = "Filler " + std::to_string(k);
    append(k < 3 ? store.items[0][k] : entry(name.c_str(), "c", "", "true", "n", "y", "n", "y"));
  }
  append(store.items[1][0]);
  return vx::expand_newlines(stream);
}

// No terminator in the title, a negative delay, and the stream cut inside
// the first menu.
Bytes unterminated_file() {
  MenuStore store = kit_store();
  Bytes stream = vx::encode_store(store);
  for (std::size_t i = 0; i < sizeof store.title; ++i) stream[i] = 'T';
  const std::size_t seconds = vx::kFixedStreamSize - 7;
  stream[seconds] = 0xFB;
  stream[seconds + 1] = 0xFF;
  stream.resize(vx::kFixedStreamSize + 20);
  return stream;
}

class Keys {
 public:
  Keys& key(vx::KeyCode code) {
    bytes_.push_back(static_cast<unsigned char>(code & 0xFF));
    bytes_.push_back(static_cast<unsigned char>(code >> 8));
    return *this;
  }
  Keys& text(const std::string& text) {
    for (unsigned char c : text) key(c);
    return *this;
  }
  Keys& times(vx::KeyCode code, int n) {
    for (int i = 0; i < n; ++i) key(code);
    return *this;
  }
  Keys& pause(int seconds) {
    bytes_.push_back(static_cast<unsigned char>(seconds));
    bytes_.push_back(kPauseMarker);
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

Bytes main_loop_input(const Bytes& file, const Keys& keys) {
  Bytes input{static_cast<unsigned char>(file.size() & 0xFF),
              static_cast<unsigned char>(file.size() >> 8)};
  input.insert(input.end(), file.begin(), file.end());
  input.insert(input.end(), keys.bytes().begin(), keys.bytes().end());
  return input;
}

// Choice bytes and typed text as fuzz_launch_path reads them; the typed
// characters are stored as their offset from the blank.
Bytes launch_path_input(unsigned char choices, unsigned char position, const std::string& typed,
                        const Bytes& file) {
  Bytes input{choices, position, static_cast<unsigned char>(typed.size())};
  for (unsigned char c : typed) input.push_back(static_cast<unsigned char>(c - 0x20));
  input.insert(input.end(), file.begin(), file.end());
  return input;
}

void write(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  // As vxsetup --sample writes it where every sample program is found.
  const MenuStore sample = vx::sample_store([](const std::string&) { return true; });
  const Bytes builtin = file_of(vx::default_store(vx::kColourDefaults));
  const Bytes kit = file_of(kit_store());
  const Bytes line_breaks = file_of(line_break_store());
  const Bytes sample_file = file_of(sample);

  const auto data = root / "fuzz_data_file";
  write(data, "builtin.dat", builtin);
  write(data, "mono.dat", file_of(vx::default_store(vx::kMonoDefaults)));
  write(data, "sample.dat", sample_file);
  write(data, "kit.dat", kit);
  write(data, "full.dat", file_of(full_store()));
  write(data, "line_breaks.dat", line_breaks);
  write(data, "counts_over.dat", counts_over_file());
  write(data, "unterminated.dat", unterminated_file());
  write(data, "bare_line_feeds.dat", vx::encode_store(line_break_store()));
  write(data, "cut_short.dat", Bytes(sample_file.begin(), sample_file.begin() + 200));
  write(data, "empty.dat", Bytes());

  const auto launch = root / "fuzz_launch_path";
  write(launch, "kit_typed", launch_path_input(0x12, 0, "-v 'it''s' $HOME; rm x", kit));
  write(launch, "sample_reset", launch_path_input(0x35, 3, "notes.txt", sample_file));
  write(launch, "line_breaks", launch_path_input(0x04, 16, "a\tb", line_breaks));
  write(launch, "builtin", launch_path_input(0x00, 0, "", builtin));

  const auto run = root / "fuzz_main_loop";
  // Open the first sample menu and start its first entry.
  write(run, "sample_launch",
        main_loop_input(sample_file, Keys().key(key::kEnter).key(key::kEnter)));
  // An entry that asks for arguments.
  write(run, "sample_arguments",
        main_loop_input(sample_file, Keys()
                                         .key(key::kRight)
                                         .key(key::kDown)
                                         .key(key::kEnter)
                                         .text("notes.txt")
                                         .key(key::kEnter)));
  write(run, "builtin_quit", main_loop_input(builtin, Keys().key('q')));
  // A menu and an entry made through the forms, then started.
  write(run, "builtin_build",
        main_loop_input(builtin, Keys()
                                     .key('i')
                                     .text("Tools")
                                     .key(key::kEnter)
                                     .key(key::kEnter)
                                     .key(key::kInsert)
                                     .text("Editor")
                                     .key(key::kEnter)
                                     .text("c")
                                     .key(key::kDown)
                                     .text("usr\\bin")
                                     .key(key::kEnter)
                                     .text("vi")
                                     .key(key::kUp)
                                     .key(key::kRight)
                                     .key(key::kEnter)
                                     .text("n")
                                     .key(key::kEnter)
                                     .text("y")
                                     .key(key::kEnter)
                                     .text("n")
                                     .key(key::kEnter)
                                     .text("y")
                                     .key(key::kEnter)
                                     .key(key::kEnter)
                                     .text("a b")
                                     .key(key::kEnter)));
  // Configuration password, delete a menu, rename another, quit.
  write(run, "kit_delete_edit",
        main_loop_input(kit, Keys()
                                 .key('d')
                                 .text("cfg")
                                 .key(key::kEnter)
                                 .key('Y')
                                 .key(key::kDown)
                                 .key('e')
                                 .times(key::kBackspace, 3)
                                 .text("X")
                                 .key(key::kEnter)
                                 .key(key::kEnd)
                                 .key(key::kDelete)
                                 .key('y')
                                 .key(key::kHome)
                                 .key(key::kEsc)));
  // The configuration dialog, the colour screen, then the screen saver.
  write(run, "kit_settings_saver",
        main_loop_input(kit, Keys()
                                 .key('m')
                                 .text("cfg")
                                 .key(key::kEnter)
                                 .times(key::kBackspace, 3)
                                 .text("New")
                                 .key(key::kEnter)
                                 .key(key::kEnter)
                                 .key(key::kBackspace)
                                 .text("n")
                                 .key(key::kEnter)
                                 .key(key::kEnter)
                                 .times(key::kEnter, 8)
                                 .times(key::kBackspace, 2)
                                 .text("5")
                                 .key(key::kEnter)
                                 .key(key::kEnter)
                                 .times(key::kEnter, 8)
                                 .key(key::kEnter)
                                 .times(key::kBackspace, 3)
                                 .key(key::kEnter)
                                 .key('Y')
                                 .key('c')
                                 .key(key::kF1)
                                 .key(key::kF2)
                                 .key(key::kF5)
                                 .key(key::kF8)
                                 .key(key::kF9)
                                 .key(key::kF3)
                                 .key(key::kEsc)
                                 .pause(10)));
  // A protected entry: a wrong password, then the right one.
  write(run, "kit_protected",
        main_loop_input(kit, Keys()
                                 .key(key::kEnter)
                                 .key(key::kDown)
                                 .key(key::kDown)
                                 .key(key::kEnter)
                                 .text("xx")
                                 .key(key::kEnter)
                                 .key(key::kEnter)
                                 .text("pw")
                                 .key(key::kEnter)));
  // An entry with a line break is refused; then quit.
  write(
      run, "line_break_refused",
      main_loop_input(line_breaks,
                      Keys().key(key::kEnter).key(key::kEnter).key('x').key(key::kLeft).key('s')));
  write(run, "counts_over",
        main_loop_input(
            counts_over_file(),
            Keys().key(key::kEnter).key(key::kEnd).key(key::kEnter).text("x").key(key::kEnter)));
  // Every slot used: deleting the first menu and an entry of the next must
  // leave the slots behind the counts blank.
  write(run, "full_delete",
        main_loop_input(file_of(full_store()), Keys()
                                                   .key('d')
                                                   .key('Y')
                                                   .key(key::kEnter)
                                                   .key(key::kEnd)
                                                   .key(key::kDelete)
                                                   .key('y')
                                                   .key(key::kLeft)
                                                   .key(key::kEsc)));
  return 0;
}
