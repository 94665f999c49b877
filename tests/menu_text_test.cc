// The text form of the data file: every store the menu can write comes back
// byte for byte, code page 437 bytes travel as their glyphs, passwords stay
// out unless asked for, every bad line is named, and a data file is replaced
// only by a text without errors.
#include "store/menu_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "menu_fixture.h"
#include "store/codec.h"
#include "store/data_file.h"
#include "store/menu_text_file.h"
#include "wrapper/sample_menus.h"

namespace vx {
namespace {

using test::same_store;

MenuStore built_in() {
  return default_store(kColourDefaults);
}

// The errors as "line N: MESSAGE" (or the message alone, for the text as a
// whole), which reads well in a table and in a failure.
std::vector<std::string> said(const std::vector<TextError>& errors) {
  std::vector<std::string> out;
  for (const TextError& error : errors) {
    out.push_back(error.line > 0 ? "line " + std::to_string(error.line) + ": " + error.message
                                 : error.message);
  }
  return out;
}
std::string first(const std::vector<TextError>& errors) {
  return errors.empty() ? std::string() : said(errors)[0];
}

MenuStore blank_store() {
  MenuStore store;
  std::memset(&store, 0, sizeof store);
  return store;
}

// Reads back what was written, with a base that has no passwords.
MenuStore round_trip(const MenuStore& store) {
  MenuStore back = blank_store();
  const ImportResult result = import_text(export_text(store, true), built_in(), back);
  EXPECT_TRUE(result.ok()) << first(result.errors);
  return back;
}

// A text field of random bytes 1-255, zero behind its end.
template <std::size_t N>
void random_text(std::mt19937& rng, char (&field)[N]) {
  std::memset(field, 0, N);
  const std::size_t length = std::uniform_int_distribution<std::size_t>(0, N - 1)(rng);
  for (std::size_t i = 0; i < length; ++i) {
    field[i] = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
  }
}

void random_entry(std::mt19937& rng, ProgramEntry& entry) {
  random_text(rng, entry.name);
  random_text(rng, entry.drive);
  random_text(rng, entry.directory);
  random_text(rng, entry.execute);
  random_text(rng, entry.protected_);
  random_text(rng, entry.return_to_menu);
  random_text(rng, entry.pause);
  random_text(rng, entry.arguments);
}

// A store as the menu could write it: counts within the slots, unused slots
// zero, every text zero behind its NUL.
MenuStore random_store(std::mt19937& rng) {
  MenuStore store = blank_store();
  auto word = [&rng] { return std::uniform_int_distribution<int>(0, 0xFFFF)(rng); };
  random_text(rng, store.title);
  store.text_colour = static_cast<CellWord>(word());
  store.frame_colour = static_cast<CellWord>(word());
  store.item_colour = static_cast<CellWord>(word());
  store.highlight_colour = static_cast<CellWord>(word());
  random_text(rng, store.program_password);
  random_text(rng, store.config_password);
  random_entry(rng, store.exit_entry);
  random_entry(rng, store.saver_entry);
  store.saver_seconds = static_cast<std::int16_t>(word() & 0x7FFF);
  random_text(rng, store.military_time);
  random_text(rng, store.reset_highlight);
  store.menu_count = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 16)(rng));
  for (int m = 0; m < store.menu_count; ++m) {
    MenuEntry& menu = store.menus[m];
    random_text(rng, menu.name);
    // Mostly 0, as the menu writes it, sometimes whatever a file held.
    menu.spare = rng() % 4 == 0 ? static_cast<std::uint8_t>(word()) : 0;
    menu.item_count = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 16)(rng));
    for (int i = 0; i < menu.item_count; ++i) random_entry(rng, store.items[m][i]);
  }
  return store;
}

TEST(MenuTextRoundTrip, RandomStoresComeBackByteForByte) {
  std::mt19937 rng(20240611);
  for (int n = 0; n < 300; ++n) {
    const MenuStore store = random_store(rng);
    const MenuStore back = round_trip(store);
    ASSERT_EQ(encode_store(back), encode_store(store)) << "store " << n;
    ASSERT_TRUE(same_store(back, store)) << "store " << n;
  }
}

// Every slot full, every byte 1-255 in some name, flags as odd as a file may
// hold them, colour words with a character byte, the longest delay.
MenuStore rich_store() {
  MenuStore store = default_store(kColourDefaults);
  set_colours(store, Colours{0x1F41, 0x2E01, 0xFFFF, 0x00DB});
  store.saver_seconds = 32767;
  set_text(store.title, "\xC9\xCD\xCD \x01\x02 \"quoted\" back\\slash #not a comment");
  set_text(store.program_password, "pr\x80g\xFF");
  set_text(store.config_password, "c\\f\"g");
  set_text(store.military_time, "Y");
  set_text(store.reset_highlight, "x");
  const char* flags[] = {"Y", "n", "x", "", "y", "N", "\x0A", "\xFF"};
  int next_byte = 1;
  store.menu_count = 16;
  for (int m = 0; m < 16; ++m) {
    MenuEntry& menu = store.menus[m];
    menu.item_count = 16;
    menu.spare = static_cast<std::uint8_t>(m * 17);
    for (int c = 0; c < 29; ++c) {
      menu.name[c] = static_cast<char>(next_byte);
      next_byte = next_byte % 255 + 1;
    }
    for (int i = 0; i < 16; ++i) {
      ProgramEntry& e = store.items[m][i];
      char name[30];
      std::snprintf(name, sizeof name, "Entry %c%c", 'A' + m, 'a' + i);
      set_text(e.name, name);
      e.drive[0] = static_cast<char>(0x80 + m * 8 + i % 8);
      set_text(e.directory, "home\\ann\\\x81\xE1\xEA");
      set_text(e.execute, "printf '%s\\n' \"$HOME\" | less");
      set_text(e.protected_, flags[(m + i) % 8]);
      set_text(e.return_to_menu, flags[(m + i + 1) % 8]);
      set_text(e.pause, flags[(m + i + 2) % 8]);
      set_text(e.arguments, flags[(m + i + 3) % 8]);
    }
  }
  return store;
}

TEST(MenuTextRoundTrip, FullStoreWithEveryCodePageByteComesBack) {
  const MenuStore store = rich_store();
  const MenuStore back = round_trip(store);
  EXPECT_EQ(encode_store(back), encode_store(store));
  EXPECT_TRUE(same_store(back, store));
}

TEST(MenuTextRoundTrip, SampleAndBuiltInStoresComeBack) {
  const MenuStore sample = sample_store([](const std::string& name) { return name != "nano"; });
  EXPECT_TRUE(same_store(round_trip(sample), sample));
  MenuStore mono = default_store(kMonoDefaults);
  EXPECT_TRUE(same_store(round_trip(mono), mono));
}

