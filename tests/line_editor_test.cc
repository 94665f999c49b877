// The line editor's keys.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/menu_config.h"
#include "forms/entry_forms.h"
#include "menu_fixture.h"
#include "types/keys.h"

namespace vx {
namespace {

struct Case {
  const char* start;
  int size;
  std::vector<KeyCode> keys;
  const char* result;
  KeyCode ended_by;
  int bells;
};

TEST(LineEditor, KeyTable) {
  const Case cases[] = {
      {"", 2, {'y', 'n', key::kEnter}, "y", key::kEnter, 1},
      {"y", 2, {key::kBackspace, 'n', key::kDown}, "n", key::kDown, 0},
      {"abc", 4, {'d', key::kEnter}, "abc", key::kEnter, 1},
      {"", 8, {key::kBackspace, key::kUp}, "", key::kUp, 0},
      {"ab",
       8,
       {key::kEsc, key::kTab, key::kHome, key::kF1, 0x80, 0x7F, 'c', key::kLeft},
       "abc",
       key::kLeft,
       6},
      {"", 8, {key::kRight}, "", key::kRight, 0},
      // Keys of the extended set only.
      {"ab", 8, {key::kCtrlU, key::kCtrlL, 'c', key::kEnter}, "abc", key::kEnter, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    test::Screen s;
    char buffer[64] = {};
    set_text(buffer, c.start);
    for (KeyCode k : c.keys) s.backend.push_key(k);
    s.console.move_cursor(5, 21);
    EXPECT_EQ(edit_line(s.console, attribute_of(s.app.store.text_colour), buffer, c.size),
              c.ended_by);
    EXPECT_STREQ(buffer, c.result);
    EXPECT_EQ(s.backend.bells(), c.bells);
    EXPECT_EQ(s.row(21).substr(4, std::strlen(c.result) + 1), std::string(c.result) + " ");
    EXPECT_FALSE(s.console.cursor_visible());
  }
}

// With the extended keys Esc ends the edit, the buffer holding what was
// typed for the caller to put back; Ctrl-U empties the field on the screen
// too; Ctrl-L has every cell sent again. None rings the bell.
TEST(LineEditor, ExtendedKeys) {
  const Case cases[] = {
      {"abc", 8, {'d', key::kEsc}, "abcd", key::kEsc, 0},
      {"abc", 8, {key::kCtrlU, 'x', key::kEnter}, "x", key::kEnter, 0},
      {"abc", 8, {key::kCtrlU, key::kCtrlU, key::kBackspace, key::kUp}, "", key::kUp, 0},
      {"ab", 8, {key::kCtrlL, 'c', key::kEnter}, "abc", key::kEnter, 0},
      {"abcdefg", 8, {'h', key::kCtrlU, 'y', key::kDown}, "y", key::kDown, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::key_names(c.keys));
    for (const bool secret : {false, true}) {
      test::Screen s;
      char buffer[64] = {};
      set_text(buffer, c.start);
      for (KeyCode k : c.keys) s.backend.push_key(k);
      s.console.move_cursor(5, 21);
      const auto edit = secret ? edit_secret : edit_line;
      EXPECT_EQ(edit(s.console, attribute_of(s.app.store.text_colour), buffer, c.size,
                     FieldKeys::extended),
                c.ended_by);
      EXPECT_STREQ(buffer, c.result);
      EXPECT_EQ(s.backend.bells(), c.bells);
      const std::string shown = secret ? std::string(std::strlen(c.result), '*') : c.result;
      EXPECT_EQ(s.row(21).substr(4, 8), shown + std::string(8 - shown.size(), ' '));
      EXPECT_EQ(s.console.cursor_x(), 5 + static_cast<int>(shown.size()));
      EXPECT_FALSE(s.console.cursor_visible());
    }
  }
  // The frame after Ctrl-L sends every cell, as the first one did.
  test::Screen s;
  char buffer[8] = {};
  s.backend.push_key(key::kCtrlL);
  s.backend.push_key(key::kEnter);
  edit_line(s.console, 0x07, buffer, 8, FieldKeys::extended);
  EXPECT_EQ(s.backend.full_frames(), 2);
}

// Pasted text goes in as if typed, but for what the field does not take;
// the bell rings once for what did not fit, and the paste never ends the field.
TEST(LineEditor, PasteTypesWhatTheFieldTakes) {
  test::Screen s;
  char buffer[8] = {'a', 0, 0, 0, 0, 0, 0, 0};
  s.backend.push_paste("b\r\nc\x82\td");
  s.backend.push_paste("efghij");
  s.backend.push_key(key::kEnter);
  s.console.move_cursor(1, 21);
  EXPECT_EQ(edit_line(s.console, attribute_of(s.app.store.text_colour), buffer, 8), key::kEnter);
  EXPECT_STREQ(buffer, "abcdefg");
  EXPECT_EQ(s.backend.bells(), 1);
  EXPECT_EQ(s.row(21).substr(0, 8), "abcdefg ");
}

// A name takes the letters of the console's code page, typed or pasted,
// and nothing else beyond ASCII (a key refused rings the bell, a pasted
// character is left out); code page 437 gives it none. Every other field
// takes ASCII alone.
TEST(LineEditor, NamesTakeTheLettersOfTheCodePage) {
  // 0x80: A of the Cyrillic alphabet in 866, C-cedilla in 437 and 852;
  // 0x9F: ya in 866, c-caron in 852; 0xB0: a shade in all of them.
  const struct {
    CodePage page;
    bool name;
    const char* result;
    int bells;
  } cases[] = {
      {CodePage::cp866, true, "\x80\x9fx\x80\x9fy", 1},
      {CodePage::cp852, true, "\x80\x9fx\x80\x9fy", 1},
      {CodePage::cp437, true, "xy", 3},
      {CodePage::cp866, false, "xy", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << number_of(c.page) << (c.name ? " name" : " line"));
    test::Screen s;
    s.console.set_code_page(c.page);
    char buffer[16] = {};
    for (KeyCode k : std::vector<KeyCode>{0x80, 0x9F, 0xB0, 'x'}) s.backend.push_key(k);
    s.backend.push_paste("\x80\x9f\xb0y");
    s.backend.push_key(key::kEnter);
    s.console.move_cursor(1, 21);
    (c.name ? edit_name : edit_line)(s.console, 0x07, buffer, sizeof buffer, FieldKeys::classic);
    EXPECT_STREQ(buffer, c.result);
    EXPECT_EQ(s.backend.bells(), c.bells);
    EXPECT_EQ(s.row(21).substr(0, std::strlen(c.result)), c.result);
  }
}

// In the forms, the names and the title take the letters; the drive, the
// directory, the command and the flags, which reach the shell as bytes,
// stay ASCII.
TEST(LineEditor, TheFormsNamesTakeLettersTheRestASCII) {
  test::Screen s;
  s.console.set_code_page(CodePage::cp866);
  MenuEntry menu{};
  s.backend.push_text("\x88\xa3\xe0\xeb\r");  // Игры
  edit_menu_name(s.console, s.app.store, menu);
  EXPECT_STREQ(menu.name, "\x88\xa3\xe0\xeb");

  ProgramEntry entry{};
  // Вим, then a drive, a directory, a command and four flags, each with
  // Cyrillic in it that only the name keeps.
  s.backend.push_text(
      "\x82\xa8\xac\r"
      "\x84"
      "c\r"
      "\x84"
      "dir\r"
      "vim \x84\r"
      "\xad"
      "n\r\xad"
      "y\r\xad"
      "n\r\xad"
      "n\r");
  const int bells = s.backend.bells();
  edit_program_entry(s.console, s.app.store, entry);
  EXPECT_STREQ(entry.name, "\x82\xa8\xac");
  EXPECT_STREQ(entry.drive, "c");
  EXPECT_STREQ(entry.directory, "dir");
  EXPECT_STREQ(entry.execute, "vim ");
  EXPECT_STREQ(entry.protected_, "n");
  EXPECT_STREQ(entry.arguments, "n");
  EXPECT_EQ(s.backend.bells() - bells, 7);

  // The title, in the configuration dialog, takes them too (and Esc then
  // leaves it as it was).
  MenuStore store = default_store(kColourDefaults);
  set_text(store.title, "");
  s.backend.push_text("\x8c\xb0\xa5\xad\xee");  // Меню, and a shade
  s.backend.push_key(key::kEsc);
  bool unlocked = true;
  Passwords passwords;
  const int before_title = s.backend.bells();
  EXPECT_FALSE(
      configure_menu(s.console, store, unlocked, passwords, hash_password, FieldKeys::extended));
  EXPECT_EQ(s.backend.bells() - before_title, 1);
  EXPECT_EQ(s.row(21).substr(9, 16), "Main Title: \x8c\xa5\xad\xee");
  EXPECT_STREQ(store.title, "");
}

TEST(LineEditor, BackspaceClearsBytesAndTheScreen) {
  test::Screen s;
  char buffer[8] = {'a', 'b', 'c', 0, 0, 0, 0, 0};
  s.backend.push_key(key::kBackspace);
  s.backend.push_key(key::kBackspace);
  s.backend.push_key(key::kEnter);
  s.console.move_cursor(1, 21);
  edit_line(s.console, attribute_of(s.app.store.text_colour), buffer, 8);
  EXPECT_EQ(std::string(buffer, 8), std::string("a\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(s.row(21).substr(0, 3), "a  ");
  EXPECT_EQ(s.console.cursor_x(), 2);
}

TEST(LineEditor, SecretShowsStarsButStoresTheText) {
  test::Screen s;
  char buffer[16] = "ab";
  s.backend.push_text("cd");
  s.backend.push_key(key::kEnter);
  s.console.move_cursor(1, 21);
  edit_secret(s.console, attribute_of(s.app.store.text_colour), buffer, 16);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(s.row(21).substr(0, 5), "**** ");
}

}  // namespace
}  // namespace vx
