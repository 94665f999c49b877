// Writing the store as text and reading it back.
#include "store/menu_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>

#include "store/codec.h"
#include "types/codepage.h"
#include "types/lines.h"

namespace vx {

namespace {

// What a key holds, which decides how its value is written and checked.
enum class Kind {
  text,       // a text field: at most its width less one characters
  flag,       // a two-byte field: one character or none
  password,   // a text written only on request
  colour,     // a colour word, 0-0xFFFF, written in hexadecimal
  seconds,    // the saver delay, 0-32767
  byte,       // the menu record's unused byte, 0-255, written only when set
  hash,       // a line of the hash file, held in a std::string
  help,       // a help line, held in a std::string, written only when set
  code_page,  // the number of a code page, held in a long; read, never written from a slot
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

// The slots of a menu or an entry of the lists, which may carry a help line
// (velmarix.ini); the Exit to Dos and Screen Saver entries show in no list.
std::vector<Slot> with_help(std::vector<Slot> slots, std::string& help) {
  slots.push_back({"help", Kind::help, &help, kLongestHelp});
  return slots;
}

// ---- Writing

void put_value(std::string& out, const Slot& slot, CodePage page) {
  char number[16];
  switch (slot.kind) {
    case Kind::text:
    case Kind::flag:
    case Kind::password: {
      const auto* bytes = static_cast<const char*>(slot.target);
      const void* end = std::memchr(bytes, 0, slot.size);
      out += quote_text(
          std::string(bytes, end != nullptr ? static_cast<const char*>(end) - bytes : slot.size),
          page);
      return;
    }
    case Kind::help:
      out += quote_text(*static_cast<const std::string*>(slot.target), page);
      return;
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
    case Kind::code_page:
      std::snprintf(number, sizeof number, "%ld", *static_cast<const long*>(slot.target));
      break;
  }
  out += number;
}

void put_slots(std::string& out, const std::vector<Slot>& slots, bool with_passwords, CodePage page,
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
    if (slot.kind == Kind::help && static_cast<const std::string*>(slot.target)->empty()) continue;
    out += slot.key;
    out += " = ";
    put_value(out, slot, page);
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

}  // namespace

std::string quote_text(const std::string& bytes, CodePage page) {
  std::string out = "\"";
  for (unsigned char byte : bytes) {
    if (byte == '"' || byte == '\\') out += '\\';
    append_utf8(out, glyph_of(page, byte));
  }
  return out + '"';
}

std::string unquote_text(const std::u32string& chars, std::size_t& i, const std::string& key,
                         std::string& bytes, CodePage page) {
  if (i >= chars.size() || chars[i] != '"') return key + " takes a text in double quotes";
  for (++i; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == '"') {
      ++i;
      return std::string();
    }
    if (c == '\\') {
      if (i + 1 == chars.size()) break;
      c = chars[++i];
      if (c != '"' && c != '\\') {
        return "unknown escape \\" + utf8(std::u32string(1, c)) +
               "; only \\\" and \\\\ are escapes";
      }
    }
    const int code = code_of(page, c);
    if (code < 0) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      return std::string("the character ") + name + " has no code page " +
             std::to_string(number_of(page)) + " form";
    }
    bytes += static_cast<char>(code);
  }
  return "the text of " + key + " has no closing quote";
}

namespace {

// Where the keys of a line go.
enum class Section { settings, exit, saver, menu, entry, unknown };

// What errors call each section, in the order of Section.
constexpr const char* kSectionNames[] = {"the settings", "[exit]",  "[saver]",
                                         "[menu]",       "[entry]", "an unknown section"};
static_assert(std::size(kSectionNames) == static_cast<std::size_t>(Section::unknown) + 1);

const char* section_name(Section section) {
  return kSectionNames[static_cast<std::size_t>(section)];
}

// The settings key that gives the same password in the other form: a clear
// password and its hash, which never stand together.
const char* other_form(const std::string& key) {
  if (key == "program_password") return "program_password_hash";
  if (key == "program_password_hash") return "program_password";
  if (key == "config_password") return "config_password_hash";
  if (key == "config_password_hash") return "config_password";
  return nullptr;
}

class Parser {
 public:
  // `page`: the code page the texts are read into; `text_page`: the one the
  // text names, as a reading before this one found it.
  Parser(MenuStore& out, std::vector<TextError>& errors, TextPasswords& passwords, HelpLines& help,
         CodePage page, CodePage text_page)
      : out_(out),
        errors_(errors),
        passwords_(passwords),
        help_(help),
        page_(page),
        text_page_(text_page) {
    std::memset(&scratch_entry_, 0, sizeof scratch_entry_);
    std::memset(&scratch_menu_, 0, sizeof scratch_menu_);
    slots_ = settings_slots(out_);
    slots_.push_back({"program_password_hash", Kind::hash, &passwords_.hashes.program, 0});
    slots_.push_back({"config_password_hash", Kind::hash, &passwords_.hashes.config, 0});
    slots_.push_back({"code_page", Kind::code_page, &named_page_, 0});
  }