// The text stays one field per line, in glyphs a terminal and an editor
// show: no byte of a field comes out as a control character.
TEST(MenuTextExport, FieldBytesBecomeTheirGlyphs) {
  const std::string text = export_text(rich_store(), true);
  for (char c : text) {
    ASSERT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20)
        << "control byte " << static_cast<int>(c);
  }
  EXPECT_NE(text.find("title = \"╔══ ☺☻ \\\"quoted\\\" back\\\\slash #not a comment\"\n"),
            std::string::npos);
  EXPECT_NE(text.find("program_password = \"prÇg\u00A0\"\n"), std::string::npos);
  EXPECT_NE(text.find("text_colour = 0x1F41\n"), std::string::npos);
  EXPECT_NE(text.find("highlight_colour = 0x00DB\n"), std::string::npos);
  EXPECT_NE(text.find("saver_seconds = 32767\n"), std::string::npos);
  EXPECT_NE(text.find("pause = \"◙\"\n"), std::string::npos);
  EXPECT_NE(text.find("directory = \"home\\\\ann\\\\üßΩ\"\n"), std::string::npos);
}

// The whole form of a small store, as people will keep it in their files:
// a change here breaks texts already written.
TEST(MenuTextExport, SmallStoreAsText) {
  MenuStore store = default_store(kColourDefaults);
  store.saver_seconds = 300;
  set_text(store.military_time, "y");
  test::add_menu(store, "Editors", {"Vim"});
  store.menus[0].spare = 7;
  test::add_menu(store, "Empty");
  set_text(store.program_password, "secret");
  EXPECT_EQ(export_text(store, false),
            "# velmarix menu text: see velmarix.dat(5). vxsetup --import reads it back.\n"
            "title = \"M A I N   M E N U\"\n"
            "text_colour = 0x0700\n"
            "frame_colour = 0x0600\n"
            "item_colour = 0x0F00\n"
            "highlight_colour = 0x6E00\n"
            "# The passwords are left out: an import keeps those of the file it replaces.\n"
            "saver_seconds = 300\n"
            "military_time = \"y\"\n"
            "reset_highlight = \"\"\n"
            "\n"
            "[exit]\n"
            "name = \"Exit to Dos\"\n"
            "drive = \"c\"\n"
            "directory = \"\"\n"
            "command = \"cls\"\n"
            "protected = \"n\"\n"
            "return_to_menu = \"n\"\n"
            "pause = \"n\"\n"
            "arguments = \"\"\n"
            "\n"
            "[saver]\n"
            "name = \"Screen Saver\"\n"
            "drive = \"c\"\n"
            "directory = \"\"\n"
            "command = \"cls\"\n"
            "protected = \"n\"\n"
            "return_to_menu = \"y\"\n"
            "pause = \"y\"\n"
            "arguments = \"\"\n"
            "\n"
            "[menu]\n"
            "name = \"Editors\"\n"
            "spare = 7\n"
            "\n"
            "[entry]\n"
            "name = \"Vim\"\n"
            "drive = \"c\"\n"
            "directory = \"\"\n"
            "command = \"true\"\n"
            "protected = \"\"\n"
            "return_to_menu = \"\"\n"
            "pause = \"\"\n"
            "arguments = \"\"\n"
            "\n"
            "[menu]\n"
            "name = \"Empty\"\n");
  const std::string with = export_text(store, true);
  EXPECT_NE(with.find("\nprogram_password = \"secret\"\nconfig_password = \"\"\n"),
            std::string::npos);
  EXPECT_EQ(with.find("left out"), std::string::npos);
}

// A menu's or an entry's help line follows its other keys, only when it
// has one, and reads back beside the same record; a line of the longest
// length and of any code page 437 byte comes back whole.
TEST(MenuTextHelp, WrittenAfterTheFieldsAndReadBack) {
  MenuStore store = default_store(kColourDefaults);
  test::add_menu(store, "Editors", {"Vim", "Nano"});
  store.menus[0].spare = 7;
  test::add_menu(store, "Empty");
  HelpLines help;
  help.menus[0] = "Edit \"text\" \\ \x01\xDB";
  help.entries[0][1] = std::string(76, 'n');
  const std::string text = export_text(store, false, nullptr, &help);
  EXPECT_NE(text.find("name = \"Editors\"\nspare = 7\nhelp = \"Edit \\\"text\\\" \\\\ ☺█\"\n\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("arguments = \"\"\nhelp = \"" + std::string(76, 'n') + "\"\n"),
            std::string::npos);
  EXPECT_EQ(text.find("help", text.find("name = \"Vim\"")), text.find("help = \"nnn"));
  const HelpLines none;
  EXPECT_EQ(export_text(store, false), export_text(store, false, nullptr, &none));
  MenuStore back = blank_store();
  HelpLines help_back;
  help_back.menus[5] = "stale";
  ASSERT_TRUE(import_text(text, built_in(), back, nullptr, {}, &help_back).ok());
  EXPECT_TRUE(same_store(back, store));
  EXPECT_EQ(help_back, help);
}

// A file may hold anything behind a field's NUL; the text leaves it out and
// reading it back gives zeros there.
TEST(MenuTextRoundTrip, BytesBehindTheTerminatorBecomeZero) {
  MenuStore store = rich_store();
  store.menu_count = 2;
  for (int m = 0; m < kMaxMenus; ++m) {
    if (m >= 2) {
      std::memset(&store.menus[m], 0, sizeof store.menus[m]);
      std::memset(store.items[m], 0, sizeof store.items[m]);
    }
  }
  set_text(store.title, "Short");
  set_text(store.items[1][3].execute, "ls");
  const MenuStore zeroed = store;
  Bytes stream = encode_store(store);
  // Garbage behind the NULs of the title, of an entry's command and of a flag.
  std::memcpy(&stream[6], "TAIL", 4);
  const std::size_t entry = kFixedStreamSize + 2 * sizeof(MenuEntry) + 19 * sizeof(ProgramEntry);
  std::memcpy(&stream[entry + 64 + 3], "\xDB\xDB\xDB", 3);
  stream[entry + 98 + 1] = 'Q';  // return_to_menu's byte behind its character
  MenuStore read = default_store(kColourDefaults);
  decode_store(read, stream);
  ASSERT_NE(encode_store(read), encode_store(zeroed));

  const std::string text = export_text(read, true);
  EXPECT_EQ(text.find("TAIL"), std::string::npos);
  EXPECT_EQ(text.find("█"), std::string::npos);
  MenuStore back = blank_store();
  ASSERT_TRUE(import_text(text, built_in(), back).ok());
  EXPECT_EQ(encode_store(back), encode_store(zeroed));
}

TEST(MenuTextPasswords, TextWithoutPasswordsKeepsThoseOfTheBase) {
  MenuStore store = rich_store();
  MenuStore base = default_store(kColourDefaults);
  set_text(base.program_password, "old prog");
  set_text(base.config_password, "old conf");

  MenuStore back = blank_store();
  ASSERT_TRUE(import_text(export_text(store, false), base, back).ok());
  EXPECT_STREQ(back.program_password, "old prog");
  EXPECT_STREQ(back.config_password, "old conf");
  // Everything else is the text's.
  set_text(store.program_password, "old prog");
  set_text(store.config_password, "old conf");
  EXPECT_TRUE(same_store(back, store));

  // Passwords in the text win, an empty one included.
  MenuStore cleared = default_store(kColourDefaults);
  ASSERT_TRUE(import_text(export_text(default_store(kColourDefaults), true), base, cleared).ok());
  EXPECT_STREQ(cleared.program_password, "");
  EXPECT_STREQ(cleared.config_password, "");
}

