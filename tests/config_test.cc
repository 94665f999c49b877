// The colour rules and screen, and the configuration dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "config/colour_config.h"
#include "config/menu_config.h"
#include "program_fixture.h"
#include "shell/main_loop.h"

namespace vx {
namespace {

// Reading works as a prefix scan: leading blanks are skipped, one sign may follow, and digits
// count up to the first other character. So "12ab" gives 12, while "- 5" gives 0 because the blank
// after the sign ends the number before it starts. The result is held within 0 to 32767, so
// "32768" and "99999" both give 32767 and "-5" gives 0.
TEST(SecondsField, ParsesAndClamps) {
  const struct {
    const char* text;
    int seconds;
  } cases[] = {{"30", 30}, {"  45", 45}, {"12ab", 12},     {"abc", 0},       {"", 0},
               {"+7", 7},  {"0", 0},     {"32767", 32767}, {"32768", 32767}, {"99999", 32767},
               {"-5", 0},  {"- 5", 0},   {"+", 0},         {" 007", 7}};
  for (const auto& c : cases) EXPECT_EQ(parse_seconds(c.text), c.seconds) << '"' << c.text << '"';
}

// The field takes no key that would make its number run past 32767: the
// key rings the bell as one past the field's end, typed or pasted, and what
// was there stays. A minus sign is taken, and reads as 0.
TEST(SecondsField, AKeyPastTheLongestDelayRingsAndIsNotTaken) {
  // A key is weighed by the number it would make, not by the room left. "400001" stops at 4000:
  // the next 0 would make 40000 and the 1 after it 40001, so both ring. "-9999" fills the five
  // places without a bell, since a negative number cannot pass 32767.
  const struct {
    std::string typed;
    bool pasted;
    const char* field;
    int bells;
    int seconds;
  } cases[] = {
      {"99999", false, "9999 ", 1, 9999},  {"32768", false, "3276 ", 1, 3276},
      {"32767", false, "32767", 0, 32767}, {"400001", false, "4000 ", 2, 4000},
      {"40000", true, "4000 ", 1, 4000},   {"-9999", false, "-9999", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed + (c.pasted ? " pasted" : " typed"));
    test::Screen s;
    s.app.config_unlocked = true;
    // The dialog has to be walked from its start to reach the delay: three Enters keep the title
    // and the two yes/no answers, and the blank passes the wait before the next page.
    std::vector<KeyCode> keys = {key::kEnter, key::kEnter, key::kEnter, ' '};
    for (int i = 0; i < 8; ++i) keys.push_back(key::kEnter);  // the exit entry form
    keys.push_back(key::kBackspace);                          // the 0 the field starts with
    for (KeyCode k : keys) s.backend.push_key(k);
    if (c.pasted) {
      s.backend.push_paste(c.typed);
    } else {
      for (char k : c.typed) s.backend.push_key(static_cast<KeyCode>(k));
    }
    s.backend.push_key(key::kEnter);
    // The script holds nothing for the field after the delay, so the dialog is left by the
    // exception. The screen then still shows the finished field, and the store already has the
    // number that Enter accepted.
    EXPECT_THROW(
        configure_menu(s.console, s.app.store, s.app.config_unlocked, s.app.data_file.passwords()),
        HeadlessBackend::ScriptEnded);
    EXPECT_EQ(s.row(22).substr(71, 5), c.field);
    EXPECT_EQ(s.backend.bells(), c.bells);
    EXPECT_EQ(s.app.store.saver_seconds, c.seconds);
  }
}

// In the colour word, bits 12-14 are the background and bits 8-11 the foreground. Each part wraps
// inside its own bits: F1 takes 0xF700 to 0x8700 with bit 15 kept, and F2 takes 0xBF00 to 0xB000
// with no carry into the background.
TEST(ColourRules, ColourDisplaySteps) {
  const struct {
    KeyCode key;
    CellWord before, after;
  } cases[] = {
      {key::kF1, 0x0700, 0x1700}, {key::kF1, 0x7700, 0x0700}, {key::kF1, 0x8F00, 0x9F00},
      {key::kF1, 0xF700, 0x8700}, {key::kF2, 0x0700, 0x0800}, {key::kF2, 0x0F00, 0x0000},
      {key::kF2, 0xBF00, 0xB000}, {key::kF2, 0x8E00, 0x8F00},
  };
  for (const auto& c : cases) {
    MenuStore s = default_store(kColourDefaults);
    s.text_colour = c.before;
    ASSERT_TRUE(apply_colour_key(s, false, c.key));
    EXPECT_EQ(s.text_colour, c.after) << std::hex << c.before << " key " << c.key;
  }
  MenuStore s = default_store(kColourDefaults);
  // Sixteen foreground steps and eight background steps are one full round of each, so the menu
  // and entry colour is back at its default.
  for (int i = 0; i < 16; ++i) apply_colour_key(s, false, key::kF6);
  for (int i = 0; i < 8; ++i) apply_colour_key(s, false, key::kF5);
  EXPECT_EQ(s.item_colour, 0x0F00);
  apply_colour_key(s, false, key::kF3);
  apply_colour_key(s, false, key::kF8);
  EXPECT_EQ(s.frame_colour, 0x1600);
  EXPECT_EQ(s.highlight_colour, 0x6F00);
}

// On a monochrome screen the background has two states rather than eight: the toggle flips its
// three bits together and leaves bit 15 and the foreground alone, as 0x8200 to 0xF200 shows.
TEST(ColourRules, MonochromeToggleAndCycle) {
  EXPECT_EQ(background_toggle(0x0700), 0x7700);
  EXPECT_EQ(background_toggle(0x8200), 0xF200);
  // From the normal foreground the cycle runs 7 8 9 15 0 1 7.
  CellWord w = 0x0700;
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    // mono_step returns the bits to flip, not the new colour, so its result must be XORed into the
    // word. From 7 to 8 that mask covers all four foreground bits.
    w = static_cast<CellWord>(w ^ mono_step(w));
    seen.push_back((w >> 8) & 0x0F);
  }
  EXPECT_EQ(seen, (std::vector<int>{8, 9, 15, 0, 1, 7}));
  // Foregrounds 2-6 from a colour data file rejoin the cycle at 7; other bits stay.
  for (CellWord start : {0x0200, 0x0B00, 0x1600, 0x8C00}) {
    CellWord after = static_cast<CellWord>(start ^ mono_step(start));
    EXPECT_EQ(after, (start & 0xF000) | 0x0700) << std::hex << start;
  }
  MenuStore s = default_store(kMonoDefaults);
  // With the monochrome flag set, F7 flips the highlight's background from 7 to 0, and F4 takes
  // the frame's foreground over the cycle's step from 15 to 0.
  apply_colour_key(s, true, key::kF7);
  apply_colour_key(s, true, key::kF4);
  EXPECT_EQ(s.highlight_colour, 0x0000);
  EXPECT_EQ(s.frame_colour, 0x0000);
}

TEST(ColourRules, DefaultsAndOtherKeys) {
  for (bool mono : {false, true}) {
    // The store starts from the colour defaults in both rounds, so what F9 restores can depend
    // only on the flag passed in. The 0xFF00 below differs from the defaults, so a word that F9
    // missed would show.
    MenuStore s = default_store(kColourDefaults);
    s.text_colour = s.frame_colour = s.item_colour = s.highlight_colour = 0xFF00;
    EXPECT_TRUE(apply_colour_key(s, mono, key::kF9));
    const Colours& want = mono ? kMonoDefaults : kColourDefaults;
    EXPECT_EQ(s.text_colour, want.text);
    EXPECT_EQ(s.frame_colour, want.frame);
    EXPECT_EQ(s.item_colour, want.item);
    EXPECT_EQ(s.highlight_colour, want.highlight);
    for (KeyCode k : {KeyCode{'a'}, key::kEnter, key::kUp, KeyCode{0x4400}, KeyCode{0x3B01}}) {
      // False means the key is not a colour key; the colour screen rings the bell for such keys.
      EXPECT_FALSE(apply_colour_key(s, mono, k));
    }
  }
}

TEST(ColourScreen, RedrawsAfterEveryKeyAndBeepsForOthers) {
  test::Screen s;
  test::add_menu(s.app.store, "Menu", {"Entry"});
  s.backend.push_key(key::kF2);
  s.backend.push_key('x');
  s.backend.push_key(key::kEsc);
  configure_colours(s.console, s.app.store, s.app.mono);
  EXPECT_EQ(s.app.store.text_colour, 0x0800);
  EXPECT_EQ(s.backend.bells(), 1);
  // One frame goes out before each of the three keys is read: the first drawing, one after F2 and
  // one after the refused x. Esc leaves without another.
  EXPECT_EQ(s.backend.presents(), 3);
  EXPECT_EQ(s.row(22).substr(7, 62),
            "Use F1-F8 to configure colors, F9 for defaults, ESC when done.");
  EXPECT_EQ(s.console.cell(2, 43), 0x6E00);  // menu 0 and entry 0 highlighted
  EXPECT_EQ(s.console.cell(1, 20), 0x0800);  // background repainted
}

class MenuDialog : public test::ProgramTest {};

// The keys go through the main loop and the result is read back from the saved file, so this
// covers the dialog, the password question before it and the save after it. The order of keys must
// match the order of the fields: one key too many or too few shifts the rest into the wrong field.
TEST_F(MenuDialog, WalksEveryFieldAndClosesConfiguration) {
  save_config_password("old");
  keys({'m'});
  text("old");
  keys({key::kEnter});
  text("!");  // the title is edited where it lies
  keys({key::kEnter});
  text("y");
  keys({key::kEnter});
  text("Y");
  // Down leaves the last question as Enter would, and the k serves as the key that turns the page.
  keys({key::kDown, 'k'});
  keys({key::kUp, key::kEnter});  // exit form: Up on the name reaches Arguments
  keys({key::kBackspace});
  text("  45");
  keys({key::kEnter, ' ', key::kUp, key::kEnter});
  text("pp");
  keys({key::kEnter});
  // The field starts with the old password as text, so it takes three Backspaces to clear "old"
  // before the new one is typed.
  keys({key::kBackspace, key::kBackspace, key::kBackspace});
  text("cc");
  keys({key::kEnter, 'N'});  // the page comes back with the passwords as typed
  // After N the program password field still holds "pp"; one Backspace and a q make it "pq", while
  // the configuration password is passed with Enter and stays "cc".
  keys({key::kBackspace});
  text("q");
  keys({key::kEnter, key::kEnter, 'y'});
  keys({'c'});  // configuration is closed again: asks for the new password
  text("cc");
  // Enter gives the password, the first Esc leaves the colour screen and the second ends the menu.
  keys({key::kEnter, key::kEsc, key::kEsc});
  run();
  ASSERT_TRUE(ended);
  MenuStore s = saved_store();
  EXPECT_STREQ(s.title, "M A I N   M E N U!");
  EXPECT_STREQ(s.military_time, "y");
  EXPECT_STREQ(s.reset_highlight, "Y");
  EXPECT_EQ(s.saver_seconds, 45);
  EXPECT_STREQ(s.program_password, "pq");
  EXPECT_STREQ(s.config_password, "cc");
  EXPECT_STREQ(s.exit_entry.name, "Exit to Dos");
}

// Three Enters answer the three questions, and the script runs out at the wait for the page key,
// which leaves the whole first page on the screen to compare.
TEST(MenuDialogScreens, FirstPagePrompts) {
  test::Screen s;
  s.app.config_unlocked = true;
  for (KeyCode k : {key::kEnter, key::kEnter, key::kEnter}) s.backend.push_key(k);
  EXPECT_THROW(
      configure_menu(s.console, s.app.store, s.app.config_unlocked, s.app.data_file.passwords()),
      HeadlessBackend::ScriptEnded);
  EXPECT_EQ(s.row(21).substr(9, 29), "Main Title: M A I N   M E N U");
  EXPECT_EQ(s.row(22).substr(9, 28), "Use 24-hour military time?  ");
  EXPECT_EQ(s.row(23).substr(9, 40), "Reset highlight on return to VELMARIX?  ");
  EXPECT_EQ(s.row(24).substr(9, 49), "Enter location of Exit to Dos on next page. . . .");
}

TEST(MenuDialogScreens, SecondPageAndPasswordsAsStars) {
  test::Screen s;
  s.app.config_unlocked = true;
  set_text(s.app.store.program_password, "secret");
  s.app.store.saver_seconds = 300;
  std::vector<KeyCode> keys = {key::kEnter, key::kEnter, key::kEnter, ' '};
  for (int i = 0; i < 8; ++i) keys.push_back(key::kEnter);  // the exit entry form
  // The field opens with the stored 300 and typing goes on at its end, so this key makes 3000.
  keys.push_back('0');
  keys.push_back(key::kEnter);
  keys.push_back(' ');
  for (int i = 0; i < 8; ++i) keys.push_back(key::kEnter);  // the saver entry form
  keys.push_back('!');
  for (KeyCode k : keys) s.backend.push_key(k);
  EXPECT_THROW(
      configure_menu(s.console, s.app.store, s.app.config_unlocked, s.app.data_file.passwords()),
      HeadlessBackend::ScriptEnded);
  EXPECT_EQ(s.app.store.saver_seconds, 3000);
  EXPECT_EQ(s.row(21).substr(9, 46), "Enter password for protected programs: *******");
  // No Enter followed the exclamation mark, yet the store has it: this field is edited in the
  // store itself, key by key, so leaving by the exception does not undo it.
  EXPECT_STREQ(s.app.store.program_password, "secret!");
  EXPECT_EQ(s.row(21).find("secret"), std::string::npos);
}

// A typed password that cannot be hashed is never dropped unseen: the dialog
// says so in the status area, waits for a key, and keeps the old hash; a
// field left empty keeps its hash as ever.
TEST(MenuDialogScreens, APasswordThatCannotBeHashedKeepsTheOldOne) {
  const struct {
    const char* program;
    const char* config;
    const char* message;
  } cases[] = {
      {"new", "", "The password could not be hashed; the old one is kept."},
      {"new", "other", "The passwords could not be hashed; the old ones are kept."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    test::Screen s;
    s.app.config_unlocked = true;
    // The dialog gets this record in place of the data file's own, so the hashes can be compared
    // afterwards. They are plain markers that only have to come back unchanged.
    Passwords passwords;
    passwords.state = HashState::hashed;
    passwords.hashes = {"$y$j9T$old$program", "$y$j9T$old$config"};
    std::vector<KeyCode> keys = {key::kEnter, key::kEnter, key::kEnter, ' '};
    for (int i = 0; i < 8; ++i) keys.push_back(key::kEnter);  // the exit entry form
    keys.insert(keys.end(), {key::kEnter, ' '});
    for (int i = 0; i < 8; ++i) keys.push_back(key::kEnter);  // the saver entry form
    for (KeyCode k : keys) s.backend.push_key(k);
    s.backend.push_text(c.program);
    s.backend.push_key(key::kEnter);
    s.backend.push_text(c.config);
    s.backend.push_key(key::kEnter);
    s.backend.push_key('y');
    s.backend.push_key(' ');  // read by the message alone
    // The last argument replaces the hashing function with one that yields no hash for any
    // password. The script answers every question this time, so the call returns instead of
    // throwing.
    configure_menu(s.console, s.app.store, s.app.config_unlocked, passwords,
                   [](const char*) { return std::string(); });
    // The blank after the y has been read too, which shows that the message waited for a key.
    EXPECT_TRUE(s.backend.script_done());
    const std::string row = s.row(21);
    const std::size_t at = row.find(c.message);
    ASSERT_NE(at, std::string::npos) << row;
    // The first message has 54 characters: (81 - 54) / 2 is 13 in whole numbers, less 1 gives
    // column 12. The second has 57 and starts at column 11.
    EXPECT_EQ(at, (81 - std::strlen(c.message)) / 2 - 1);  // centred, as other messages
    EXPECT_EQ(passwords.hashes.program, "$y$j9T$old$program");
    EXPECT_EQ(passwords.hashes.config, "$y$j9T$old$config");
    // Configuration is locked again even though neither password was replaced.
    EXPECT_FALSE(s.app.config_unlocked);
  }
}

}  // namespace
}  // namespace vx
