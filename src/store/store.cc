// Reading and writing the data file.
#include "store/store.h"

#include <cstring>
#include <fstream>
#include <string>

#include "store/replace_file.h"

namespace vx {

namespace {

// Appends fields to a growing buffer with no tags or lengths between them, so the order of the
// calls is the format, and StreamReader has to be called in the same order.
class StreamWriter {
 public:
  void bytes(const void* data, std::size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  void word(std::uint16_t value) {
    // Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
    out_.push_back(static_cast<unsigned char>(value & 0xFF));
    out_.push_back(static_cast<unsigned char>(value >> 8));
  }
  template <std::size_t N>
  void text(const char (&field)[N]) {
    // The whole array goes out, including the terminator and whatever follows it, so a field's
    // width never depends on its text.
    bytes(field, N);
  }
  void entry(const ProgramEntry& e) {
    text(e.name);
    text(e.drive);
    text(e.directory);
    text(e.execute);
    text(e.protected_);
    text(e.return_to_menu);
    text(e.pause);
    text(e.arguments);
  }
  Bytes take() { return std::move(out_); }

 private:
  Bytes out_;
};

// Reads fields from a stream that may end anywhere: a field cut short takes
// the bytes there are as its first bytes and keeps the rest.
class StreamReader {
 public:
  explicit StreamReader(const Bytes& in) : in_(in) {}

  void bytes(void* data, std::size_t size) {
    // pos_ never passes in_.size(), so the subtraction cannot wrap; at the end of the stream n is
    // 0 and the destination is left untouched.
    std::size_t n = std::min(size, in_.size() - pos_);
    if (n > 0) std::memcpy(data, in_.data() + pos_, n);
    pos_ += n;
  }
  void skip(std::size_t size) { pos_ += std::min(size, in_.size() - pos_); }
  void word(std::uint16_t& value) {
    // Starts from the old value so that a cut-short word keeps its high byte: with 0x1234 held and
    // only 56 left in the stream, the result is 0x1256.
    unsigned char le[2] = {static_cast<unsigned char>(value & 0xFF),
                           static_cast<unsigned char>(value >> 8)};
    bytes(le, 2);
    value = static_cast<std::uint16_t>(le[0] | le[1] << 8);
  }
  template <std::size_t N>
  void text(char (&field)[N]) {
    bytes(field, N);
    // Everything else relies on the terminator.
    field[N - 1] = '\0';
  }
  void entry(ProgramEntry& e) {
    text(e.name);
    text(e.drive);
    text(e.directory);
    text(e.execute);
    text(e.protected_);
    text(e.return_to_menu);
    text(e.pause);
    text(e.arguments);
  }
  void menu(MenuEntry& m) {
    text(m.name);
    bytes(&m.item_count, 1);
    bytes(&m.spare, 1);
  }

