// The find line.
#include "shell/find_line.h"

#include <cstring>
#include <string>

#include "screen/painter.h"
#include "shell/keys_screen.h"
#include "types/codepage.h"
#include "types/keys.h"

namespace vx {

namespace {

// The first and last columns of the line, inside the frame's margin, as
// the key help it stands over.
constexpr int kFindLeft = 4;
constexpr int kFindRight = 76;

std::string folded(std::string_view text, CodePage page) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(fold_of(page, static_cast<unsigned char>(c)));
  return out;
}

// A name fills its field or ends with a NUL.
bool holds_folded(const char* name, std::size_t size, const std::string& folded_text,
                  CodePage page) {
  const void* end = std::memchr(name, '\0', size);
  const std::size_t length = end != nullptr ? static_cast<const char*>(end) - name : size;
  return length > 0 &&
         folded(std::string_view(name, length), page).find(folded_text) != std::string::npos;
}

Selection origin_of(const FindLine& find) {
  return Selection{find.origin_menu, find.origin_item};
}

// Where `at` stands among the matches, -1 when it is none of them.
int index_of(const std::vector<Selection>& matches, const Selection& at) {
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (matches[i].menu_index == at.menu_index && matches[i].item_index == at.item_index) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Ends the find line; the highlight stays where it is.
Reaction close_find(App& app) {
  app.find = FindLine{};
  app.console.set_cursor_shape(CursorShape::hidden);
  return Reaction{.repaint_status = true};
}

// The count shown at the end of the line.
std::string count_text(const FindLine& find, std::size_t matches) {
  if (find.text.empty()) return std::string();
  if (matches == 0) return kFindNoMatch;
  return std::to_string(find.current + 1) + " of " + std::to_string(matches);
}

// A character typed: the matches of the longer text, the highlight on the
// first. Where the text stops matching, the bell rings once and the
// highlight stays; the character is kept, for Backspace to take back.
void type_character(App& app, Selection& selection, char character) {
  FindLine& find = app.find;
  if (static_cast<int>(find.text.size()) >= kFindLongest) {
    app.console.put_char(kBell);
    return;
  }
  const bool matched_before =
      find.text.empty() || !find_matches(app.store, find.text, app.console.code_page()).empty();
  find.text += character;
  const std::vector<Selection> matches =
      find_matches(app.store, find.text, app.console.code_page());
  find.current = 0;
  if (!matches.empty()) {
    selection = matches.front();
  } else if (matched_before) {
    app.console.put_char(kBell);
  }
}

// Backspace: the matches of the shorter text, the highlight kept where it
// is one of them, else on the first; with no text left, back where it was.
void take_back_character(App& app, Selection& selection) {
  FindLine& find = app.find;
  if (find.text.empty()) return;
  find.text.pop_back();
  find.current = 0;
  if (find.text.empty()) {
    selection = origin_of(find);
    return;
  }
  const std::vector<Selection> matches =
      find_matches(app.store, find.text, app.console.code_page());
  if (matches.empty()) return;
  const int at = index_of(matches, selection);
  find.current = at >= 0 ? at : 0;
  selection = matches[static_cast<std::size_t>(find.current)];
}

// Down and Up: the next or the previous match, round from the last to the
// first and back.
void step(App& app, Selection& selection, int by) {
  FindLine& find = app.find;
  const std::vector<Selection> matches =
      find_matches(app.store, find.text, app.console.code_page());
  if (matches.empty()) return;
  const int count = static_cast<int>(matches.size());
  find.current = ((find.current + by) % count + count) % count;
  selection = matches[static_cast<std::size_t>(find.current)];
}

}  // namespace

std::vector<Selection> find_matches(const MenuStore& store, std::string_view text, CodePage page) {
  std::vector<Selection> matches;
  if (text.empty()) return matches;
  const std::string wanted = folded(text, page);
  for (int m = 0; m < store.menu_count && m < kMaxMenus; ++m) {
    const MenuEntry& menu = store.menus[m];
    if (holds_folded(menu.name, sizeof menu.name, wanted, page)) {
      matches.push_back(Selection{static_cast<std::int8_t>(m), -1});
    }
    for (int k = 0; k < menu.item_count && k < kMaxItems; ++k) {
      const ProgramEntry& entry = store.items[m][k];
      if (holds_folded(entry.name, sizeof entry.name, wanted, page)) {
        matches.push_back(Selection{static_cast<std::int8_t>(m), static_cast<std::int8_t>(k)});
      }
    }
  }
  return matches;
}

Reaction open_find(App& app, Selection& selection) {
  app.find = FindLine{};
  app.find.open = true;
  app.find.origin_menu = selection.menu_index;
  app.find.origin_item = selection.item_index;
  app.console.set_cursor_shape(CursorShape::normal);
  draw_find_line(app);
  return {};
}

Reaction find_key(App& app, Selection& selection, KeyCode key) {
  switch (key) {
    case key::kEnter:
      return close_find(app);
    case key::kEsc:
      selection = origin_of(app.find);
      return close_find(app);
    case key::kDown:
    case key::kF3:
      step(app, selection, 1);
      break;
    case key::kUp:
      step(app, selection, -1);
      break;
    case key::kBackspace:
      take_back_character(app, selection);
      break;
    case key::kF1:
      show_keys_screen(app.console, app.store);
      break;
    default:
      // Characters of the code page, typed in the locale's character set:
      // names may hold accented letters.
      if (key >= 0x20 && key <= 0xFF && key != 0x7F) {
        type_character(app, selection, static_cast<char>(key));
      } else {
        app.console.put_char(kBell);
      }
      break;
  }
  draw_find_line(app);
  return {};
}

Reaction find_mouse(App& app, Selection& selection, const MouseEvent& event) {
  switch (event.kind) {
    case MouseEvent::Kind::wheel_up:
      return find_key(app, selection, key::kUp);
    case MouseEvent::Kind::wheel_down:
      return find_key(app, selection, key::kDown);
    case MouseEvent::Kind::click:
    case MouseEvent::Kind::double_click:
      break;
  }
  // The bars are where draw_lists paints them; the entry column shows the
  // highlighted menu's entries.
  const int slot = event.row - kFirstBarRow;
  if (slot < 0 || slot >= kMaxMenus) return {};
  Selection at{};
  if (event.column >= kMenuBarLeft && event.column <= kMenuBarRight) {
    at = Selection{static_cast<std::int8_t>(slot), -1};
  } else if (event.column >= kEntryBarLeft && event.column <= kEntryBarRight) {
    at = Selection{selection.menu_index, static_cast<std::int8_t>(slot)};
  } else {
    return {};
  }
  if (index_of(find_matches(app.store, app.find.text, app.console.code_page()), at) < 0) return {};
  selection = at;
  return close_find(app);
}

void cancel_find(App& app, Selection& selection) {
  selection = origin_of(app.find);
  close_find(app);
  show_status(app.console, app.store);
}

void draw_find_line(App& app) {
  const FindLine& find = app.find;
  Console& con = app.console;
  const std::string blank(kFindRight - kFindLeft + 1, ' ');
  write_status(con, app.store, kFindLeft, kFindRow, blank.c_str());
  const std::string count =
      count_text(find, find_matches(app.store, find.text, app.console.code_page()).size());
  write_status(con, app.store, kFindRight + 1 - static_cast<int>(count.size()), kFindRow,
               count.c_str());
  const std::string line = kFindPrompt + find.text;
  write_status(con, app.store, kFindLeft, kFindRow, line.c_str());
}

void place_find_cursor(App& app) {
  app.console.move_cursor(
      kFindLeft + static_cast<int>(std::strlen(kFindPrompt) + app.find.text.size()), kFindRow);
}

}  // namespace vx