  // Whether any line gave a setting or a section, good or bad.
  bool gave_anything() const { return gave_anything_; }
  // The code page the text names: 437 when it names none, or none well.
  CodePage named_code_page() const {
    return code_page_numbered(named_page_).value_or(CodePage::cp437);
  }

  void line(int number, const std::string& raw) {
    line_ = number;
    std::u32string chars;
    if (!decode_utf8(raw, chars)) {
      // A comment is known by its first byte; anything else may have been
      // a setting.
      const std::size_t first = raw.find_first_not_of(" \t");
      if (first != std::string::npos && raw[first] != '#') gave_anything_ = true;
      return error("not valid UTF-8");
    }
    // Editors on some systems start a file with a byte order mark.
    if (number == 1 && !chars.empty() && chars[0] == 0xFEFF) chars.erase(0, 1);
    std::size_t i = 0;
    skip_blanks(chars, i);
    if (i == chars.size() || chars[i] == '#') return;
    gave_anything_ = true;
    if (chars[i] == '[') return header(chars, i);
    const std::size_t key_start = i;
    while (i < chars.size() && key_character(chars[i])) ++i;
    const std::string key = utf8(chars.substr(key_start, i - key_start));
    skip_blanks(chars, i);
    if (key.empty() || i == chars.size() || chars[i] != '=') {
      return error("expected key = value, a [section] or a comment");
    }
    ++i;
    skip_blanks(chars, i);
    // The keys of an unknown section are unknown too: only their form is
    // checked, since its one error says the rest.
    if (section_ == Section::unknown) return value_form(key, chars, i);
    const Slot* slot = find(key);
    if (slot == nullptr) {
      return error("unknown key \"" + key + "\" in " + section_name(section_));
    }
    auto [first, fresh] = seen_.emplace(key, line_);
    if (!fresh) {
      return error(key + " is given twice (first on line " + std::to_string(first->second) + ")");
    }
    if (section_ == Section::settings) {
      // The clear password and its hash would each set the same password:
      // which of two lines counts must never be guessed.
      if (const char* other = other_form(key); other != nullptr) {
        if (auto given = seen_.find(other); given != seen_.end()) {
          return error(key + " and " + other + " (line " + std::to_string(given->second) +
                       ") are both given; give the password in clear or as its hash, not both");
        }
      }
      note_password(key);
    }
    if (slot->kind == Kind::hash) {
      hash_value(*slot, chars, i);
    } else if (slot->kind == Kind::text || slot->kind == Kind::flag ||
               slot->kind == Kind::password || slot->kind == Kind::help) {
      text_value(*slot, chars, i);
    } else {
      number_value(*slot, chars, i);
    }
  }