 private:
  // A reference, not a copy: the stream must outlive the reader.
  const Bytes& in_;
  std::size_t pos_ = 0;
};

}  // namespace

Bytes encode_store(const MenuStore& store) {
  StreamWriter out;
  out.text(store.title);
  out.word(store.text_colour);
  out.word(store.frame_colour);
  out.word(store.item_colour);
  out.word(store.highlight_colour);
  out.text(store.program_password);
  out.text(store.config_password);
  out.entry(store.exit_entry);
  out.entry(store.saver_entry);
  out.word(static_cast<std::uint16_t>(store.saver_seconds));
  out.text(store.military_time);
  out.text(store.reset_highlight);
  out.bytes(&store.menu_count, 1);
  for (int m = 0; m < store.menu_count && m < kMaxMenus; ++m) {
    out.text(store.menus[m].name);
    out.bytes(&store.menus[m].item_count, 1);
    out.bytes(&store.menus[m].spare, 1);
  }
  // Entries follow all the menu headers, and the loop covers every menu slot, not just the first
  // menu_count; decode_store walks the slots the same way.
  for (int m = 0; m < kMaxMenus; ++m) {
    for (int k = 0; k < store.menus[m].item_count && k < kMaxItems; ++k)
      out.entry(store.items[m][k]);
  }
  return out.take();
}

void decode_store(MenuStore& store, const Bytes& stream) {
  StreamReader in(stream);
  in.text(store.title);
  in.word(store.text_colour);
  in.word(store.frame_colour);
  in.word(store.item_colour);
  in.word(store.highlight_colour);
  in.text(store.program_password);
  in.text(store.config_password);
  in.entry(store.exit_entry);
  in.entry(store.saver_entry);
  // Seeded with the current delay, so a stream that ends before this field leaves it as it was.
  std::uint16_t seconds = static_cast<std::uint16_t>(store.saver_seconds);
  in.word(seconds);
  // A negative delay would count as run out on every pass.
  store.saver_seconds = static_cast<std::int16_t>(seconds & 0x8000 ? 0 : seconds);
  in.text(store.military_time);
  in.text(store.reset_highlight);
  in.bytes(&store.menu_count, 1);
  int surplus_menus = 0;
  // The count is clamped before it is used as an index. The surplus headers still lie in the
  // stream and must be skipped, or the entries after them would be read from the wrong place: a
  // count of 18 with room for 16 skips 2 headers.
  if (store.menu_count > kMaxMenus) {
    surplus_menus = store.menu_count - kMaxMenus;
    store.menu_count = kMaxMenus;
  }
  for (int m = 0; m < store.menu_count; ++m) in.menu(store.menus[m]);
  in.skip(sizeof(MenuEntry) * static_cast<std::size_t>(surplus_menus));
  for (int m = 0; m < kMaxMenus; ++m) {
    MenuEntry& menu = store.menus[m];
    int surplus = 0;
    if (menu.item_count > kMaxItems) {
      surplus = menu.item_count - kMaxItems;
      menu.item_count = kMaxItems;
    }
    // For a slot past menu_count no header was read, so item_count is the one the store already
    // held.
    for (int k = 0; k < menu.item_count; ++k) in.entry(store.items[m][k]);
    in.skip(sizeof(ProgramEntry) * static_cast<std::size_t>(surplus));
  }
}

// Works on raw bytes, not on text: a count byte of 10 is 0x0A and also becomes two bytes.
Bytes expand_newlines(const Bytes& stream) {
  Bytes file;
  file.reserve(stream.size() + 16);
  for (unsigned char b : stream) {
    if (b == 0x0A) file.push_back(0x0D);
    file.push_back(b);
  }
  return file;
}

Bytes collapse_newlines(const Bytes& file) {
  Bytes stream;
  stream.reserve(file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one, or one at the very end, stays. A
    // stream's own 0D 0A is expanded to 0D 0D 0A, and here loses just the second 0D, so the round
    // trip is exact.
    if (file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A) continue;
    stream.push_back(file[i]);
  }
  return stream;
}

bool load_store(MenuStore& store, const char* file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) return false;
  // The longest stream any counts can ask for, every byte of it expanded:
  // whatever lies beyond is never read, so a huge file costs no memory.
  constexpr std::size_t kLongestStream =
      kFixedStreamSize + 255 * sizeof(MenuEntry) + kMaxMenus * 255 * sizeof(ProgramEntry);
  // Twice the stream length, since expansion at most doubles it.
  Bytes file(2 * kLongestStream);
  in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A file shorter than the buffer is the normal case: the read then stops early, and gcount tells
  // how many bytes are real.
  file.resize(static_cast<std::size_t>(in.gcount()));
  decode_store(store, collapse_newlines(file));
  return true;
}

bool save_store(Console& console, const MenuStore& store, const char* file_name) {
  WriteResult result = replace_file(file_name, expand_newlines(encode_store(store)), 0600);
  if (result == WriteResult::written) return true;
  std::string message =
      std::string(result == WriteResult::cannot_create ? "Error in creating file \""
                                                       : "Error in writing file \"") +
      file_name + "\"!";
  console.put_text(message.c_str());
  console.read_key();
  return false;
}

}  // namespace vx