TEST(MenuTextImport, WhatAPersonMayWriteIsRead) {
  const std::string text =
      "\xEF\xBB\xBF# written by hand\r\n"
      "  title   =   \"A \\\"B\\\" C\\\\ # kept\"   # a comment\r\n"
      "\ttext_colour = 0x1e00\n"
      "frame_colour = 3584\n"
      "saver_seconds=0x20\n"
      "\n"
      "[saver]  # the screen saver\n"
      "command = \"cmatrix\"\n"
      "[menu]\n"
      "name = \"╔Ω▒\u00A0\"\n"
      "[entry]\n"
      "name = \"first\"\n"
      "[entry]\n"
      "[menu]\n"
      "[entry]\n"
      "pause = \"☺\"";
  MenuStore base = default_store(kColourDefaults);
  set_text(base.config_password, "kept");
  MenuStore out = blank_store();
  const ImportResult result = import_text(text, base, out);
  ASSERT_TRUE(result.ok()) << first(result.errors);

  MenuStore expected = default_store(kColourDefaults);
  set_text(expected.config_password, "kept");
  set_text(expected.title, "A \"B\" C\\ # kept");
  expected.text_colour = 0x1E00;
  expected.frame_colour = 0x0E00;
  expected.saver_seconds = 32;
  set_text(expected.saver_entry.execute, "cmatrix");
  expected.menu_count = 2;
  set_text(expected.menus[0].name, "\xC9\xEA\xB1\xFF");
  expected.menus[0].item_count = 2;
  set_text(expected.items[0][0].name, "first");
  expected.menus[1].item_count = 1;
  set_text(expected.items[1][0].pause, "\x01");
  EXPECT_TRUE(same_store(out, expected));
}

struct BadText {
  const char* what;
  std::string text;
  std::vector<std::string> errors;
};

std::string repeat(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}
std::string menus(int count) {
  std::string text;
  for (int m = 0; m < count; ++m) text += "[menu]\nname = \"M" + std::to_string(m) + "\"\n";
  return text;
}
std::string entries(int count) {
  std::string text = "[menu]\n";
  for (int i = 0; i < count; ++i) text += "[entry]\nname = \"E" + std::to_string(i) + "\"\n";
  return text;
}

