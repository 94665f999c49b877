// Writing the store as text and reading it back.
#include "store/menu_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "store/codec.h"
#include "types/codepage.h"
#include "types/lines.h"

namespace vx {

namespace {

// What a key holds, which decides how its value is written and checked.
enum class Kind {
  text,      // a text field: at most its width less one characters
  flag,      // a two-byte field: one character or none
  password,  // a text written only on request
  colour,    // a colour word, 0-0xFFFF, written in hexadecimal
  seconds,   // the saver delay, 0-32767
  byte,      // the menu record's unused byte, 0-255, written only when set
  hash,      // a line of the hash file, held in a std::string
};

struct Slot {
  const char* key;
  Kind kind;
  void* target;
  std::size_t size;  // of a text field
};

// One table per section serves both directions, so that a key can never be
// written under one name and read under another.
template <std::size_t N>
Slot text(const char* key, char (&field)[N], Kind kind = Kind::text) {
  return Slot{key, kind, field, N};
}

std::vector<Slot> settings_slots(MenuStore& s) {
  return {text("title", s.title),
          {"text_colour", Kind::colour, &s.text_colour, 0},
          {"frame_colour", Kind::colour, &s.frame_colour, 0},
          {"item_colour", Kind::colour, &s.item_colour, 0},
          {"highlight_colour", Kind::colour, &s.highlight_colour, 0},
          text("program_password", s.program_password, Kind::password),
          text("config_password", s.config_password, Kind::password),
          {"saver_seconds", Kind::seconds, &s.saver_seconds, 0},
          text("military_time", s.military_time, Kind::flag),
          text("reset_highlight", s.reset_highlight, Kind::flag)};
}

std::vector<Slot> entry_slots(ProgramEntry& e) {
  return {text("name", e.name),
          text("drive", e.drive),
          text("directory", e.directory),
          text("command", e.execute),
          text("protected", e.protected_, Kind::flag),
          text("return_to_menu", e.return_to_menu, Kind::flag),
          text("pause", e.pause, Kind::flag),
          text("arguments", e.arguments, Kind::flag)};
}

std::vector<Slot> menu_slots(MenuEntry& m) {
  return {text("name", m.name), {"spare", Kind::byte, &m.spare, 0}};
}

// ---- Writing

void put_value(std::string& out, const Slot& slot) {
  char number[16];
  switch (slot.kind) {
    case Kind::text:
    case Kind::flag:
    case Kind::password: {
      const auto* bytes = static_cast<const unsigned char*>(slot.target);
      out += '"';
      for (std::size_t i = 0; i < slot.size && bytes[i] != 0; ++i) {
        if (bytes[i] == '"' || bytes[i] == '\\') out += '\\';
        append_utf8(out, cp437_to_unicode(bytes[i]));
      }
      out += '"';
      return;
    }
    case Kind::hash:
      out += '"' + *static_cast<const std::string*>(slot.target) + '"';
      return;
    case Kind::colour:
      std::snprintf(number, sizeof number, "0x%04X",
                    *static_cast<const std::uint16_t*>(slot.target));
      break;
    case Kind::seconds:
      std::snprintf(number, sizeof number, "%d", *static_cast<const std::int16_t*>(slot.target));
      break;
    case Kind::byte:
      std::snprintf(number, sizeof number, "%u", *static_cast<const std::uint8_t*>(slot.target));
      break;
  }
  out += number;
}

void put_slots(std::string& out, const std::vector<Slot>& slots, bool with_passwords,
               const PasswordHashes* hashes = nullptr) {
  bool passwords_noted = false;
  for (const Slot& slot : slots) {
    if (slot.kind == Kind::password && with_passwords && hashes != nullptr) {
      const bool program = std::strcmp(slot.key, "program_password") == 0;
      out += slot.key;
      out += "_hash = \"" + hashes->of(program ? PasswordKind::program : PasswordKind::config) +
             "\"\n";
      continue;
    }
    if (slot.kind == Kind::password && !with_passwords) {
      if (!passwords_noted) {
        out += "# The passwords are left out: an import keeps those of the file it replaces.\n";
        passwords_noted = true;
      }
      continue;
    }
    if (slot.kind == Kind::byte && *static_cast<const std::uint8_t*>(slot.target) == 0) continue;
    out += slot.key;
    out += " = ";
    put_value(out, slot);
    out += '\n';
  }
}

// ---- Reading

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

bool blank(char32_t c) {
  return c == ' ' || c == '\t';
}
bool key_character(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Where the keys of a line go.
enum class Section { settings, exit, saver, menu, entry, unknown };

// What errors call each section, in the order of Section.
constexpr const char* kSectionNames[] = {"the settings", "[exit]",  "[saver]",
                                         "[menu]",       "[entry]", "an unknown section"};
static_assert(std::size(kSectionNames) == static_cast<std::size_t>(Section::unknown) + 1);

const char* section_name(Section section) {
  return kSectionNames[static_cast<std::size_t>(section)];
}

class Parser {
 public:
  Parser(MenuStore& out, std::vector<std::string>& errors, TextPasswords& passwords)
      : out_(out), errors_(errors), passwords_(passwords) {
    std::memset(&scratch_entry_, 0, sizeof scratch_entry_);
    std::memset(&scratch_menu_, 0, sizeof scratch_menu_);
    slots_ = settings_slots(out_);
    slots_.push_back({"program_password_hash", Kind::hash, &passwords_.hashes.program, 0});
    slots_.push_back({"config_password_hash", Kind::hash, &passwords_.hashes.config, 0});
  }

  void line(int number, const std::string& raw) {
    line_ = number;
    std::u32string chars;
    if (!decode_utf8(raw, chars)) return error("not valid UTF-8");
    // Editors on some systems start a file with a byte order mark.
    if (number == 1 && !chars.empty() && chars[0] == 0xFEFF) chars.erase(0, 1);
    std::size_t i = 0;
    skip_blanks(chars, i);
    if (i == chars.size() || chars[i] == '#') return;
    if (chars[i] == '[') return header(chars, i);
    if (section_ == Section::unknown) return;
    const std::size_t key_start = i;
    while (i < chars.size() && key_character(chars[i])) ++i;
    const std::string key = utf8(chars.substr(key_start, i - key_start));
    skip_blanks(chars, i);
    if (key.empty() || i == chars.size() || chars[i] != '=') {
      return error("expected key = value, a [section] or a comment");
    }
    ++i;
    skip_blanks(chars, i);
    const Slot* slot = find(key);
    if (slot == nullptr) {
      return error("unknown key \"" + key + "\" in " + section_name(section_));
    }
    auto [first, fresh] = seen_.emplace(key, line_);
    if (!fresh) {
      return error(key + " is given twice (first on line " + std::to_string(first->second) + ")");
    }
    if (section_ == Section::settings) note_password(key);
    if (slot->kind == Kind::hash) {
      hash_value(*slot, chars, i);
    } else if (slot->kind == Kind::text || slot->kind == Kind::flag ||
               slot->kind == Kind::password) {
      text_value(*slot, chars, i);
    } else {
      number_value(*slot, chars, i);
    }
  }

 private:
  void error(const std::string& message) {
    errors_.push_back("line " + std::to_string(line_) + ": " + message);
  }

  static void skip_blanks(const std::u32string& chars, std::size_t& i) {
    while (i < chars.size() && blank(chars[i])) ++i;
  }

  // Only blanks and a comment may follow a value.
  static bool rest_is_empty(const std::u32string& chars, std::size_t i) {
    skip_blanks(chars, i);
    return i == chars.size() || chars[i] == '#';
  }

  const Slot* find(const std::string& key) const {
    for (const Slot& slot : slots_) {
      if (key == slot.key) return &slot;
    }
    return nullptr;
  }

  void header(const std::u32string& chars, std::size_t i) {
    const std::size_t close = chars.find(']', i);
    if (close == std::u32string::npos || !rest_is_empty(chars, close + 1)) {
      return error("a section is written [name], alone on its line");
    }
    std::size_t from = i + 1, to = close;
    while (from < to && blank(chars[from])) ++from;
    while (to > from && blank(chars[to - 1])) --to;
    const std::string name = utf8(chars.substr(from, to - from));
    seen_.clear();
    if (name == "exit" || name == "saver") {
      const bool exit = name == "exit";
      int& first = exit ? exit_line_ : saver_line_;
      start(exit ? Section::exit : Section::saver,
            entry_slots(first == 0 ? (exit ? out_.exit_entry : out_.saver_entry) : scratch_entry_));
      if (first != 0) {
        return error("[" + name + "] is given twice (first on line " + std::to_string(first) + ")");
      }
      first = line_;
    } else if (name == "menu") {
      menu_section();
    } else if (name == "entry") {
      entry_section();
    } else {
      // Its keys go unread: the one error says it all.
      start(Section::unknown, {});
      error("unknown section [" + name + "]");
    }
  }

  void start(Section section, std::vector<Slot> slots) {
    section_ = section;
    slots_ = std::move(slots);
  }

  void menu_section() {
    // The entries of a menu that does not fit are read but go nowhere.
    menu_fits_ = out_.menu_count < kMaxMenus;
    entry_overflow_reported_ = false;
    if (!menu_fits_) {
      start(Section::menu, menu_slots(scratch_menu_));
      if (!menu_overflow_reported_) error("a 17th menu; at most 16 fit");
      menu_overflow_reported_ = true;
      return;
    }
    ++out_.menu_count;
    start(Section::menu, menu_slots(out_.menus[out_.menu_count - 1]));
  }

  void entry_section() {
    const Section before = section_;
    start(Section::entry, entry_slots(scratch_entry_));
    if (out_.menu_count == 0) return error("an [entry] before any [menu]");
    if (before != Section::menu && before != Section::entry) {
      return error(std::string("an [entry] belongs under its [menu], not under ") +
                   section_name(before));
    }
    if (!menu_fits_) return;
    MenuEntry& menu = out_.menus[out_.menu_count - 1];
    if (menu.item_count >= kMaxItems) {
      if (!entry_overflow_reported_) {
        error("a 17th entry in menu " + std::to_string(out_.menu_count) + "; at most 16 fit");
      }
      entry_overflow_reported_ = true;
      return;
    }
    ++menu.item_count;
    slots_ = entry_slots(out_.items[out_.menu_count - 1][menu.item_count - 1]);
  }

  void text_value(const Slot& slot, const std::u32string& chars, std::size_t i) {
    if (i == chars.size() || chars[i] != '"') {
      return error(std::string(slot.key) + " takes a text in double quotes");
    }
    std::string bytes;
    bool closed = false;
    for (++i; i < chars.size(); ++i) {
      char32_t c = chars[i];
      if (c == '"') {
        closed = true;
        ++i;
        break;
      }
      if (c == '\\') {
        if (i + 1 == chars.size()) break;
        c = chars[++i];
        if (c != '"' && c != '\\') {
          return error("unknown escape \\" + utf8(std::u32string(1, c)) +
                       "; only \\\" and \\\\ are escapes");
        }
      }
      const int code = unicode_to_cp437(c);
      if (code < 0) {
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
        return error(std::string("the character ") + name + " has no code page 437 form");
      }
      bytes += static_cast<char>(code);
    }
    if (!closed) return error("the text of " + std::string(slot.key) + " has no closing quote");
    if (!rest_is_empty(chars, i)) return error("text after the closing quote");
    if (slot.kind == Kind::flag && bytes.size() > 1) {
      return error("the flag " + std::string(slot.key) + " is " + std::to_string(bytes.size()) +
                   " characters; a flag is one character or none");
    }
    if (bytes.size() + 1 > slot.size) {
      const std::size_t room = slot.size - 1;
      return error("the " + std::string(slot.key) + " is " + std::to_string(bytes.size()) +
                   " characters; at most " + std::to_string(room) + (room == 1 ? " fits" : " fit"));
    }
    auto* field = static_cast<char*>(slot.target);
    std::memset(field, 0, slot.size);
    std::memcpy(field, bytes.data(), bytes.size());
  }

  void note_password(const std::string& key) {
    if (key == "program_password") passwords_.program_given = true;
    if (key == "config_password") passwords_.config_given = true;
    if (key == "program_password_hash") passwords_.program_hash_given = true;
    if (key == "config_password_hash") passwords_.config_hash_given = true;
  }

  // A hash is plain ASCII in double quotes, with no escapes.
  void hash_value(const Slot& slot, const std::u32string& chars, std::size_t i) {
    const std::size_t close = i < chars.size() ? chars.find('"', i + 1) : std::u32string::npos;
    if (i == chars.size() || chars[i] != '"' || close == std::u32string::npos) {
      return error(std::string(slot.key) + " takes a hash in double quotes");
    }
    if (!rest_is_empty(chars, close + 1)) return error("text after the closing quote");
    const std::string hash = utf8(chars.substr(i + 1, close - i - 1));
    if (const std::string fault = hash_line_fault(hash); !fault.empty()) {
      return error(std::string(slot.key) + " " + fault);
    }
    *static_cast<std::string*>(slot.target) = hash;
  }

  void number_value(const Slot& slot, const std::u32string& chars, std::size_t i) {
    const std::size_t start = i;
    while (i < chars.size() && !blank(chars[i]) && chars[i] != '#') ++i;
    const std::string word = utf8(chars.substr(start, i - start));
    if (word.empty() || word[0] == '"') return error(std::string(slot.key) + " takes a number");
    if (!rest_is_empty(chars, i)) return error("text after the number");
    long long value = 0;
    if (!parse_number(word, value)) return error("\"" + word + "\" is not a number");
    long long highest = 0;
    const char* range = "";
    switch (slot.kind) {
      case Kind::colour:
        highest = 0xFFFF, range = "0-0xFFFF";
        break;
      case Kind::seconds:
        highest = 32767, range = "0-32767";
        break;
      default:
        highest = 255, range = "0-255";
        break;
    }
    if (value < 0 || value > highest) {
      return error(std::string(slot.key) + " " + word + " is out of range " + range);
    }
    switch (slot.kind) {
      case Kind::colour:
        *static_cast<std::uint16_t*>(slot.target) = static_cast<std::uint16_t>(value);
        break;
      case Kind::seconds:
        *static_cast<std::int16_t*>(slot.target) = static_cast<std::int16_t>(value);
        break;
      default:
        *static_cast<std::uint8_t*>(slot.target) = static_cast<std::uint8_t>(value);
        break;
    }
  }

  // Decimal or 0x hexadecimal, with an optional minus so that a negative
  // value is reported as out of range rather than as a bad number. Values
  // too large for any field are clamped, which keeps them out of range.
  static bool parse_number(const std::string& word, long long& value) {
    std::size_t i = 0;
    const bool negative = word[0] == '-';
    if (negative) ++i;
    int base = 10;
    if (word.size() > i + 1 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    if (i == word.size()) return false;
    value = 0;
    for (; i < word.size(); ++i) {
      const char c = word[i];
      int digit = c >= '0' && c <= '9'                 ? c - '0'
                  : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                       : -1;
      if (digit < 0) return false;
      value = std::min(value * base + digit, 1LL << 40);
    }
    if (negative) value = -value;
    return true;
  }

  MenuStore& out_;
  std::vector<std::string>& errors_;
  TextPasswords& passwords_;
  int line_ = 0;
  Section section_ = Section::settings;
  std::vector<Slot> slots_;
  std::map<std::string, int> seen_;  // key to the line that gave it, in this section
  int exit_line_ = 0;
  int saver_line_ = 0;
  bool menu_fits_ = true;
  bool menu_overflow_reported_ = false;
  bool entry_overflow_reported_ = false;
  ProgramEntry scratch_entry_;
  MenuEntry scratch_menu_;
};

}  // namespace

std::string export_text(const MenuStore& store, bool with_passwords, const PasswordHashes* hashes) {
  // The tables point into a store they may write; this copy is never written.
  MenuStore copy = store;
  std::string out = "# velmarix menu text: see velmarix.dat(5). vxsetup --import reads it back.\n";
  put_slots(out, settings_slots(copy), with_passwords, hashes);
  out += "\n[exit]\n";
  put_slots(out, entry_slots(copy.exit_entry), false);
  out += "\n[saver]\n";
  put_slots(out, entry_slots(copy.saver_entry), false);
  const int menus = std::min<int>(copy.menu_count, kMaxMenus);
  for (int m = 0; m < menus; ++m) {
    out += "\n[menu]\n";
    put_slots(out, menu_slots(copy.menus[m]), false);
    const int items = std::min<int>(copy.menus[m].item_count, kMaxItems);
    for (int i = 0; i < items; ++i) {
      out += "\n[entry]\n";
      put_slots(out, entry_slots(copy.items[m][i]), false);
    }
  }
  return out;
}

ImportResult import_text(const std::string& text, const MenuStore& base, MenuStore& out,
                         TextPasswords* passwords) {
  MenuStore store = default_store(kColourDefaults);
  std::memcpy(store.program_password, base.program_password, sizeof store.program_password);
  std::memcpy(store.config_password, base.config_password, sizeof store.config_password);
  ImportResult result;
  TextPasswords given;
  Parser parser(store, result.errors, given);
  std::vector<std::string> lines = split_lines(text);
  // A text's last line ends with a line feed, like every other.
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  int number = 0;
  for (const std::string& line : lines) parser.line(++number, line);
  if (result.ok()) {
    out = store;
    if (passwords != nullptr) *passwords = given;
  }
  return result;
}

}  // namespace vx
