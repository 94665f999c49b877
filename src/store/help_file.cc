// The help lines' file beside the data file.
#include "store/help_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "store/held_files.h"
#include "store/menu_text.h"
#include "store/paths.h"
#include "types/codepage.h"
#include "types/lines.h"

namespace vx {

namespace {

// Far more than 16 menus and 256 entries with a help line each, names and
// all, can make.
constexpr std::size_t kLongestHelpFile = 256 * 1024;

constexpr const char* kHeader =
    "# velmarix.ini: what velmarix.dat has no room for; see velmarix.dat(5).\n";

// A text field's text, up to its NUL.
template <std::size_t N>
std::string text_of(const char (&field)[N]) {
  const void* end = std::memchr(field, 0, N);
  return std::string(field, end != nullptr ? static_cast<const char*>(end) - field : N);
}

// A name in a section header, with the number that tells it from the
// names before it that read the same: the first of them has none.
std::string name_in_header(const std::string& name, int twin, CodePage page) {
  std::string out = quote_text(name, page);
  // Piece by piece: GCC 12 at -O3 takes "literal" + string for an overlap.
  if (twin > 1) {
    out += ' ';
    out += std::to_string(twin);
  }
  return out;
}

// Which of the names that read as name(at) it is, counted from 1 over
// name(0) to name(at).
template <typename Name>
int twin_number(int at, Name name) {
  int twin = 0;
  for (int i = 0; i <= at; ++i) twin += name(i) == name(at);
  return twin;
}

// The slot of the `twin`th of name(0) to name(count - 1) that reads as
// `wanted`, or -1.
template <typename Name>
int slot_of(const std::string& wanted, int twin, int count, Name name) {
  for (int i = 0; i < count; ++i) {
    if (wanted == name(i) && --twin == 0) return i;
  }
  return -1;
}

bool blank(char32_t c) {
  return c == ' ' || c == '\t';
}

void skip_blanks(const std::u32string& chars, std::size_t& i) {
  while (i < chars.size() && blank(chars[i])) ++i;
}

// Only blanks and a comment may follow.
bool rest_is_empty(const std::u32string& chars, std::size_t i) {
  skip_blanks(chars, i);
  return i == chars.size() || chars[i] == '#';
}

std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

// The item a section names: a menu (entry empty, entry_twin 0) or an entry.
struct ItemKey {
  std::string menu;
  int menu_twin = 1;
  std::string entry;
  int entry_twin = 0;

  auto tie() const { return std::tie(menu, menu_twin, entry, entry_twin); }
  bool operator<(const ItemKey& other) const { return tie() < other.tie(); }
};

class HelpParser {
 public:
  HelpParser(const MenuStore& store, HelpLines& help, FolderSettings& settings)
      : store_(store), help_(help), settings_(settings) {}

  // Reads one line; gives "" or what is wrong with it.
  std::string line(const std::string& raw) {
    std::u32string chars;
    if (!decode_utf8(raw, chars)) return "not valid UTF-8";
    // Editors on some systems start a file with a byte order mark.
    if (!chars.empty() && chars[0] == 0xFEFF) chars.erase(0, 1);
    std::size_t i = 0;
    skip_blanks(chars, i);
    if (i == chars.size() || chars[i] == '#') return std::string();
    if (chars[i] == '[') return header(chars, i + 1);
    const std::size_t key_start = i;
    while (i < chars.size() &&
           (chars[i] == '_' || (chars[i] >= 'a' && chars[i] <= 'z') ||
            (chars[i] >= 'A' && chars[i] <= 'Z') || (chars[i] >= '0' && chars[i] <= '9'))) {
      ++i;
    }
    const std::string key = utf8(chars.substr(key_start, i - key_start));
    skip_blanks(chars, i);
    if (key.empty() || i == chars.size() || chars[i] != '=') {
      return "expected key = value, a [section] or a comment";
    }
    ++i;
    skip_blanks(chars, i);
    if (!in_section_) {
      if (key == "code_page") return code_page(chars, i);
      return "unknown setting \"" + key + "\"";
    }
    if (key == "code_page") return "code_page is a setting of the folder, before the first section";
    if (key != "help") return "unknown key \"" + key + "\"; a section takes help";
    if (help_given_) return "help is given twice in its section";
    help_given_ = true;
    std::string bytes;
    if (std::string fault = unquote_text(chars, i, key, bytes, settings_.code_page);
        !fault.empty()) {
      return fault;
    }
    if (!rest_is_empty(chars, i)) return "text after the closing quote";
    if (bytes.size() > kLongestHelp) {
      return "help is " + std::to_string(bytes.size()) + " characters; at most " +
             std::to_string(kLongestHelp) + " fit";
    }
    if (target_ != nullptr) *target_ = bytes;
    return std::string();
  }