TEST(MenuTextImport, EachBadLineIsNamed) {
  const std::vector<BadText> cases = {
      {"name too long",
       "[menu]\n[entry]\nname = \"" + std::string(30, 'x') + "\"\n",
       {"line 3: the name is 30 characters; at most 29 fit"}},
      {"a name of glyphs counts characters, not UTF-8 bytes",
       "[menu]\nname = \"" + repeat("═", 30) + "\"\n",
       {"line 2: the name is 30 characters; at most 29 fit"}},
      {"title too long",
       "title = \"" + std::string(64, 't') + "\"",
       {"line 1: the title is 64 characters; at most 63 fit"}},
      {"drive too long",
       "[exit]\ndrive = \"cd\"\n",
       {"line 2: the drive is 2 characters; at most 1 fits"}},
      {"password too long",
       "config_password = \"" + std::string(16, 'p') + "\"\n",
       {"line 1: the config_password is 16 characters; at most 15 fit"}},
      {"flag of two characters",
       "[saver]\npause = \"yes\"\n",
       {"line 2: the flag pause is 3 characters; a flag is one character or none"}},
      {"flag of the settings",
       "military_time = \"NO\"\n",
       {"line 1: the flag military_time is 2 characters; a flag is one character or none"}},
      {"17th menu, reported once", menus(18), {"line 33: a 17th menu; at most 16 fit"}},
      {"17th entry, reported once",
       entries(18),
       {"line 34: a 17th entry in menu 1; at most 16 fit"}},
      {"unknown key in the settings",
       "titel = \"x\"\n",
       {"line 1: unknown key \"titel\" in the settings"}},
      {"record name instead of the text key",
       "[menu]\n[entry]\nexecute = \"ls\"\n",
       {"line 3: unknown key \"execute\" in [entry]"}},
      {"spare outside a menu", "[exit]\nspare = 1\n", {"line 2: unknown key \"spare\" in [exit]"}},
      {"setting after a section",
       "[exit]\ntitle = \"x\"\n",
       {"line 2: unknown key \"title\" in [exit]"}},
      {"repeated key",
       "[menu]\nname = \"a\"\n# again\nname = \"b\"\n",
       {"line 4: name is given twice (first on line 2)"}},
      {"same key in two entries is fine, twice in one is not",
       "[menu]\n[entry]\nname = \"a\"\n[entry]\nname = \"b\"\nname = \"c\"\n",
       {"line 6: name is given twice (first on line 5)"}},
      {"repeated section",
       "[exit]\n[saver]\n[exit]\n",
       {"line 3: [exit] is given twice (first on line 1)"}},
      {"help line too long",
       "[menu]\n[entry]\nhelp = \"" + std::string(77, 'h') + "\"\n",
       {"line 3: the help is 77 characters; at most 76 fit"}},
      {"help only for menus and their entries",
       "help = \"x\"\n[saver]\nhelp = \"x\"\n",
       {"line 1: unknown key \"help\" in the settings", "line 3: unknown key \"help\" in [saver]"}},
      {"unknown section, its keys unread",
       "[settings]\ntitle = \"x\"\n",
       {"line 1: unknown section [settings]"}},
      {"entry before any menu",
       "[entry]\nname = \"x\"\n",
       {"line 1: an [entry] before any [menu]"}},
      {"entry cut off from its menu",
       "[menu]\n[saver]\n[entry]\n",
       {"line 3: an [entry] belongs under its [menu], not under [saver]"}},
      {"colour beyond 16 bits",
       "frame_colour = 0x10000\n",
       {"line 1: frame_colour 0x10000 is out of range 0-0xFFFF"}},
      {"negative colour",
       "text_colour = -1\n",
       {"line 1: text_colour -1 is out of range 0-0xFFFF"}},
      {"delay beyond 32767",
       "saver_seconds = 32768\n",
       {"line 1: saver_seconds 32768 is out of range 0-32767"}},
      {"negative delay",
       "saver_seconds = -5\n",
       {"line 1: saver_seconds -5 is out of range 0-32767"}},
      {"huge delay",
       "saver_seconds = 99999999999999999999\n",
       {"line 1: saver_seconds 99999999999999999999 is out of range 0-32767"}},
      {"spare beyond a byte", "[menu]\nspare = 256\n", {"line 2: spare 256 is out of range 0-255"}},
      {"not a number", "item_colour = 0x6G00\n", {"line 1: \"0x6G00\" is not a number"}},
      {"bare hex prefix", "item_colour = 0x\n", {"line 1: \"0x\" is not a number"}},
      {"number in quotes", "saver_seconds = \"5\"\n", {"line 1: saver_seconds takes a number"}},
      {"no number", "saver_seconds =\n", {"line 1: saver_seconds takes a number"}},
      {"words after a number", "saver_seconds = 5 minutes\n", {"line 1: text after the number"}},
      {"text without quotes", "title = M A I N\n", {"line 1: title takes a text in double quotes"}},
      {"single quotes", "title = 'x'\n", {"line 1: title takes a text in double quotes"}},
      {"no closing quote",
       "\n\ntitle = \"abc\n",
       {"line 3: the text of title has no closing quote"}},
      {"escaped closing quote",
       "title = \"abc\\\"\n",
       {"line 1: the text of title has no closing quote"}},
      {"backslash at the end",
       "title = \"abc\\",
       {"line 1: the text of title has no closing quote"}},
      {"unknown escape",
       "title = \"a\\nb\"\n",
       {"line 1: unknown escape \\n; only \\\" and \\\\ are escapes"}},
      {"text after the closing quote",
       "title = \"a\" b\n",
       {"line 1: text after the closing quote"}},
      {"no code page 437 form",
       "title = \"5 €\"\n",
       {"line 1: the character U+20AC has no code page 437 form"}},
      {"tab inside a text",
       "title = \"a\tb\"\n",
       {"line 1: the character U+0009 has no code page 437 form"}},
      {"bad UTF-8: stray continuation byte", "title = \"\x80\"\n", {"line 1: not valid UTF-8"}},
      {"bad UTF-8: cut sequence", "title = \"\xC3\"\n", {"line 1: not valid UTF-8"}},
      {"bad UTF-8: overlong slash", "title = \"\xC0\xAF\"\n", {"line 1: not valid UTF-8"}},
      {"bad UTF-8: surrogate", "title = \"\xED\xA0\x80\"\n", {"line 1: not valid UTF-8"}},
      {"bad UTF-8: beyond U+10FFFF", "title = \"\xF4\x90\x80\x80\"\n", {"line 1: not valid UTF-8"}},
      {"bad UTF-8 in a comment", "title = \"x\"\n# caf\xE9\n", {"line 2: not valid UTF-8"}},
      {"cut sequence at the end", "title = \"x\"\n# caf\xC3", {"line 2: not valid UTF-8"}},
      {"line without a value",
       "title\n",
       {"line 1: expected key = value, a [section] or a comment"}},
      {"unclosed section", "[menu\n", {"line 1: a section is written [name], alone on its line"}},
      {"every bad line, in order",
       "title = \"ok\"\nsaver_seconds = 40000\n[menu]\nname = \"x\ncolour = 1\n",
       {"line 2: saver_seconds 40000 is out of range 0-32767",
        "line 4: the text of name has no closing quote",
        "line 5: unknown key \"colour\" in [menu]"}},
      // The lines below a bad header are still read, as the section it
      // most likely names: their own errors come out in the same run, and
      // none that only the bad header made.
      {"a section in the wrong case is read as the section",
       "[Menu]\nname = \"Editors\nspare = 300\n[entry]\npause = \"yes\"\n[entry]\ntitle = \"x\"\n",
       {"line 1: unknown section [Menu]; did you mean [menu]?",
        "line 2: the text of name has no closing quote", "line 3: spare 300 is out of range 0-255",
        "line 5: the flag pause is 3 characters; a flag is one character or none",
        "line 7: unknown key \"title\" in [entry]"}},
      {"an unknown section's keys are checked for their form alone",
       "[colours]\nanything = 1\nname = \"open\nx = 0x\ny\n[entry]\nname = \"" +
           std::string(30, 'n') + "\"\n",
       {"line 1: unknown section [colours]", "line 3: the text of name has no closing quote",
        "line 4: \"0x\" is not a number", "line 5: expected key = value, a [section] or a comment",
        "line 7: the name is 30 characters; at most 29 fit"}},
      {"a header badly written still opens its section",
       "[menu\nname = \"a\"\n[entry] x\nname = \"b\"\n[entry]\nname = \"c\"\nname = \"d\"\n",
       {"line 1: a section is written [name], alone on its line",
        "line 3: a section is written [name], alone on its line",
        "line 7: name is given twice (first on line 6)"}},
      {"entries astray are reported once, at the first",
       "[entry]\nname = \"a\"\n[entry]\n[saver]\n[entry]\npause = \"no\"\n",
       {"line 1: an [entry] before any [menu]",
        "line 6: the flag pause is 2 characters; a flag is one character or none"}},
      {"a clear password and its hash",
       "config_password = \"c\"\nprogram_password_hash = \"\"\n# then\nconfig_password_hash = "
       "\"\"\nprogram_password = \"p\"\n",
       {"line 4: config_password_hash and config_password (line 1) are both given; give the "
        "password in clear or as its hash, not both",
        "line 5: program_password and program_password_hash (line 2) are both given; give the "
        "password in clear or as its hash, not both"}},
  };
  for (const BadText& c : cases) {
    MenuStore out = blank_store();
    const ImportResult result = import_text(c.text, built_in(), out);
    EXPECT_EQ(said(result.errors), c.errors) << c.what;
    // A text with an error gives no store at all.
    EXPECT_TRUE(same_store(out, blank_store())) << c.what;
  }
}

// A text that gives nothing is what an export that failed leaves in a
// pipe: importing it would take every menu away, so it is refused unless
// that is what is asked for.
TEST(MenuTextImport, ATextThatGivesNothingIsRefusedUnlessAllowed) {
  MenuStore base = rich_store();
  for (const std::string& text :
       {std::string(), std::string("\n"), std::string("# a comment\n\n  \t\n# another"),
        std::string("\xEF\xBB\xBF\r\n")}) {
    SCOPED_TRACE(text);
    MenuStore out = blank_store();
    ImportResult result = import_text(text, base, out);
    ASSERT_EQ(said(result.errors), std::vector<std::string>{kEmptyTextError});
    EXPECT_EQ(result.errors[0].line, 0);
    EXPECT_TRUE(same_store(out, blank_store()));
    EXPECT_EQ(said(check_text(text)), said(result.errors));

    TextOptions allow;
    allow.allow_empty = true;
    result = import_text(text, base, out, nullptr, allow);
    ASSERT_TRUE(result.ok()) << first(result.errors);
    EXPECT_EQ(out.menu_count, 0);
    EXPECT_TRUE(check_text(text, allow).empty());
  }
  // One setting is something: the rest keeps its built-in values.
  MenuStore out = blank_store();
  EXPECT_TRUE(import_text("saver_seconds = 5\n", base, out).ok());
  EXPECT_TRUE(import_text("[menu]\n", base, out).ok());
  // A line that may have been a setting counts, though it is not UTF-8.
  EXPECT_EQ(said(check_text("title = \"\xE9\"\n")),
            std::vector<std::string>{"line 1: not valid UTF-8"});
}