 private:
  void error(const std::string& message) { errors_.push_back(TextError{line_, message}); }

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
    const bool well_written = close != std::u32string::npos && rest_is_empty(chars, close + 1);
    std::size_t from = i + 1, to = close == std::u32string::npos ? chars.size() : close;
    while (from < to && blank(chars[from])) ++from;
    while (to > from && blank(chars[to - 1])) --to;
    const std::string name = utf8(chars.substr(from, to - from));
    seen_.clear();
    if (!well_written) {
      error("a section is written [name], alone on its line");
      // "[menu" or "[menu] x" still opens a menu for the lines below, whose
      // keys would otherwise be errors of the section above.
      return open_section(name, false);
    }
    open_section(name, true);
  }

  // Starts the section `name`; one that is unknown is reported when
  // `report`, and one that differs from a known name only in case is read
  // as that section.
  void open_section(const std::string& name, bool report) {
    if (name == "exit" || name == "saver") return exit_or_saver(name);
    if (name == "menu") return menu_section();
    if (name == "entry") return entry_section();
    std::string lower = name;
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const bool known = lower == "exit" || lower == "saver" || lower == "menu" || lower == "entry";
    if (report) {
      error("unknown section [" + name + "]" + (known ? "; did you mean [" + lower + "]?" : ""));
    }
    if (known) return open_section(lower, false);
    // Its keys are checked for their form only; its one error says the rest.
    start(Section::unknown, {});
  }

  void exit_or_saver(const std::string& name) {
    const bool exit = name == "exit";
    int& first = exit ? exit_line_ : saver_line_;
    start(exit ? Section::exit : Section::saver,
          entry_slots(first == 0 ? (exit ? out_.exit_entry : out_.saver_entry) : scratch_entry_));
    if (first != 0) {
      return error("[" + name + "] is given twice (first on line " + std::to_string(first) + ")");
    }
    first = line_;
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
      start(Section::menu, with_help(menu_slots(scratch_menu_), scratch_help_));
      if (!menu_overflow_reported_) error("a 17th menu; at most 16 fit");
      menu_overflow_reported_ = true;
      return;
    }
    ++out_.menu_count;
    start(Section::menu,
          with_help(menu_slots(out_.menus[out_.menu_count - 1]), help_.menus[out_.menu_count - 1]));
  }

  void entry_section() {
    const Section before = section_;
    start(Section::entry, with_help(entry_slots(scratch_entry_), scratch_help_));
    if (before != Section::entry) {
      // A run of entries belongs to the menu right above it. One astray is
      // reported once, at its first entry, and read but kept nowhere; after
      // an unknown section it is not reported at all, since that section's
      // own error may well be the menu's.
      in_menu_ = before == Section::menu;
      if (in_menu_ || before == Section::unknown) {
        // Nothing more to say.
      } else if (out_.menu_count == 0) {
        if (!entry_before_menu_reported_) error("an [entry] before any [menu]");
        entry_before_menu_reported_ = true;
      } else {
        error(std::string("an [entry] belongs under its [menu], not under ") +
              section_name(before));
      }
    }
    if (!in_menu_ || !menu_fits_) return;
    MenuEntry& menu = out_.menus[out_.menu_count - 1];
    if (menu.item_count >= kMaxItems) {
      if (!entry_overflow_reported_) {
        error("a 17th entry in menu " + std::to_string(out_.menu_count) + "; at most 16 fit");
      }
      entry_overflow_reported_ = true;
      return;
    }
    ++menu.item_count;
    const int m = out_.menu_count - 1, k = menu.item_count - 1;
    slots_ = with_help(entry_slots(out_.items[m][k]), help_.entries[m][k]);
  }