  void set_line(int number) { line_ = number; }

 private:
  // The value of code_page: a number of a code page that the names can be
  // in. The names in the sections below are read in it.
  std::string code_page(const std::u32string& chars, std::size_t i) {
    if (code_page_line_ != 0) {
      return "code_page is given twice (first on line " + std::to_string(code_page_line_) + ")";
    }
    code_page_line_ = line_;
    const std::size_t start = i;
    long number = 0;
    while (i < chars.size() && chars[i] >= '0' && chars[i] <= '9') {
      number = std::min<long>(number * 10 + static_cast<long>(chars[i] - '0'), 100000);
      ++i;
    }
    std::size_t end = i;
    while (end < chars.size() && !blank(chars[end]) && chars[end] != '#') ++end;
    if (end == start) return std::string("code_page takes a number: ") + kCodePageNumbers;
    const std::optional<CodePage> page = code_page_numbered(number);
    if (end != i || !page) {
      return "code_page is " + utf8(chars.substr(start, end - start)) + "; it is " +
             kCodePageNumbers;
    }
    if (!rest_is_empty(chars, i)) return "text after the number";
    settings_.code_page = *page;
    return std::string();
  }

  // A header after its "[": [menu NAME] or [entry MENU NAME], each name a
  // text in quotes with the number of its twin after it when that is not 1.
  std::string header(const std::u32string& chars, std::size_t i) {
    skip_blanks(chars, i);
    std::size_t word_end = i;
    while (word_end < chars.size() && chars[word_end] >= 'a' && chars[word_end] <= 'z') ++word_end;
    const std::string word = utf8(chars.substr(i, word_end - i));
    if (word != "menu" && word != "entry") {
      return "unknown section; a section is [menu \"NAME\"] or [entry \"MENU\" \"NAME\"]";
    }
    i = word_end;
    ItemKey key;
    const CodePage page = settings_.code_page;
    if (std::string fault = named(chars, i, "the menu", key.menu, key.menu_twin, page);
        !fault.empty()) {
      return fault;
    }
    if (word == "entry") {
      key.entry_twin = 1;
      if (std::string fault = named(chars, i, "the entry", key.entry, key.entry_twin, page);
          !fault.empty()) {
        return fault;
      }
    }
    skip_blanks(chars, i);
    if (i == chars.size() || chars[i] != ']' || !rest_is_empty(chars, i + 1)) {
      return "a section is written [" + word + " ...], alone on its line";
    }
    auto [first, fresh] = seen_.emplace(key, line_);
    if (!fresh)
      return "the section is given twice (first on line " + std::to_string(first->second) + ")";
    in_section_ = true;
    help_given_ = false;
    target_ = place(key);
    return std::string();
  }

  // A name in quotes and the number of its twin, when one follows.
  static std::string named(const std::u32string& chars, std::size_t& i, const char* what,
                           std::string& name, int& twin, CodePage page) {
    skip_blanks(chars, i);
    if (std::string fault = unquote_text(chars, i, what, name, page); !fault.empty()) return fault;
    skip_blanks(chars, i);
    if (i == chars.size() || chars[i] < '0' || chars[i] > '9') return std::string();
    long number = 0;
    while (i < chars.size() && chars[i] >= '0' && chars[i] <= '9') {
      number = std::min<long>(number * 10 + static_cast<long>(chars[i] - '0'), 1000);
      ++i;
    }
    if (number < 1 || number > kMaxItems) {
      return std::string("the number after ") + what + "'s name is " + std::to_string(number) +
             "; it is 1-16";
    }
    twin = static_cast<int>(number);
    return std::string();
  }