// Right at the limits, each value is taken.
TEST(MenuTextImport, ValuesAtTheirLimitsAreTaken) {
  const std::string settings = "title = \"" + repeat("▓", 63) + "\"\n" +
                               "text_colour = 0xFFFF\nframe_colour = 0\nsaver_seconds = 32767\n";
  const std::string longest = "[entry]\nname = \"" + std::string(29, 'n') + "\"\ndrive = \"d\"\n";
  MenuStore out = blank_store();
  ImportResult result =
      import_text(settings + "[menu]\n" + longest + menus(14) + entries(16), built_in(), out);
  ASSERT_TRUE(result.ok()) << first(result.errors);
  EXPECT_EQ(out.menu_count, 16);
  EXPECT_EQ(out.menus[15].item_count, 16);
  EXPECT_EQ(std::strlen(out.items[0][0].name), 29u);
  EXPECT_STREQ(out.items[0][0].drive, "d");
  EXPECT_EQ(std::string(out.title), std::string(63, '\xB2'));
  EXPECT_EQ(out.text_colour, 0xFFFF);
  EXPECT_EQ(out.frame_colour, 0);
  EXPECT_EQ(out.saver_seconds, 32767);

  // The same entry as the 17th of the last menu is the only one refused.
  result = import_text(settings + menus(15) + entries(16) + longest, built_in(), out);
  EXPECT_EQ(said(result.errors),
            std::vector<std::string>{"line 68: a 17th entry in menu 16; at most 16 fit"});
}

