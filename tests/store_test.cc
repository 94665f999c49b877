// The data file: record stream layout, newline expansion, partial and odd
// files, and safe saving.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>

#include "menu_fixture.h"
#include "shell/saving.h"
#include "store/codec.h"
#include "store/data_file.h"

namespace vx {
namespace {

using test::add_menu;

MenuStore colour_store() {
  return default_store(kColourDefaults);
}

TEST(RecordStream, DefaultStoreIs319BytesWithoutLineFeeds) {
  MenuStore store = colour_store();
  Bytes stream = encode_store(store);
  ASSERT_EQ(stream.size(), 319u);
  EXPECT_EQ(expand_newlines(stream), stream);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data())), "M A I N   M E N U");
  // Colour words: character byte first, then attribute.
  EXPECT_EQ(stream[64], 0x00);
  EXPECT_EQ(stream[65], 0x07);
  EXPECT_EQ(stream[67], 0x06);
  EXPECT_EQ(stream[71], 0x6E);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[104])), "Exit to Dos");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[208])), "Screen Saver");
  EXPECT_EQ(stream[104 + 30], 'c');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&stream[104 + 64])), "cls");
  EXPECT_EQ(stream[104 + 98], 'n');   // exit entry: return_to_menu n
  EXPECT_EQ(stream[208 + 98], 'y');   // saver: return_to_menu y
  EXPECT_EQ(stream[208 + 100], 'y');  // saver: pause y
  EXPECT_EQ(stream[318], 0);          // menu_count
}

TEST(RecordStream, MenusThenEachMenusEntriesInOrder) {
  MenuStore store = colour_store();
  add_menu(store, "Alpha", {"a0", "a1"});
  add_menu(store, "Beta", {"b0"});
  Bytes stream = encode_store(store);
  ASSERT_EQ(stream.size(), 319u + 2 * 32 + 3 * 104);
  EXPECT_EQ(stream[318], 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(&stream[319]), "Alpha");
  EXPECT_EQ(stream[319 + 30], 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(&stream[351]), "Beta");
  EXPECT_STREQ(reinterpret_cast<const char*>(&stream[383]), "a0");
  EXPECT_STREQ(reinterpret_cast<const char*>(&stream[383 + 104]), "a1");
  EXPECT_STREQ(reinterpret_cast<const char*>(&stream[383 + 208]), "b0");

  MenuStore back = colour_store();
  decode_store(back, stream);
  EXPECT_TRUE(test::same_store(back, store));
}

TEST(NewlineExpansion, RoundTripsEveryTrickyByteRun) {
  const std::vector<Bytes> cases = {
      {}, {0x0A}, {0x0D}, {0x0D, 0x0A}, {0x0A, 0x0A}, {0x1A, 0x0D, 0x00}, {0x0D, 0x0D, 0x0A, 0x0A},
  };
  for (const Bytes& stream : cases) {
    Bytes file = expand_newlines(stream);
    std::size_t feeds = static_cast<std::size_t>(std::count(stream.begin(), stream.end(), 0x0A));
    EXPECT_EQ(file.size(), stream.size() + feeds);
    EXPECT_EQ(collapse_newlines(file), stream);
  }
  EXPECT_EQ(expand_newlines({0x0D, 0x0A}), (Bytes{0x0D, 0x0D, 0x0A}));
  EXPECT_EQ(collapse_newlines({0x0D, 0x0D, 0x0A}), (Bytes{0x0D, 0x0A}));
}

// Values whose bytes meet the newline expansion, and the fields behind them.
TEST(NewlineExpansion, CountsAndDelaysRoundTripThroughTheFile) {
  struct Case {
    int menus, items;
    std::int16_t seconds;
    std::size_t extra;  // bytes the expansion adds
  };
  const Case cases[] = {
      {10, 0, 0, 1},      // menu_count 10
      {1, 10, 0, 1},      // item_count 10
      {1, 0, 13, 0},      // 0x0D 0x00
      {1, 0, 26, 0},      // 0x1A 0x00
      {1, 0, 0x0A0D, 1},  // 0x0D 0x0A stored as 0x0D 0x0D 0x0A
      {1, 0, 10, 1},      // 0x0A 0x00
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.menus << " menus, " << c.items << " items, " << c.seconds);
    MenuStore store = colour_store();
    for (int m = 0; m < c.menus; ++m) {
      std::vector<std::string> entries;
      for (int k = 0; k < (m == 0 ? c.items : 0); ++k) entries.push_back(test::numbered("e", k));
      add_menu(store, test::numbered("menu", m), entries);
    }
    store.saver_seconds = c.seconds;
    set_text(store.military_time, "y");
    Bytes stream = encode_store(store);
    Bytes file = expand_newlines(stream);
    EXPECT_EQ(file.size(), stream.size() + c.extra);
    MenuStore back = colour_store();
    decode_store(back, collapse_newlines(file));
    EXPECT_TRUE(test::same_store(back, store));
  }
}

