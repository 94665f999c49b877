// The key decoder, fed strings and a fake clock: every dialect's keys,
// sequences that arrive in pieces, the escape timeout, mouse reports,
// bracketed paste and characters in UTF-8 and single-byte locales.
#include "screen/terminal_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "types/keys.h"

namespace vx::terminal {
namespace {

// What the decoder gave, one word per event: K:0048, M:click:2:4, P:text.
std::string describe(const InputEvent& event) {
  char text[32];
  switch (event.kind) {
    case InputEvent::Kind::key:
      std::snprintf(text, sizeof text, "K:%04X", event.key);
      return text;
    case InputEvent::Kind::mouse: {
      static const char* const kKinds[] = {"click", "double", "wheel-up", "wheel-down"};
      return std::string("M:") + kKinds[static_cast<int>(event.mouse.kind)] + ":" +
             std::to_string(event.mouse.row) + ":" + std::to_string(event.mouse.column);
    }
    case InputEvent::Kind::paste:
      return "P:" + event.text;
    case InputEvent::Kind::resize:
      return "R";
  }
  return "?";
}

std::string key_word(KeyCode key) {
  return describe(InputEvent::of_key(key));
}

// Feeds parts at the given times and takes every event ready after each;
// finally lets the time run out.
struct Part {
  Millis at;
  std::string bytes;
};
std::vector<std::string> decode(KeyDecoder& decoder, const std::vector<Part>& parts) {
  std::vector<std::string> events;
  Millis now = 0;
  const auto drain = [&] {
    while (auto event = decoder.next(now)) events.push_back(describe(*event));
  };
  for (const Part& part : parts) {
    now = part.at;
    drain();
    decoder.feed(part.bytes, now);
    drain();
  }
  now += kPasteTimeoutMs;
  drain();
  return events;
}

std::vector<std::string> decode_whole(const std::string& bytes) {
  KeyDecoder decoder({}, Charset{});
  return decode(decoder, {{0, bytes}});
}

TEST(KeyDecoder, KeysOfEveryDialect) {
  const struct {
    const char* bytes;
    KeyCode key;
  } keys[] = {
      {"\033[A", key::kUp},
      {"\033OA", key::kUp},
      {"\033[B", key::kDown},
      {"\033OB", key::kDown},
      {"\033[C", key::kRight},
      {"\033OC", key::kRight},
      {"\033[D", key::kLeft},
      {"\033OD", key::kLeft},
      {"\033[H", key::kHome},
      {"\033OH", key::kHome},
      {"\033[1~", key::kHome},
      {"\033[7~", key::kHome},
      {"\033[F", key::kEnd},
      {"\033OF", key::kEnd},
      {"\033[4~", key::kEnd},
      {"\033[8~", key::kEnd},
      {"\033[2~", key::kInsert},
      {"\033[3~", key::kDelete},
      {"\033[5~", kPageUp},
      {"\033[6~", kPageDown},
      {"\033OP", key::kF1},
      {"\033OQ", key::kF2},
      {"\033OR", key::kF3},
      {"\033OS", key::kF4},
      {"\033[11~", key::kF1},
      {"\033[12~", key::kF2},
      {"\033[13~", key::kF3},
      {"\033[14~", key::kF4},
      {"\033[15~", key::kF5},
      {"\033[[A", key::kF1},
      {"\033[[B", key::kF2},
      {"\033[[C", key::kF3},
      {"\033[[D", key::kF4},
      {"\033[[E", key::kF5},
      {"\033[17~", key::kF6},
      {"\033[18~", key::kF7},
      {"\033[19~", key::kF8},
      {"\033[20~", key::kF9},
      {"\033OM", key::kEnter},
      {"\033[1;5A", key::kCtrlUp},
      {"\033[1;5B", key::kCtrlDown},
      {"\033Oa", key::kCtrlUp},
      {"\033Ob", key::kCtrlDown},
      {"\x15", key::kCtrlU},
      {"\x0c", key::kCtrlL},
      {"\r", key::kEnter},
      {"\n", key::kEnter},
      {"\x7f", key::kBackspace},
      {"\b", key::kBackspace},
      {"\t", key::kTab},
      {"\033", key::kEsc},
      {"a", 'a'},
      {"~", '~'},
      {"\x03", 0x03},
      {"\x1a", 0x1A},
      {"\xc3\xa9", 0x82},
      {"\xe2\x95\x90", 0xCD},
      {"\xc2\xa0", 0xFF},
      {"\033[1;2A", kUnknownKey},
      {"\033[24~", kUnknownKey},
      {"\033[Z", kUnknownKey},
      {"\033[1;5D", kUnknownKey},
      {"\033O2P", kUnknownKey},
      {"\033[201~", kUnknownKey},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(decode_whole(k.bytes), std::vector<std::string>{key_word(k.key)})
        << testing::PrintToString(std::string(k.bytes));
  }
}

TEST(KeyDecoder, CharactersWithoutACodeAreDropped) {
  // The euro sign has no code page 437 code; an arrow typed as text would be
  // a control code, which is a key of its own.
  // NUL (Ctrl-Space) is no key either.
  const char typed[] =
      "\xe2\x82\xac"
      "b\xe2\x86\x90"
      "c\0d";
  EXPECT_EQ(decode_whole(std::string(typed, sizeof typed - 1)),
            (std::vector<std::string>{"K:0062", "K:0063", "K:0064"}));
  // Bytes that are no UTF-8 at all, and a character cut short by another.
  EXPECT_EQ(decode_whole("\xff"
                         "a\xc3"
                         "b"),
            (std::vector<std::string>{"K:0061", "K:0062"}));
}

// The terminal's own entry wins where it differs from the dialects.
TEST(KeyDecoder, TheTerminalsOwnKeysComeFirst) {
  KeyDecoder decoder({{"\033[11~", key::kF5}, {"\033Ow", key::kHome}}, Charset{});
  EXPECT_EQ(
      decode(decoder, {{0, "\033[11~\033Ow\033[12~"}}),
      (std::vector<std::string>{key_word(key::kF5), key_word(key::kHome), key_word(key::kF2)}));
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeoutOnly) {
  KeyDecoder decoder({}, Charset{});
  decoder.feed("\033", 100);
  EXPECT_FALSE(decoder.next(100));
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), 100 + kEscapeTimeoutMs);
  EXPECT_FALSE(decoder.next(100 + kEscapeTimeoutMs - 1));
  const auto event = decoder.next(100 + kEscapeTimeoutMs);
  ASSERT_TRUE(event);
  EXPECT_EQ(describe(*event), key_word(key::kEsc));
  EXPECT_FALSE(decoder.deadline());
  static_assert(kEscapeTimeoutMs <= 25, "Esc must be answered within 30 ms");
}

