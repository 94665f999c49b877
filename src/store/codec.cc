// The data file's bytes to the store and back.
#include "store/codec.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

// The field order of the record stream, written once for both directions:
// `Io` is a writer over a const store or a reader over a mutable one, and
// `field` takes a text or flag field, a 16-bit word or a byte.
template <typename Io, typename... Fields>
void visit_fields(Io& io, Fields&... fields) {
  (io.field(fields), ...);
}

template <typename Entry, typename Io>
void visit_entry(Entry& e, Io& io) {
  visit_fields(io, e.name, e.drive, e.directory, e.execute, e.protected_, e.return_to_menu, e.pause,
               e.arguments);
}

template <typename Store, typename Io>
void visit_store(Store& store, Io& io) {
  visit_fields(io, store.title, store.text_colour, store.frame_colour, store.item_colour,
               store.highlight_colour, store.program_password, store.config_password);
  visit_entry(store.exit_entry, io);
  visit_entry(store.saver_entry, io);
  visit_fields(io, store.saver_seconds, store.military_time, store.reset_highlight,
               store.menu_count);
  io.records(store.menus, store.menu_count,
             [&io](auto& menu) { visit_fields(io, menu.name, menu.item_count, menu.spare); });
  // The count of each row is the one in the store at this point: just read
  // for the menus below menu_count, still 0 for the others.
  for (int m = 0; m < kMaxMenus; ++m) {
    io.records(store.items[m], store.menus[m].item_count,
               [&io](auto& entry) { visit_entry(entry, io); });
  }
}

class StreamWriter {
 public:
  template <std::size_t N>
  void field(const char (&text)[N]) {
    bytes(text, N);
  }
  void field(std::uint8_t value) { out_.push_back(value); }
  void field(std::int16_t value) { field(static_cast<std::uint16_t>(value)); }
  // Low byte first.
  void field(std::uint16_t value) {
    out_.push_back(static_cast<unsigned char>(value & 0xFF));
    out_.push_back(static_cast<unsigned char>(value >> 8));
  }
  template <typename T, std::size_t N, typename Visit>
  void records(const T (&slots)[N], std::uint8_t count, Visit visit) {
    for (std::size_t i = 0; i < std::min<std::size_t>(count, N); ++i) visit(slots[i]);
  }
  Bytes take() { return std::move(out_); }

 private:
  void bytes(const void* data, std::size_t size) {
    auto p = static_cast<const unsigned char*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  Bytes out_;
};

// Reads fields from a stream that may end anywhere: a field cut short takes
// the bytes there are as its first bytes and keeps the rest.
class StreamReader {
 public:
  explicit StreamReader(const Bytes& in) : in_(in) {}

  template <std::size_t N>
  void field(char (&text)[N]) {
    bytes(text, N);
    // A field is kept whole, bytes after its terminator included; only one
    // without any terminator gets one, since everything else relies on it.
    // A zero last byte, the usual case, settles it without a search.
    if (text[N - 1] != '\0' && std::memchr(text, '\0', N) == nullptr) text[N - 1] = '\0';
  }
  void field(std::uint8_t& value) { bytes(&value, 1); }
  void field(std::int16_t& value) { word(value); }
  void field(std::uint16_t& value) { word(value); }
  // Counts above the slots are clamped; the surplus records are skipped so
  // that the fields behind them are read from their place.
  template <typename T, std::size_t N, typename Visit>
  void records(T (&slots)[N], std::uint8_t& count, Visit visit) {
    std::size_t surplus = 0;
    if (count > N) {
      surplus = count - N;
      count = static_cast<std::uint8_t>(N);
    }
    for (std::size_t i = 0; i < count; ++i) visit(slots[i]);
    skip(sizeof(T) * surplus);
  }
  // Whether every field read so far was there whole.
  bool whole() const { return !short_; }

 private:
  // Low byte first; a word cut short keeps its old high byte.
  template <typename Word>
  void word(Word& value) {
    auto bits = static_cast<std::uint16_t>(value);
    unsigned char le[2] = {static_cast<unsigned char>(bits & 0xFF),
                           static_cast<unsigned char>(bits >> 8)};
    bytes(le, 2);
    value = static_cast<Word>(le[0] | le[1] << 8);
  }
  void bytes(void* data, std::size_t size) {
    std::size_t n = std::min(size, in_.size() - pos_);
    if (n < size) short_ = true;
    if (n > 0) std::memcpy(data, in_.data() + pos_, n);
    pos_ += n;
  }
  void skip(std::size_t size) {
    if (size > in_.size() - pos_) short_ = true;
    pos_ += std::min(size, in_.size() - pos_);
  }

  const Bytes& in_;
  std::size_t pos_ = 0;
  bool short_ = false;
};

}  // namespace

Bytes encode_store(const MenuStore& store) {
  StreamWriter out;
  visit_store(store, out);
  return out.take();
}

bool decode_store(MenuStore& store, const Bytes& stream) {
  StreamReader in(stream);
  visit_store(store, in);
  // A negative delay would count as run out on every pass.
  if (store.saver_seconds < 0) store.saver_seconds = 0;
  return in.whole();
}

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
    if (file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A) continue;
    stream.push_back(file[i]);
  }
  return stream;
}

std::size_t longest_data_file() {
  return 2 * (kFixedStreamSize + 255 * sizeof(MenuEntry) + kMaxMenus * 255 * sizeof(ProgramEntry));
}

}  // namespace vx