TEST(DecodeStore, PartialFilesKeepWhatTheyDoNotReach) {
  MenuStore full = colour_store();
  add_menu(full, "First", {"one"});
  add_menu(full, "Second", {"two", "three"});
  set_text(full.title, "Other");
  full.text_colour = 0x1F00;
  Bytes stream = encode_store(full);

  // Empty file: everything stays.
  MenuStore store = colour_store();
  decode_store(store, {});
  MenuStore fresh = colour_store();
  EXPECT_TRUE(test::same_store(store, fresh));

  // Ends inside the title: the bytes there are replace the start only.
  store = colour_store();
  decode_store(store, Bytes(stream.begin(), stream.begin() + 3));
  EXPECT_STREQ(store.title, "Oth I N   M E N U");

  // Ends inside a colour word: the low (character) byte only.
  store = colour_store();
  decode_store(store, Bytes(stream.begin(), stream.begin() + 65));
  EXPECT_EQ(store.text_colour, 0x0700);

  // Ends inside the menus: menus read so far, rows empty, count as read.
  store = colour_store();
  decode_store(store, Bytes(stream.begin(), stream.begin() + 319 + 32 + 10));
  EXPECT_EQ(store.menu_count, 2);
  EXPECT_STREQ(store.menus[0].name, "First");
  EXPECT_STREQ(store.menus[1].name, "Second");
  EXPECT_EQ(store.menus[1].item_count, 0);
  EXPECT_FALSE(named(store.items[0][0].name));

  // Bytes after the last entry are ignored.
  Bytes longer = stream;
  longer.insert(longer.end(), 50, 'x');
  store = colour_store();
  decode_store(store, longer);
  EXPECT_EQ(encode_store(store), stream);
}

TEST(DecodeStore, OddFilesAreMadeSafe) {
  MenuStore source = colour_store();
  add_menu(source, "A", {"x"});
  Bytes stream = encode_store(source);

  // A title without a terminator gets one in its last byte.
  Bytes no_nul = stream;
  std::fill(no_nul.begin(), no_nul.begin() + 64, 'T');
  MenuStore store = colour_store();
  decode_store(store, no_nul);
  EXPECT_EQ(std::strlen(store.title), 63u);

  // A negative delay counts as never.
  Bytes negative = stream;
  negative[312] = 0xFF;
  negative[313] = 0xFF;
  store = colour_store();
  decode_store(store, negative);
  EXPECT_EQ(store.saver_seconds, 0);
}

TEST(DecodeStore, CountsAbove16AreClampedAndSurplusRecordsSkipped) {
  // 17 menus, the first with 18 entries: the reader keeps 16 of each and
  // finds the second menu's entries in their place behind the surplus.
  Bytes stream = encode_store(colour_store());
  stream[318] = 17;
  auto menu = [](const char* name, std::uint8_t count) {
    Bytes b(32, 0);
    std::memcpy(b.data(), name, std::strlen(name));
    b[30] = count;
    return b;
  };
  auto entry = [](const std::string& name) {
    Bytes b(104, 0);
    std::memcpy(b.data(), name.data(), name.size());
    return b;
  };
  Bytes m0 = menu("big", 18), m1 = menu("next", 1);
  stream.insert(stream.end(), m0.begin(), m0.end());
  stream.insert(stream.end(), m1.begin(), m1.end());
  for (int i = 2; i < 17; ++i) {
    Bytes mi = menu(test::numbered("m", i).c_str(), 0);
    stream.insert(stream.end(), mi.begin(), mi.end());
  }
  for (int k = 0; k < 18; ++k) {
    Bytes e = entry(test::numbered("big", k));
    stream.insert(stream.end(), e.begin(), e.end());
  }
  Bytes e = entry("next0");
  stream.insert(stream.end(), e.begin(), e.end());

  MenuStore store = colour_store();
  decode_store(store, stream);
  EXPECT_EQ(store.menu_count, 16);
  EXPECT_EQ(store.menus[0].item_count, 16);
  EXPECT_STREQ(store.items[0][15].name, "big15");
  EXPECT_STREQ(store.menus[15].name, "m15");
  EXPECT_STREQ(store.items[1][0].name, "next0");
}