  // Where the help line of the item goes; nullptr for an item that the
  // store does not hold.
  std::string* place(const ItemKey& key) {
    const int menu = slot_of(key.menu, key.menu_twin, store_.menu_count,
                             [this](int i) { return text_of(store_.menus[i].name); });
    if (menu < 0) return nullptr;
    if (key.entry_twin == 0) return &help_.menus[menu];
    const int entry = slot_of(key.entry, key.entry_twin, store_.menus[menu].item_count,
                              [this, menu](int i) { return text_of(store_.items[menu][i].name); });
    return entry < 0 ? nullptr : &help_.entries[menu][entry];
  }

  const MenuStore& store_;
  HelpLines& help_;
  FolderSettings& settings_;
  int line_ = 0;
  int code_page_line_ = 0;  // the line that gave code_page
  bool in_section_ = false;
  bool help_given_ = false;
  std::string* target_ = nullptr;
  std::map<ItemKey, int> seen_;  // each section's item, to the line that named it
};

}  // namespace

std::string help_file_path(const std::string& data_file_path) {
  const std::size_t slash = data_file_path.find_last_of(path_separators());
  if (slash == std::string::npos) return kHelpFileName;
  return data_file_path.substr(0, slash + 1) + kHelpFileName;
}

bool HelpLines::empty() const {
  for (int m = 0; m < kMaxMenus; ++m) {
    if (!menus[m].empty()) return false;
    for (const std::string& line : entries[m]) {
      if (!line.empty()) return false;
    }
  }
  return true;
}

std::string help_file_text(const MenuStore& store, const HelpLines& help,
                           const FolderSettings& settings) {
  std::string out = kHeader;
  const CodePage page = settings.code_page;
  if (page != CodePage::cp437) out += "code_page = " + std::to_string(number_of(page)) + "\n";
  const int menus = std::min<int>(store.menu_count, kMaxMenus);
  auto menu_name = [&store](int i) { return text_of(store.menus[i].name); };
  for (int m = 0; m < menus; ++m) {
    const std::string menu = name_in_header(menu_name(m), twin_number(m, menu_name), page);
    if (!help.menus[m].empty()) {
      out += "\n[menu " + menu + "]\nhelp = " + quote_text(help.menus[m], page) + "\n";
    }
    const int items = std::min<int>(store.menus[m].item_count, kMaxItems);
    auto entry_name = [&store, m](int i) { return text_of(store.items[m][i].name); };
    for (int k = 0; k < items; ++k) {
      if (help.entries[m][k].empty()) continue;
      out += "\n[entry " + menu + " " +
             name_in_header(entry_name(k), twin_number(k, entry_name), page) +
             "]\nhelp = " + quote_text(help.entries[m][k], page) + "\n";
    }
  }
  return out;
}

std::string parse_help_file(const std::string& text, const MenuStore& store, HelpLines& help,
                            FolderSettings& settings) {
  HelpLines placed;
  FolderSettings read;
  HelpParser parser(store, placed, read);
  std::vector<std::string> lines = split_lines(text);
  int number = 0;
  for (const std::string& line : lines) {
    parser.set_line(++number);
    if (std::string fault = parser.line(line); !fault.empty()) {
      return "line " + std::to_string(number) + ": " + fault;
    }
  }
  help = std::move(placed);
  settings = read;
  return std::string();
}

HelpRead read_help_file(const TrustedFolder& folder, const TrustedUser& user) {
  const HeldRead read = read_held_file(folder, kHelpFileName, user, kLongestHelpFile + 1);
  HelpRead out;
  out.exists = read.exists;
  if (!read.exists) return out;
  if (!read.distrust.empty()) {
    out.fault = read.distrust;
  } else if (read.error == ELOOP) {
    out.fault = "is a symbolic link";
  } else if (read.error == EISDIR || read.error == ENODEV) {
    out.fault = "is not a regular file";
  } else if (read.error != 0) {
    out.fault = std::string("cannot be read: ") + std::strerror(read.error);
  } else if (read.bytes.size() > kLongestHelpFile) {
    out.fault = "is larger than help lines make it";
  } else {
    out.bytes = read.bytes;
  }
  return out;
}

WriteOutcome write_help_file(const TrustedFolder& folder, const std::string& text) {
  return replace_file_at(folder, kHelpFileName, Bytes(text.begin(), text.end()),
                         FileMode::readable_by_all);
}

}  // namespace vx