TEST(KeyDecoder, SequencesInPiecesWithinTheTimeout) {
  const Millis in_time = kEscapeTimeoutMs - 1;
  const Millis late = kEscapeTimeoutMs;
  const struct {
    const char* name;
    std::vector<Part> parts;
    std::vector<std::string> events;
  } cases[] = {
      {"up", {{0, "\033["}, {in_time, "A"}}, {key_word(key::kUp)}},
      {"up after Esc", {{0, "\033"}, {in_time, "[A"}}, {key_word(key::kUp)}},
      {"F1", {{0, "\033O"}, {in_time, "P"}}, {key_word(key::kF1)}},
      {"console F1", {{0, "\033[["}, {in_time, "A"}}, {key_word(key::kF1)}},
      {"F5", {{0, "\033[1"}, {in_time, "5~"}}, {key_word(key::kF5)}},
      // Each piece restarts the wait.
      {"three pieces",
       {{0, "\033["}, {in_time, "1;2"}, {2 * in_time, "A"}},
       {key_word(kUnknownKey)}},
      {"Alt-x", {{0, "\033"}, {in_time, "x"}}, {"K:2D00"}},
      {"Esc, then x", {{0, "\033"}, {late, "x"}}, {key_word(key::kEsc), "K:0078"}},
      {"cut short by time",
       {{0, "\033[1;"}, {late, "2A"}},
       {key_word(kUnknownKey), "K:0032", "K:0041"}},
      // A key right behind a sequence the terminal cut short still counts.
      {"cut short by a key", {{0, "\033[1;\033[A"}}, {key_word(kUnknownKey), key_word(key::kUp)}},
      {"UTF-8 in pieces", {{0, "\xe2\x95"}, {in_time, "\x90"}}, {"K:00CD"}},
      {"UTF-8 cut short", {{0, "\xe2\x95"}, {late, "x"}}, {"K:0078"}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder({}, Charset{});
    EXPECT_EQ(decode(decoder, c.parts), c.events) << c.name;
  }
}

// A terminal sends Alt and a key as ESC and the key's character. Within the
// timeout that is the key's Alt code as the PC keyboard gives it (scan code
// << 8; the digit row from 0x7800), Shift or not, or an unknown key where
// the key has none: never Esc, never the character.
TEST(KeyDecoder, AltIsNotEsc) {
  const Millis in_time = kEscapeTimeoutMs - 1;
  const Millis late = kEscapeTimeoutMs;
  const std::string unknown = key_word(kUnknownKey);
  const std::string esc = key_word(key::kEsc);
  const struct {
    const char* name;
    std::vector<Part> parts;
    std::vector<std::string> events;
  } cases[] = {
      {"Alt-S", {{0, "\033s"}}, {"K:1F00"}},
      {"Alt-Shift-S", {{0, "\033S"}}, {"K:1F00"}},
      {"Alt-S in pieces", {{0, "\033"}, {in_time, "s"}}, {"K:1F00"}},
      {"Esc, then s", {{0, "\033"}, {late, "s"}}, {esc, "K:0073"}},
      {"Alt-Q, Alt-M, Alt-/", {{0, "\033q\033m\033/"}}, {"K:1000", "K:3200", "K:3500"}},
      {"Alt-1, Alt-!, Alt-0, Alt-=",
       {{0, "\0331\033!\0330\033="}},
       {"K:7800", "K:7800", "K:8100", "K:8300"}},
      {"Alt with punctuation",
       {{0, "\033;\033'\033`\033\\\033,\033?"}},
       {"K:2700", "K:2800", "K:2900", "K:2B00", "K:3300", "K:3500"}},
      {"Alt-Enter", {{0, "\033\r"}}, {"K:1C00"}},
      {"Alt with keys that have no Alt code",
       {{0, "\033 \033\t\033\x7f\033\x01"}},
       {unknown, unknown, unknown, unknown}},
      {"Alt with a character beyond ASCII", {{0, "\033\xc3\xa9"}}, {unknown}},
      {"... in pieces", {{0, "\033\xc3"}, {in_time, "\xa9x"}}, {unknown, "K:0078"}},
      {"Esc, Esc", {{0, "\033\033"}}, {esc, esc}},
      {"Esc, Alt-S", {{0, "\033\033s"}}, {esc, "K:1F00"}},
      {"Esc, Up", {{0, "\033\033[A"}}, {esc, key_word(key::kUp)}},
      {"Up", {{0, "\033[A"}}, {key_word(key::kUp)}},
      {"F1", {{0, "\033OP"}}, {key_word(key::kF1)}},
      // ESC [ and ESC O with nothing after them are Alt with [ and O.
      {"Alt-[", {{0, "\033["}, {late, "x"}}, {"K:1A00", "K:0078"}},
      {"Alt-O", {{0, "\033O"}}, {"K:1800"}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder({}, Charset{});
    EXPECT_EQ(decode(decoder, c.parts), c.events) << c.name;
  }
}

// A key that comes after the timeout is a key of its own also when nobody
// asked for the held Esc in between.
TEST(KeyDecoder, TheTimeoutCountsWhenTheNextBytesCome) {
  KeyDecoder decoder({}, Charset{});
  decoder.feed("\033", 0);
  decoder.feed("s", kEscapeTimeoutMs);
  std::vector<std::string> events;
  while (auto event = decoder.next(kEscapeTimeoutMs)) events.push_back(describe(*event));
  EXPECT_EQ(events, (std::vector<std::string>{key_word(key::kEsc), "K:0073"}));
}

std::string sgr(int button, int x, int y, bool press) {
  return "\033[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) +
         (press ? "M" : "m");
}
std::string x10(int button, int x, int y) {
  return std::string("\033[M") + static_cast<char>(button + 32) + static_cast<char>(x + 32) +
         static_cast<char>(y + 32);
}

TEST(KeyDecoder, MouseReports) {
  const struct {
    const char* name;
    std::vector<Part> parts;
    std::vector<std::string> events;
  } cases[] = {
      {"SGR click", {{0, sgr(0, 5, 3, true) + sgr(0, 5, 3, false)}}, {"M:click:2:4"}},
      {"X10 click", {{0, x10(0, 5, 3) + x10(3, 5, 3)}}, {"M:click:2:4"}},
      {"SGR wheel",
       {{0, sgr(64, 10, 5, true) + sgr(65, 80, 25, true)}},
       {"M:wheel-up:4:9", "M:wheel-down:24:79"}},
      {"X10 wheel",
       {{0, x10(64, 10, 5) + x10(65, 200, 100)}},
       {"M:wheel-up:4:9", "M:wheel-down:99:199"}},
      {"other buttons", {{0, sgr(1, 5, 3, true) + sgr(2, 5, 3, true) + x10(2, 5, 3)}}, {}},
      {"with shift", {{0, sgr(4, 5, 3, true)}}, {"M:click:2:4"}},
      {"motion", {{0, sgr(32, 5, 3, true)}}, {}},
      {"double click",
       {{0, sgr(0, 7, 7, true)}, {kDoubleClickMs, sgr(0, 7, 7, true)}},
       {"M:click:6:6", "M:double:6:6"}},
      {"too slow for a double click",
       {{0, sgr(0, 7, 7, true)}, {kDoubleClickMs + 1, sgr(0, 7, 7, true)}},
       {"M:click:6:6", "M:click:6:6"}},
      {"elsewhere", {{0, sgr(0, 7, 7, true) + sgr(0, 8, 7, true)}}, {"M:click:6:6", "M:click:6:7"}},
      {"three clicks",
       {{0, sgr(0, 7, 7, true) + sgr(0, 7, 7, true) + sgr(0, 7, 7, true)}},
       {"M:click:6:6", "M:double:6:6", "M:click:6:6"}},
      {"in pieces", {{0, "\033[<0;5"}, {5, ";3M"}}, {"M:click:2:4"}},
      {"key right behind", {{0, sgr(0, 5, 3, true) + "x"}}, {"M:click:2:4", "K:0078"}},
      {"broken report", {{0, "\033[<0;5M" + std::string("y")}}, {"K:0079"}},
      {"cut short", {{0, "\033[M!"}, {kEscapeTimeoutMs, "z"}}, {"K:007A"}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder({}, Charset{});
    EXPECT_EQ(decode(decoder, c.parts), c.events) << c.name;
  }
}

// A paste is text and never keys: line breaks, Esc and other control bytes
// inside it are dropped, also when the paste comes in pieces.
TEST(KeyDecoder, BracketedPasteIsTextOnly) {
  const struct {
    const char* name;
    std::vector<Part> parts;
    std::vector<std::string> events;
  } cases[] = {
      {"one line", {{0, "\033[200~hello\033[201~"}}, {"P:hello"}},
      {"line breaks",
       {{0, "\033[200~rm -rf x\r\nsecond\n\033[201~x"}},
       {"P:rm -rf xsecond", "K:0078"}},
      {"keys inside", {{0, "\033[200~a\033[Ab\033\tc\x7f\033[201~"}}, {"P:a[Abc"}},
      {"UTF-8", {{0, "\033[200~caf\xc3\xa9 \xe2\x82\xac\033[201~"}}, {"P:caf\x82 "}},
      {"in pieces",
       {{0, "\033[20"}, {5, "0~ab"}, {10, "c\033[2"}, {15, "01~d"}},
       {"P:ab", "P:c", "K:0064"}},
      {"long pause", {{0, "\033[200~ab"}, {400, "cd\033[201~"}}, {"P:ab", "P:cd"}},
      {"empty", {{0, "\033[200~\r\n\033[201~q"}}, {"K:0071"}},
      // A terminal that never ends the paste: typing counts again after a pause.
      {"never ended", {{0, "\033[200~ab"}, {kPasteTimeoutMs + 1, "q"}}, {"P:ab", "K:0071"}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder({}, Charset{});
    EXPECT_EQ(decode(decoder, c.parts), c.events) << c.name;
  }
}

TEST(KeyDecoder, SingleByteLocale) {
  Charset latin1;
  latin1.utf8 = false;
  for (int byte = 0x80; byte < 0x100; ++byte)
    latin1.single_byte[byte] = static_cast<char32_t>(byte);
  KeyDecoder decoder({}, latin1);
  EXPECT_EQ(decode(decoder, {{0,
                              "\xe9\xc7\xfc\xd1\xb0\xa0"
                              "a\xa4\033[A"}}),
            (std::vector<std::string>{"K:0082", "K:0080", "K:0081", "K:00A5", "K:00F8", "K:00FF",
                                      "K:0061", key_word(key::kUp)}));
  // A byte the locale has no character for is dropped.
  Charset plain;
  plain.utf8 = false;
  KeyDecoder c_locale({}, plain);
  EXPECT_EQ(decode(c_locale, {{0, "\xe9x"}}), std::vector<std::string>{"K:0078"});
}

// Typed and pasted characters become codes of the code page set last: a
// letter that it lacks is dropped, as any other character would be. From
// KOI8-R, whose letters are single bytes, the same.
TEST(KeyDecoder, CharactersBecomeCodesOfTheCodePage) {
  const std::string typed = "Дé\033[200~Жz\033[201~";
  const struct {
    CodePage page;
    std::vector<std::string> events;
  } cases[] = {
      {CodePage::cp437, {"K:0082", "P:z"}},
      {CodePage::cp866, {"K:0084", "P:\x86z"}},
      {CodePage::cp852, {"K:0082", "P:z"}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder({}, Charset{});
    decoder.set_code_page(c.page);
    EXPECT_EQ(decode(decoder, {{0, typed}}), c.events) << number_of(c.page);
  }
  Charset koi8;
  koi8.utf8 = false;
  koi8.single_byte[0xE4] = U'Д';
  koi8.single_byte[0xF6] = U'Ж';
  KeyDecoder decoder({}, koi8);
  decoder.set_code_page(CodePage::cp866);
  EXPECT_EQ(decode(decoder, {{0, "\xe4\033[200~\xf6\033[201~"}}),
            (std::vector<std::string>{"K:0084", "P:\x86"}));
}

TEST(KeyDecoder, ClearForgetsWhatWasTypedBlind) {
  KeyDecoder decoder({}, Charset{});
  decoder.feed("ab\033[", 0);
  decoder.clear();
  EXPECT_FALSE(decoder.next(1000));
  EXPECT_FALSE(decoder.deadline());
}

}  // namespace
}  // namespace vx::terminal