template <std::size_t N>
bool terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

// No file may crash the reader or leave the store unsafe for the rest of the
// program: counts within 16, every text terminated, no negative delay.
TEST(DecodeStore, RandomFilesLeaveASafeStore) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    Bytes file(random() % 40000);
    for (unsigned char& b : file) b = static_cast<unsigned char>(random());
    if (file.size() > 318 && round % 2 == 0) file[318] = static_cast<unsigned char>(random() % 20);
    MenuStore store = colour_store();
    decode_store(store, collapse_newlines(file));
    ASSERT_LE(store.menu_count, 16);
    ASSERT_GE(store.saver_seconds, 0);
    ASSERT_TRUE(terminated(store.title));
    ASSERT_TRUE(terminated(store.config_password));
    for (int m = 0; m < kMaxMenus; ++m) {
      ASSERT_LE(store.menus[m].item_count, 16);
      ASSERT_TRUE(terminated(store.menus[m].name));
      for (int k = 0; k < kMaxItems; ++k) ASSERT_TRUE(terminated(store.items[m][k].execute));
    }
  }
}

class DataFileTest : public test::TempDirTest {};

TEST_F(DataFileTest, SaveWritesExpandedBytesWithPrivateModeAndLoadReadsThemBack) {
  test::Screen screen;
  MenuStore store = colour_store();
  std::vector<std::string> ten(10, "e");
  add_menu(store, "Ten", ten);
  ASSERT_TRUE(save_store(store, kDataFileName).ok());
  Bytes file = read_bytes(kDataFileName);
  EXPECT_EQ(file, expand_newlines(encode_store(store)));
  EXPECT_EQ(file.size(), 319u + 32 + 10 * 104 + 1);
  if (const auto mode = test::file_mode(kDataFileName)) {
    EXPECT_EQ(*mode, 0600u);
  }

  MenuStore back = colour_store();
  EXPECT_TRUE(load_store(back, kDataFileName));
  EXPECT_TRUE(test::same_store(back, store));
}

TEST_F(DataFileTest, MissingFileLeavesTheStore) {
  MenuStore store = colour_store();
  EXPECT_FALSE(load_store(store, kDataFileName));
  MenuStore fresh = colour_store();
  EXPECT_TRUE(test::same_store(store, fresh));
}

TEST_F(DataFileTest, AnExistingFileKeepsItsMode) {
  test::Screen screen;
  write_bytes(kDataFileName, {1, 2, 3});
  if (!test::file_mode(kDataFileName)) GTEST_SKIP() << "Windows keeps no permission bits";
  ::chmod(kDataFileName, 0640);
  ASSERT_TRUE(save_store(colour_store(), kDataFileName).ok());
  EXPECT_EQ(test::file_mode(kDataFileName), 0640u);
}

// Read-only counts for root too: the message names the file, one key is
// awaited, and the old contents stay whole.
TEST_F(DataFileTest, ReadOnlyFileIsNotReplaced) {
  test::Screen screen;
  const Bytes old = {'o', 'l', 'd'};
  write_bytes(kDataFileName, old);
  ::chmod(kDataFileName, 0444);
  DataFile file(kDataFileName);
  MenuStore store = colour_store();
  EXPECT_EQ(file.load(store).result, LoadResult::loaded);
  screen.console.move_cursor(1, 1);
  screen.backend.push_key('x');
  EXPECT_FALSE(save_data_file(screen.console, file, colour_store()));
  EXPECT_EQ(screen.row(1).substr(0, 38), "Error in creating file \"velmarix.dat\"!");
  EXPECT_TRUE(screen.backend.script_done());
  EXPECT_EQ(read_bytes(kDataFileName), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}
}  // namespace
}  // namespace vx