// A text names the code page its texts were written from, first, when it is
// not 437; read back in it, every byte comes back, and one that names none
// is read in code page 437.
TEST(MenuTextCodePage, NamedFirstAndReadBackByteForByte) {
  MenuStore store = built_in();
  // Редакторы with Вим, whose help line is Привет; the title Меню.
  test::add_menu(store, "\x90\xa5\xa4\xa0\xaa\xe2\xae\xe0\xeb", {"\x82\xa8\xac"});
  set_text(store.title, "\x8c\xa5\xad\xee");
  HelpLines help;
  help.entries[0][0] = "\x8f\xe0\xa8\xa2\xa5\xe2";
  const std::string text = export_text(store, false, nullptr, &help, CodePage::cp866);
  EXPECT_EQ(text.substr(0, text.find("title")),
            "# velmarix menu text: see velmarix.dat(5). vxsetup --import reads it back.\n"
            "code_page = 866\n");
  for (const char* line : {"title = \"Меню\"\n", "[menu]\nname = \"Редакторы\"\n",
                           "[entry]\nname = \"Вим\"\n", "help = \"Привет\"\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  MenuStore back = blank_store();
  HelpLines help_back;
  const ImportResult result =
      import_text(text, built_in(), back, nullptr, TextOptions{}, &help_back);
  ASSERT_TRUE(result.ok()) << first(result.errors);
  EXPECT_EQ(result.code_page, CodePage::cp866);
  EXPECT_EQ(encode_store(back), encode_store(store));
  EXPECT_EQ(help_back, help);

  // No code page named: 437, whose é is 0x82.
  const ImportResult plain = import_text("title = \"Café\"\n", built_in(), back);
  ASSERT_TRUE(plain.ok()) << first(plain.errors);
  EXPECT_EQ(plain.code_page, CodePage::cp437);
  EXPECT_STREQ(back.title, "Caf\x82");
  // Named after the texts, it counts all the same.
  ASSERT_TRUE(import_text("title = \"Меню\"\ncode_page = 866\n", built_in(), back).ok());
  EXPECT_STREQ(back.title, "\x8c\xa5\xad\xee");

  EXPECT_EQ(said(check_text("code_page = 1252\n[menu]\ncode_page = 866\n")),
            (std::vector<std::string>{
                "line 1: code_page is 1252; it is 437, 737, 850, 852 or 866",
                "line 3: unknown key \"code_page\" in [menu]",
            }));
}

// Read into a store of another code page, as an import into a menu folder
// of its own does: each character becomes that code page's byte for it,
// and one that the code page lacks is an error of its line.
TEST(MenuTextCodePage, ReadIntoAnotherCodePageConvertsOrNamesTheLine) {
  const std::string text = "title = \"\u03a3 \u00a2\"\n[menu]\nname = \"Caf\u00e9\"\n";
  const struct {
    CodePage page;
    std::vector<std::string> errors;
    const char* title;
  } cases[] = {
      {CodePage::cp437, {}, "\xe4 \x9b"},
      {CodePage::cp737,
       {"line 1: the character U+00A2 has no code page 737 form (the menu folder's; the text's "
        "is 437)",
        "line 3: the character U+00E9 has no code page 737 form (the menu folder's; the text's "
        "is 437)"},
       ""},
      {CodePage::cp850,
       {"line 1: the character U+03A3 has no code page 850 form (the menu folder's; the text's "
        "is 437)"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(number_of(c.page));
    TextOptions options;
    options.code_page = c.page;
    MenuStore out = blank_store();
    const ImportResult result = import_text(text, built_in(), out, nullptr, options);
    EXPECT_EQ(said(result.errors), c.errors);
    EXPECT_EQ(result.code_page, c.page);
    if (result.ok()) {
      EXPECT_STREQ(out.title, c.title);
    }
  }
  TextOptions greek;
  greek.code_page = CodePage::cp737;
  MenuStore out = blank_store();
  ASSERT_TRUE(import_text("title = \"\u03a3\u03c3\"\n", built_in(), out, nullptr, greek).ok());
  EXPECT_STREQ(out.title, "\x91\xa9");
  // The text's code page, wherever the text names it.
  EXPECT_EQ(
      said(import_text("title = \"\u00e9\"\ncode_page = 850\n", built_in(), out, nullptr, greek)
               .errors),
      std::vector<std::string>{"line 1: the character U+00E9 has no code page 737 form (the "
                               "menu folder's; the text's is 850)"});
}

class MenuTextFile : public test::TempDirTest {
 protected:
  static mode_t mode_of(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }
};

TEST_F(MenuTextFile, ImportWritesANewPrivateFileThatExportReadsBack) {
  const MenuStore store = rich_store();
  const FileImportResult result = import_data_file(export_text(store, true), "new.dat");
  ASSERT_TRUE(result.ok()) << first(result.errors);
  EXPECT_EQ(read_bytes("new.dat"), expand_newlines(encode_store(store)));
  EXPECT_EQ(mode_of("new.dat"), 0600u);

  const ExportResult exported = export_data_file("new.dat", true);
  ASSERT_TRUE(exported.ok()) << exported.error;
  EXPECT_EQ(exported.text, export_text(store, true));
  EXPECT_EQ(export_data_file("new.dat", false).text, export_text(store, false));
}

TEST_F(MenuTextFile, ImportKeepsTheFilesPasswordsAndMode) {
  MenuStore old = default_store(kColourDefaults);
  set_text(old.program_password, "prog");
  set_text(old.config_password, "conf");
  write_bytes("velmarix.dat", expand_newlines(encode_store(old)));
  ::chmod("velmarix.dat", 0640);

  MenuStore text_store = default_store(kColourDefaults);
  test::add_menu(text_store, "Added", {"one"});
  ASSERT_TRUE(import_data_file(export_text(text_store, false), "velmarix.dat").ok());

  set_text(text_store.program_password, "prog");
  set_text(text_store.config_password, "conf");
  EXPECT_EQ(read_bytes("velmarix.dat"), expand_newlines(encode_store(text_store)));
  EXPECT_EQ(mode_of("velmarix.dat"), 0640u);
}

TEST_F(MenuTextFile, NothingIsWrittenOnAnyError) {
  const Bytes original = expand_newlines(encode_store(rich_store()));
  write_bytes("velmarix.dat", original);
  const std::string good = export_text(default_store(kColourDefaults), true);

  const auto entry_line = std::count(good.begin(), good.end(), '\n') + 1;
  FileImportResult result = import_data_file(good + "[entry]\n", "velmarix.dat");
  EXPECT_EQ(said(result.errors), std::vector<std::string>{"line " + std::to_string(entry_line) +
                                                          ": an [entry] before any [menu]"});
  EXPECT_EQ(read_bytes("velmarix.dat"), original);

  // A data file marked read-only is never replaced, also by root, and the
  // refusal says so rather than "Permission denied", which root never gets.
  ::chmod("velmarix.dat", 0400);
  result = import_data_file(good, "velmarix.dat");
  EXPECT_EQ(result.failure,
            "cannot write velmarix.dat: it is marked read-only (mode 0400); give its owner write "
            "permission (chmod u+w) to let it be replaced");
  EXPECT_FALSE(result.changed);
  EXPECT_EQ(read_bytes("velmarix.dat"), original);

  // A data file that cannot be read gives no passwords to keep, so nothing is written.
  ASSERT_EQ(::mkdir("folder.dat", 0700), 0);
  result = import_data_file(good, "folder.dat");
  EXPECT_EQ(result.failure, "cannot read folder.dat: Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory("folder.dat"));
}

// A hashed menu travels with its hashes; an import hashes a clear password,
// removes one given empty, keeps one not named, and leaves the data file's
// password fields empty.
TEST_F(MenuTextFile, HashedMenusExportAndImportTheirHashes) {
  write_bytes("velmarix.dat", expand_newlines(encode_store(built_in())));
  const std::string program = hash_password("prog");
  const std::string config = hash_password("conf");
  const std::string hashes = program + "\n" + config + "\n";
  write_bytes(kHashFileName, Bytes(hashes.begin(), hashes.end()));
  auto hash_lines = [] {
    PasswordHashes read;
    const Bytes bytes = read_bytes(kHashFileName);
    EXPECT_EQ(parse_hash_file(std::string(bytes.begin(), bytes.end()), read), "");
    return read;
  };

  const ExportResult exported = export_data_file("velmarix.dat", true);
  ASSERT_TRUE(exported.ok()) << exported.error;
  EXPECT_NE(exported.text.find("program_password_hash = \"" + program + "\"\n"), std::string::npos);
  EXPECT_NE(exported.text.find("config_password_hash = \"" + config + "\"\n"), std::string::npos);
  EXPECT_EQ(exported.text.find("program_password = "), std::string::npos);
  EXPECT_EQ(export_data_file("velmarix.dat", false).text.find("_hash"), std::string::npos);
  // The export reads back to the same files.
  ASSERT_TRUE(import_data_file(exported.text, "velmarix.dat").ok());
  EXPECT_EQ(hash_lines().program, program);
  EXPECT_EQ(hash_lines().config, config);

  ASSERT_TRUE(import_data_file("program_password = \"new\"\n", "velmarix.dat").ok());
  EXPECT_TRUE(hash_matches(hash_lines().program, "new"));
  EXPECT_EQ(hash_lines().config, config);
  ASSERT_TRUE(import_data_file("config_password = \"\"\n", "velmarix.dat").ok());
  EXPECT_TRUE(hash_matches(hash_lines().program, "new"));
  EXPECT_EQ(hash_lines().config, "");
  MenuStore saved = built_in();
  ASSERT_TRUE(load_store(saved, "velmarix.dat"));
  EXPECT_STREQ(saved.program_password, "");
  EXPECT_STREQ(saved.config_password, "");

  // Hash lines are checked as the hash file's are, each error naming its line.
  const FileImportResult bad = import_data_file(
      "title = \"T\"\nconfig_password_hash = \"secret\"\n"
      "program_password_hash = \"$1$EV7NsKuu$pvqaEg4P/zmzlcc4tMkV5.\"\n",
      "velmarix.dat");
  EXPECT_EQ(said(bad.errors),
            (std::vector<std::string>{
                "line 2: config_password_hash is not a hash of a strong method",
                "line 3: program_password_hash is an MD5 hash, which is too weak; set both "
                "passwords anew with vxsetup --import"}));
  EXPECT_TRUE(hash_matches(hash_lines().program, "new"));
}

// Hash lines make a classic menu hashed: its clear password that the text
// does not name is hashed too, and the data file keeps no password.
TEST_F(MenuTextFile, HashLinesMakeAClassicMenuHashed) {
  MenuStore old = built_in();
  set_text(old.program_password, "prog");
  write_bytes("velmarix.dat", expand_newlines(encode_store(old)));
  const std::string config = hash_password("conf");
  ASSERT_TRUE(import_data_file("config_password_hash = \"" + config + "\"\n", "velmarix.dat").ok());
  PasswordHashes read;
  const Bytes bytes = read_bytes(kHashFileName);
  ASSERT_EQ(parse_hash_file(std::string(bytes.begin(), bytes.end()), read), "");
  EXPECT_TRUE(hash_matches(read.program, "prog"));
  EXPECT_EQ(read.config, config);
  MenuStore saved = built_in();
  ASSERT_TRUE(load_store(saved, "velmarix.dat"));
  EXPECT_STREQ(saved.program_password, "");
  EXPECT_EQ(mode_of(kHashFileName), 0644u);
}

// A hash file that cannot be used (lost from a marked menu, or of a weak
// method) blocks an import that keeps one of its passwords; a text that
// gives both passwords needs nothing of it and writes it anew.
TEST_F(MenuTextFile, BothPasswordsInTheTextReplaceABrokenHashFile) {
  MenuStore marked = built_in();
  set_hashed_mark(marked);
  write_bytes("velmarix.dat", expand_newlines(encode_store(marked)));
  const std::string weak = "$1$EV7NsKuu$pvqaEg4P/zmzlcc4tMkV5.\n\n";
  for (bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "lost" : "weak");
    std::filesystem::remove(kHashFileName);
    if (!lost) write_bytes(kHashFileName, Bytes(weak.begin(), weak.end()));
    const FileImportResult half = import_data_file("program_password = \"p\"\n", "velmarix.dat");
    EXPECT_NE(half.failure.find("a text that gives both passwords replaces it"), std::string::npos)
        << half.failure;
    const FileImportResult both =
        import_data_file("program_password = \"p\"\nconfig_password = \"c\"\n", "velmarix.dat");
    ASSERT_TRUE(both.ok()) << both.failure;
    PasswordHashes read;
    const Bytes bytes = read_bytes(kHashFileName);
    ASSERT_EQ(parse_hash_file(std::string(bytes.begin(), bytes.end()), read), "");
    EXPECT_TRUE(hash_matches(read.program, "p"));
    EXPECT_TRUE(hash_matches(read.config, "c"));
  }
}

// A text pushed again and again writes the files once: a clear password
// that the hash file already holds keeps its hash (a new salt would make
// new bytes every time), and when nothing differs nothing is touched.
TEST_F(MenuTextFile, TheSameTextAgainWritesNothing) {
  MenuStore marked = built_in();
  set_hashed_mark(marked);
  write_bytes("velmarix.dat", expand_newlines(encode_store(marked)));
  const std::string program = hash_password("prog");
  const std::string hashes = program + "\n" + hash_password("conf") + "\n";
  write_bytes(kHashFileName, Bytes(hashes.begin(), hashes.end()));
  const std::string text =
      "program_password = \"prog\"\nconfig_password = \"secret1\"\n[menu]\nname = \"A\"\n";

  FileImportResult result = import_data_file(text, "velmarix.dat");
  ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
  EXPECT_TRUE(result.changed);
  const Bytes hash_file = read_bytes(kHashFileName);
  EXPECT_EQ(std::string(hash_file.begin(), hash_file.end()).substr(0, program.size() + 1),
            program + "\n")
      << "the hash of the same program password was made anew";

  struct stat data_before {
  }, hash_before{};
  ASSERT_EQ(::stat("velmarix.dat", &data_before), 0);
  ASSERT_EQ(::stat(kHashFileName, &hash_before), 0);
  for (bool dry_run : {true, false}) {
    SCOPED_TRACE(dry_run ? "dry run" : "import");
    ImportOptions options;
    options.dry_run = dry_run;
    result = import_data_file(text, "velmarix.dat", options);
    ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(result.changes.empty());
    // The text without passwords keeps them: the same again.
    result = import_data_file("[menu]\nname = \"A\"\n", "velmarix.dat", options);
    EXPECT_FALSE(result.changed);
  }
  struct stat data_after {
  }, hash_after{};
  ASSERT_EQ(::stat("velmarix.dat", &data_after), 0);
  ASSERT_EQ(::stat(kHashFileName, &hash_after), 0);
  EXPECT_EQ(data_after.st_ino, data_before.st_ino);
  EXPECT_EQ(data_after.st_mtim.tv_nsec, data_before.st_mtim.tv_nsec);
  EXPECT_EQ(hash_after.st_ino, hash_before.st_ino);
  EXPECT_EQ(hash_after.st_mtim.tv_nsec, hash_before.st_mtim.tv_nsec);
  EXPECT_EQ(read_bytes(kHashFileName), hash_file);

  // Another password is hashed anew, and only that one.
  result = import_data_file("program_password = \"prog2\"\n[menu]\nname = \"A\"\n", "velmarix.dat");
  EXPECT_TRUE(result.changed);
  PasswordHashes read;
  const Bytes bytes = read_bytes(kHashFileName);
  ASSERT_EQ(parse_hash_file(std::string(bytes.begin(), bytes.end()), read), "");
  EXPECT_TRUE(hash_matches(read.program, "prog2"));
  EXPECT_TRUE(hash_matches(read.config, "secret1"));
}

// A dry run says what an import would change, a line each, and writes
// nothing at all: no data file, no hash file, no lock, no folder.
TEST_F(MenuTextFile, ADryRunSaysWhatWouldChangeAndWritesNothing) {
  MenuStore old = built_in();
  set_text(old.program_password, "prog");
  test::add_menu(old, "Editors", {"Vim", "Nano"});
  test::add_menu(old, "Games");
  write_bytes("velmarix.dat", expand_newlines(encode_store(old)));
  const Bytes before = read_bytes("velmarix.dat");

  MenuStore text_store = old;
  set_text(text_store.title, "Lab");
  set_text(text_store.menus[1].name, "Fun");
  std::swap(text_store.items[0][0], text_store.items[0][1]);
  set_text(text_store.config_password, "conf");
  ImportOptions dry;
  dry.dry_run = true;
  FileImportResult result = import_data_file(export_text(text_store, true), "velmarix.dat", dry);
  ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.changes, (std::vector<std::string>{
                                "config_password: set",
                                "settings: title \"M A I N   M E N U\" -> \"Lab\"",
                                "entry \"Nano\" in menu \"Editors\": moved from 2 to 1",
                                "menu \"Fun\": name \"Games\" -> \"Fun\"",
                            }));
  EXPECT_EQ(read_bytes("velmarix.dat"), before);
  EXPECT_FALSE(std::filesystem::exists(kSaveLockName));

  // Hash lines make the menu hashed: the same password as a hash is no
  // change of password.
  const std::string hashed =
      "program_password_hash = \"" + hash_password("prog") + "\"\n" + export_text(old, false);
  result = import_data_file(hashed, "velmarix.dat", dry);
  EXPECT_EQ(result.changes, (std::vector<std::string>{std::string("passwords: kept as hashes in ") +
                                                      kHashFileName}));
  EXPECT_FALSE(std::filesystem::exists(kHashFileName));

  // A file yet to be made, in a folder yet to be made.
  result = import_data_file(export_text(text_store, false), "new/velmarix.dat", dry);
  ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
  ASSERT_FALSE(result.changes.empty());
  EXPECT_EQ(result.changes[0], "velmarix.dat: made");
  EXPECT_FALSE(std::filesystem::exists("new"));

  // A file whose values are the same but whose bytes are not is written
  // again, and said so.
  Bytes stream = encode_store(old);
  std::memcpy(&stream[40], "TAIL", 4);  // behind the title's NUL
  write_bytes("velmarix.dat", expand_newlines(stream));
  result = import_data_file(export_text(old, true), "velmarix.dat", dry);
  EXPECT_EQ(result.changes,
            std::vector<std::string>{"velmarix.dat: written again, the same menus"});
}

// The help lines of a text go to velmarix.ini, which the data file's bytes
// never show, and come out with the menus; the same text writes nothing;
// a dry run names each line that would change; the lines are the text's,
// so a text without them empties the file, but a folder that never had any
// gets none.
TEST_F(MenuTextFile, HelpLinesTravelInTheTextAndAreWrittenOnce) {
  MenuStore store = built_in();
  test::add_menu(store, "Editors", {"Vim", "Vim"});
  const std::string plain = export_text(store, false);
  ASSERT_TRUE(import_data_file(plain, "velmarix.dat").ok());
  EXPECT_FALSE(std::filesystem::exists(kHelpFileName));
  const Bytes data = read_bytes("velmarix.dat");

  HelpLines help;
  help.entries[0][1] = "The second Vim";
  const std::string text = export_text(store, false, nullptr, &help);
  FileImportResult result = import_data_file(text, "velmarix.dat");
  ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(read_bytes("velmarix.dat"), data);
  const Bytes ini = read_bytes(kHelpFileName);
  EXPECT_EQ(std::string(ini.begin(), ini.end()), help_file_text(store, help));
  EXPECT_EQ(mode_of(kHelpFileName), 0644u);
  EXPECT_EQ(export_data_file("velmarix.dat", false).text, text);

  struct stat before {};
  ASSERT_EQ(::stat(kHelpFileName, &before), 0);
  ImportOptions dry;
  dry.dry_run = true;
  for (const ImportOptions& options : {dry, ImportOptions{}}) {
    result = import_data_file(text, "velmarix.dat", options);
    EXPECT_FALSE(result.changed);
    EXPECT_TRUE(result.changes.empty());
  }
  struct stat after {};
  ASSERT_EQ(::stat(kHelpFileName, &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  HelpLines other;
  other.menus[0] = "Text";
  result = import_data_file(export_text(store, false, nullptr, &other), "velmarix.dat", dry);
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(result.changes,
            (std::vector<std::string>{
                "menu \"Editors\": help \"\" -> \"Text\"",
                "entry \"Vim\" in menu \"Editors\": help \"The second Vim\" -> \"\"",
            }));
  EXPECT_EQ(read_bytes(kHelpFileName), ini);

  result = import_data_file(plain, "velmarix.dat");
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(read_bytes("velmarix.dat"), data);
  const Bytes emptied = read_bytes(kHelpFileName);
  EXPECT_EQ(std::string(emptied.begin(), emptied.end()), help_file_text(store, HelpLines{}));
}

// A help file that cannot be used gives an export without help lines and a
// warning; an import, whose text gives every line, replaces it.
TEST_F(MenuTextFile, AHelpFileThatCannotBeUsedIsReplacedByAnImport) {
  MenuStore store = built_in();
  test::add_menu(store, "Editors", {"Vim"});
  ASSERT_TRUE(import_data_file(export_text(store, false), "velmarix.dat").ok());
  const std::string broken = "[menu \"Editors\"]\nhelp = unquoted\n";
  write_bytes(kHelpFileName, Bytes(broken.begin(), broken.end()));
  const ExportResult exported = export_data_file("velmarix.dat", false);
  ASSERT_TRUE(exported.ok());
  EXPECT_EQ(exported.text, export_text(store, false));
  EXPECT_EQ(exported.warning,
            "velmarix.ini line 2: help takes a text in double quotes; the text has no help lines");

  ImportOptions dry;
  dry.dry_run = true;
  FileImportResult result = import_data_file(exported.text, "velmarix.dat", dry);
  EXPECT_EQ(result.changes,
            std::vector<std::string>{"velmarix.ini: replaced; it could not be used "
                                     "(line 2: help takes a text in double quotes)"});
  HelpLines help;
  help.menus[0] = "Mended";
  result = import_data_file(export_text(store, false, nullptr, &help), "velmarix.dat");
  ASSERT_TRUE(result.ok()) << result.failure;
  EXPECT_TRUE(result.changed);
  EXPECT_EQ(export_data_file("velmarix.dat", false).text,
            export_text(store, false, nullptr, &help));
}

// A menu folder keeps its code page, and an import reads the text into it;
// a folder that has none yet takes the text's, which its velmarix.ini then
// names. Exported again, the menus come back as the same text.
TEST_F(MenuTextFile, AFolderKeepsItsCodePageOrTakesTheTexts) {
  MenuStore store = built_in();
  test::add_menu(store, "\x88\xa3\xe0\xeb", {"\x98\xa0\xe5\xac\xa0\xe2\xeb"});  // Игры, Шахматы
  const std::string text = export_text(store, false, nullptr, nullptr, CodePage::cp866);
  ImportOptions dry;
  dry.dry_run = true;
  FileImportResult result = import_data_file(text, "new/velmarix.dat", dry);
  ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
  ASSERT_GE(result.changes.size(), 3u);
  EXPECT_EQ(result.changes[1], "code_page: 437 -> 866");
  EXPECT_EQ(result.changes[2], "menu \"Игры\": added as menu 1, with 1 entry");
  result = import_data_file(text, "new/velmarix.dat");
  ASSERT_TRUE(result.ok()) << first(result.errors) << result.failure;
  EXPECT_EQ(read_bytes("new/velmarix.dat"), expand_newlines(encode_store(store)));
  const Bytes ini = read_bytes("new/velmarix.ini");
  EXPECT_EQ(std::string(ini.begin(), ini.end()),
            help_file_text(store, HelpLines{}, FolderSettings{CodePage::cp866}));
  EXPECT_EQ(export_data_file("new/velmarix.dat", false).text, text);
  EXPECT_FALSE(import_data_file(text, "new/velmarix.dat").changed);

  // A folder of code page 437 keeps it: Cyrillic has no place in it.
  ASSERT_TRUE(import_data_file(export_text(built_in(), false), "velmarix.dat").ok());
  result = import_data_file(text, "velmarix.dat");
  ASSERT_EQ(result.errors.size(), 2u);
  EXPECT_EQ(said(result.errors)[0],
            "line 34: the character U+0418 has no code page 437 form (the menu folder's; the "
            "text's is 866)");
  EXPECT_FALSE(std::filesystem::exists(kHelpFileName));
  // Nor does a folder whose velmarix.ini names another code page without a
  // data file beside it.
  std::filesystem::create_directory("greek");
  const std::string greek = "code_page = 737\n";
  write_bytes("greek/velmarix.ini", Bytes(greek.begin(), greek.end()));
  result = import_data_file(text, "greek/velmarix.dat");
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(std::filesystem::exists("greek/velmarix.dat"));
}

// A read-only file is named as such, whichever of the two it is.
TEST_F(MenuTextFile, AReadOnlyHashFileIsNamed) {
  MenuStore marked = built_in();
  set_hashed_mark(marked);
  write_bytes("velmarix.dat", expand_newlines(encode_store(marked)));
  write_bytes(kHashFileName, Bytes{'\n', '\n'});
  ::chmod(kHashFileName, 0444);
  const FileImportResult result = import_data_file("config_password = \"c\"\n", "velmarix.dat");
  EXPECT_EQ(result.failure, std::string("cannot write velmarix.dat: ") + kHashFileName +
                                " is marked read-only (mode 0444); give its owner write "
                                "permission (chmod u+w) to let it be replaced");
  EXPECT_FALSE(result.changed);
  EXPECT_EQ(read_bytes(kHashFileName), (Bytes{'\n', '\n'}));
}

TEST_F(MenuTextFile, ExportOfAMissingFileSaysSo) {
  const ExportResult result = export_data_file("none.dat", true);
  EXPECT_EQ(result.error, "cannot read none.dat: No such file or directory");
  EXPECT_EQ(result.text, "");
}

TEST_F(MenuTextFile, TextComesFromAFileOrStandardInput) {
  std::string text, error;
  write_bytes("menu.txt", Bytes{'a', '\n', 0xE2, 0x95, 0x94});
  ASSERT_TRUE(read_text_source("menu.txt", text, error)) << error;
  EXPECT_EQ(text, "a\n╔");

  EXPECT_FALSE(read_text_source("missing.txt", text, error));
  EXPECT_EQ(error, "cannot read missing.txt: No such file or directory");

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const std::string piped(100000, 'p');  // more than one read's worth
  const int saved = ::dup(0);
  ASSERT_EQ(::dup2(pipe_ends[0], 0), 0);
  ::close(pipe_ends[0]);
  std::thread writer([&] {
    EXPECT_EQ(::write(pipe_ends[1], piped.data(), piped.size()),
              static_cast<ssize_t>(piped.size()));
    ::close(pipe_ends[1]);
  });
  const bool read = read_text_source("-", text, error);
  writer.join();
  ::dup2(saved, 0);
  ::close(saved);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(text, piped);
}

}  // namespace
}  // namespace vx