  // Reads a text in double quotes from chars[i] into `bytes`, one byte of
  // code page 437 per character, alone before a comment; false when it is
  // not one, after the error.
  bool quoted_text(const std::string& key, const std::u32string& chars, std::size_t i,
                   std::string& bytes) {
    if (std::string fault = unquote_text(chars, i, key, bytes, page_); !fault.empty()) {
      // A character that the text's own code page has, but the menu
      // folder's lacks.
      if (page_ != text_page_ && fault.rfind("the character ", 0) == 0) {
        fault +=
            " (the menu folder's; the text's is " + std::to_string(number_of(text_page_)) + ")";
      }
      error(fault);
      return false;
    }
    if (!rest_is_empty(chars, i)) {
      error("text after the closing quote");
      return false;
    }
    return true;
  }

  void text_value(const Slot& slot, const std::u32string& chars, std::size_t i) {
    std::string bytes;
    if (!quoted_text(slot.key, chars, i, bytes)) return;
    if (slot.kind == Kind::flag && bytes.size() > 1) {
      return error("the flag " + std::string(slot.key) + " is " + std::to_string(bytes.size()) +
                   " characters; a flag is one character or none");
    }
    if (slot.kind == Kind::help) {
      if (bytes.size() > slot.size) {
        return error("the help is " + std::to_string(bytes.size()) + " characters; at most " +
                     std::to_string(slot.size) + " fit");
      }
      *static_cast<std::string*>(slot.target) = bytes;
      return;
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

  // A value of an unknown key: a text in double quotes or a number, each
  // well written, of any length or size.
  void value_form(const std::string& key, const std::u32string& chars, std::size_t i) {
    if (i < chars.size() && chars[i] == '"') {
      std::string bytes;
      quoted_text(key, chars, i, bytes);
      return;
    }
    std::string word;
    long long value = 0;
    if (number_word(key, chars, i, word)) {
      if (!parse_number(word, value)) error("\"" + word + "\" is not a number");
    }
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

  // The word of a number from chars[i], alone before a comment; false when
  // there is none, after the error.
  bool number_word(const std::string& key, const std::u32string& chars, std::size_t i,
                   std::string& word) {
    const std::size_t start = i;
    while (i < chars.size() && !blank(chars[i]) && chars[i] != '#') ++i;
    word = utf8(chars.substr(start, i - start));
    if (word.empty() || word[0] == '"') {
      error(key + " takes a number");
      return false;
    }
    if (!rest_is_empty(chars, i)) {
      error("text after the number");
      return false;
    }
    return true;
  }

  void number_value(const Slot& slot, const std::u32string& chars, std::size_t i) {
    std::string word;
    if (!number_word(slot.key, chars, i, word)) return;
    long long value = 0;
    if (!parse_number(word, value)) return error("\"" + word + "\" is not a number");
    if (slot.kind == Kind::code_page) {
      if (!code_page_numbered(static_cast<long>(value))) {
        return error("code_page is " + word + "; it is " + kCodePageNumbers);
      }
      *static_cast<long*>(slot.target) = static_cast<long>(value);
      return;
    }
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
  std::vector<TextError>& errors_;
  TextPasswords& passwords_;
  HelpLines& help_;
  const CodePage page_;
  const CodePage text_page_;
  long named_page_ = number_of(CodePage::cp437);
  std::string scratch_help_;
  int line_ = 0;
  bool gave_anything_ = false;
  Section section_ = Section::settings;
  std::vector<Slot> slots_;
  std::map<std::string, int> seen_;  // key to the line that gave it, in this section
  int exit_line_ = 0;
  int saver_line_ = 0;
  bool menu_fits_ = true;
  bool in_menu_ = false;  // whether the entries read now belong to the last menu
  bool menu_overflow_reported_ = false;
  bool entry_overflow_reported_ = false;
  bool entry_before_menu_reported_ = false;
  ProgramEntry scratch_entry_;
  MenuEntry scratch_menu_;
};

}  // namespace

std::string export_text(const MenuStore& store, bool with_passwords, const PasswordHashes* hashes,
                        const HelpLines* help, CodePage page) {
  // The tables point into a store they may write; this copy is never written.
  MenuStore copy = store;
  HelpLines lines = help != nullptr ? *help : HelpLines{};
  std::string out = "# velmarix menu text: see velmarix.dat(5). vxsetup --import reads it back.\n";
  // First, so that a reader knows it before any text.
  if (page != CodePage::cp437) out += "code_page = " + std::to_string(number_of(page)) + "\n";
  put_slots(out, settings_slots(copy), with_passwords, page, hashes);
  out += "\n[exit]\n";
  put_slots(out, entry_slots(copy.exit_entry), false, page);
  out += "\n[saver]\n";
  put_slots(out, entry_slots(copy.saver_entry), false, page);
  const int menus = std::min<int>(copy.menu_count, kMaxMenus);
  for (int m = 0; m < menus; ++m) {
    out += "\n[menu]\n";
    put_slots(out, with_help(menu_slots(copy.menus[m]), lines.menus[m]), false, page);
    const int items = std::min<int>(copy.menus[m].item_count, kMaxItems);
    for (int i = 0; i < items; ++i) {
      out += "\n[entry]\n";
      put_slots(out, with_help(entry_slots(copy.items[m][i]), lines.entries[m][i]), false, page);
    }
  }
  return out;
}

namespace {

// The code page that the lines name, wherever they name it: read by the
// same parser, whose errors the reading that follows finds again.
CodePage named_code_page(const std::vector<std::string>& lines) {
  MenuStore store = default_store(kColourDefaults);
  std::vector<TextError> errors;
  TextPasswords passwords;
  HelpLines help;
  Parser parser(store, errors, passwords, help, CodePage::cp437, CodePage::cp437);
  int number = 0;
  for (const std::string& line : lines) parser.line(++number, line);
  return parser.named_code_page();
}

}  // namespace

ImportResult import_text(const std::string& text, const MenuStore& base, MenuStore& out,
                         TextPasswords* passwords, const TextOptions& options, HelpLines* help) {
  MenuStore store = default_store(kColourDefaults);
  std::memcpy(store.program_password, base.program_password, sizeof store.program_password);
  std::memcpy(store.config_password, base.config_password, sizeof store.config_password);
  ImportResult result;
  TextPasswords given;
  HelpLines help_lines;
  std::vector<std::string> lines = split_lines(text);
  // A text's last line ends with a line feed, like every other.
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  const CodePage text_page = named_code_page(lines);
  result.code_page = options.code_page.value_or(text_page);
  Parser parser(store, result.errors, given, help_lines, result.code_page, text_page);
  int number = 0;
  for (const std::string& line : lines) parser.line(++number, line);
  if (!parser.gave_anything() && !options.allow_empty) {
    result.errors.push_back(TextError{0, kEmptyTextError});
  }
  if (result.ok()) {
    out = store;
    if (passwords != nullptr) *passwords = given;
    if (help != nullptr) *help = std::move(help_lines);
  }
  return result;
}

std::vector<TextError> check_text(const std::string& text, const TextOptions& options) {
  MenuStore out = default_store(kColourDefaults);
  return import_text(text, out, out, nullptr, options).errors;
}

namespace {

std::vector<TextField> fields(const std::vector<Slot>& slots, CodePage page) {
  std::vector<TextField> out;
  for (const Slot& slot : slots) {
    if (slot.kind == Kind::password) continue;
    TextField field{slot.key, std::string()};
    put_value(field.value, slot, page);
    out.push_back(std::move(field));
  }
  return out;
}

}  // namespace

// The tables point into a record they may write; these copies are never
// written.
std::vector<TextField> settings_fields(const MenuStore& store, CodePage page) {
  MenuStore copy = store;
  return fields(settings_slots(copy), page);
}

std::vector<TextField> entry_fields(const ProgramEntry& entry, CodePage page) {
  ProgramEntry copy = entry;
  return fields(entry_slots(copy), page);
}

std::vector<TextField> menu_fields(const MenuEntry& menu, CodePage page) {
  MenuEntry copy = menu;
  return fields(menu_slots(copy), page);
}

}  // namespace vx
