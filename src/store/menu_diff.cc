// The differences between two stores, in words.
#include "store/menu_diff.h"

#include <algorithm>
#include <cstring>

#include "store/menu_text.h"

namespace vx {

namespace {

// A text field's text, up to its NUL.
template <std::size_t N>
std::string text_of(const char (&field)[N]) {
  const void* end = std::memchr(field, 0, N);
  return std::string(field, end != nullptr ? static_cast<const char*>(end) - field : N);
}

// Which record of one list goes with which of the other: by name in order,
// then what is left at the same place.
struct Pairing {
  std::vector<int> before_of;  // for each record after: its partner before, or -1
  std::vector<int> after_of;   // for each record before: its partner after, or -1
};

Pairing pair_by_name(const std::vector<std::string>& before,
                     const std::vector<std::string>& after) {
  Pairing pairing{std::vector<int>(after.size(), -1), std::vector<int>(before.size(), -1)};
  auto pair = [&pairing](std::size_t b, std::size_t a) {
    pairing.before_of[a] = static_cast<int>(b);
    pairing.after_of[b] = static_cast<int>(a);
  };
  for (std::size_t a = 0; a < after.size(); ++a) {
    for (std::size_t b = 0; b < before.size(); ++b) {
      if (pairing.after_of[b] < 0 && before[b] == after[a]) {
        pair(b, a);
        break;
      }
    }
  }
  for (std::size_t a = 0; a < after.size() && a < before.size(); ++a) {
    if (pairing.before_of[a] < 0 && pairing.after_of[a] < 0) pair(a, a);
  }
  return pairing;
}

// Which records after moved: the paired ones outside a longest run that
// keeps the order they had, so that one record taken out and put back
// elsewhere is the one that moved, and those it passed are not.
std::vector<bool> moved(const Pairing& pairing) {
  const std::vector<int>& from = pairing.before_of;
  const std::size_t n = from.size();
  std::vector<int> length(n, 0), previous(n, -1);
  int best = -1;
  for (std::size_t a = 0; a < n; ++a) {
    if (from[a] < 0) continue;
    length[a] = 1;
    for (std::size_t e = 0; e < a; ++e) {
      if (from[e] >= 0 && from[e] < from[a] && length[e] + 1 > length[a]) {
        length[a] = length[e] + 1;
        previous[a] = static_cast<int>(e);
      }
    }
    // Of runs as long, the one that ends last: a record taken from below
    // and put above the others is the one that moved.
    if (best < 0 || length[a] >= length[best]) best = static_cast<int>(a);
  }
  std::vector<bool> out(n, false);
  for (std::size_t a = 0; a < n; ++a) out[a] = from[a] >= 0;
  for (int a = best; a >= 0; a = previous[a]) out[a] = false;
  return out;
}

// "SUBJECT: KEY OLD -> NEW" for each field whose value differs.
void field_changes(const std::string& subject, const std::vector<TextField>& before,
                   const std::vector<TextField>& after, std::vector<std::string>& out) {
  for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i].value != after[i].value) {
      out.push_back(subject + ": " + after[i].key + " " + before[i].value + " -> " +
                    after[i].value);
    }
  }
}

std::string count_of(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The menus of a store and their entries, as the diff reads them.
struct MenuView {
  std::string name;   // up to its NUL, for pairing
  std::string shown;  // as the text writes it: "\"Editors\""
  std::vector<TextField> fields;
  std::vector<std::string> entry_names;
  std::vector<std::vector<TextField>> entries;
};

// The menus with their help lines as one more field, when `help` is given.
std::vector<MenuView> menus_of(const MenuStore& store, const HelpLines* help, CodePage page) {
  std::vector<MenuView> out;
  const int menus = std::min<int>(store.menu_count, kMaxMenus);
  for (int m = 0; m < menus; ++m) {
    MenuView view;
    view.name = text_of(store.menus[m].name);
    view.fields = menu_fields(store.menus[m], page);
    view.shown = view.fields[0].value;
    if (help != nullptr) view.fields.push_back({"help", quote_text(help->menus[m], page)});
    const int items = std::min<int>(store.menus[m].item_count, kMaxItems);
    for (int i = 0; i < items; ++i) {
      view.entry_names.push_back(text_of(store.items[m][i].name));
      view.entries.push_back(entry_fields(store.items[m][i], page));
      if (help != nullptr) {
        view.entries.back().push_back({"help", quote_text(help->entries[m][i], page)});
      }
    }
    out.push_back(std::move(view));
  }
  return out;
}

bool same_values(const std::vector<TextField>& a, const std::vector<TextField>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TextField& x, const TextField& y) { return x.value == y.value; });
}

// An entry by its menu and place.
struct Place {
  int menu;
  int entry;
};

}  // namespace

std::vector<std::string> menu_changes(const MenuStore& before, const MenuStore& after,
                                      const HelpLines* help_before, const HelpLines* help_after,
                                      CodePage page) {
  std::vector<std::string> out;
  field_changes("settings", settings_fields(before, page), settings_fields(after, page), out);
  field_changes("[exit]", entry_fields(before.exit_entry, page),
                entry_fields(after.exit_entry, page), out);
  field_changes("[saver]", entry_fields(before.saver_entry, page),
                entry_fields(after.saver_entry, page), out);

  const HelpLines none;
  const bool with_help = help_before != nullptr || help_after != nullptr;
  const std::vector<MenuView> old_menus = menus_of(
                                  before, with_help && !help_before ? &none : help_before, page),
                              new_menus = menus_of(
                                  after, with_help && !help_after ? &none : help_after, page);
  std::vector<std::string> old_names, new_names;
  for (const MenuView& menu : old_menus) old_names.push_back(menu.name);
  for (const MenuView& menu : new_menus) new_names.push_back(menu.name);
  const Pairing menus = pair_by_name(old_names, new_names);
  const std::vector<bool> menus_moved = moved(menus);

  // The entries of each menu that stays, paired within it; what is left is
  // removed or added, unless it went whole from one menu to another.
  std::vector<Pairing> entries(new_menus.size());
  std::vector<Place> removed, added;
  for (std::size_t a = 0; a < new_menus.size(); ++a) {
    const int b = menus.before_of[a];
    if (b < 0) continue;
    entries[a] = pair_by_name(old_menus[b].entry_names, new_menus[a].entry_names);
    for (std::size_t e = 0; e < entries[a].after_of.size(); ++e) {
      if (entries[a].after_of[e] < 0) removed.push_back({b, static_cast<int>(e)});
    }
    for (std::size_t e = 0; e < entries[a].before_of.size(); ++e) {
      if (entries[a].before_of[e] < 0) added.push_back({static_cast<int>(a), static_cast<int>(e)});
    }
  }
  // For each entry added: the place it came whole from in another menu.
  std::vector<Place> came_from(added.size(), Place{-1, -1});
  for (std::size_t i = 0; i < added.size(); ++i) {
    const auto& fields = new_menus[added[i].menu].entries[added[i].entry];
    for (Place& gone : removed) {
      if (gone.menu >= 0 && gone.menu != menus.before_of[added[i].menu] &&
          same_values(old_menus[gone.menu].entries[gone.entry], fields)) {
        came_from[i] = gone;
        gone.menu = -1;  // taken: it arrived in one menu only
        break;
      }
    }
  }

  for (std::size_t b = 0; b < old_menus.size(); ++b) {
    if (menus.after_of[b] >= 0) continue;
    out.push_back("menu " + old_menus[b].shown + ": removed, with " +
                  count_of(static_cast<int>(old_menus[b].entries.size()), "entry", "entries"));
  }
  for (std::size_t a = 0; a < new_menus.size(); ++a) {
    const MenuView& menu = new_menus[a];
    const std::string subject = "menu " + menu.shown;
    const int b = menus.before_of[a];
    if (b < 0) {
      out.push_back(subject + ": added as menu " + std::to_string(a + 1) + ", with " +
                    count_of(static_cast<int>(menu.entries.size()), "entry", "entries"));
      continue;
    }
    if (menus_moved[a]) {
      out.push_back(subject + ": moved from " + std::to_string(b + 1) + " to " +
                    std::to_string(a + 1));
    }
    field_changes(subject, old_menus[b].fields, menu.fields, out);
    const Pairing& pairing = entries[a];
    for (std::size_t e = 0; e < pairing.after_of.size(); ++e) {
      if (pairing.after_of[e] >= 0) continue;
      const bool went_elsewhere =
          std::any_of(came_from.begin(), came_from.end(), [&](const Place& place) {
            return place.menu == b && place.entry == static_cast<int>(e);
          });
      if (went_elsewhere) continue;  // told where it arrived
      out.push_back("entry " + old_menus[b].entries[e][0].value + " in " + subject + ": removed");
    }
    const std::vector<bool> entries_moved = moved(pairing);
    for (std::size_t e = 0; e < pairing.before_of.size(); ++e) {
      const std::string entry = "entry " + menu.entries[e][0].value + " in " + subject;
      const int from = pairing.before_of[e];
      if (from < 0) {
        std::string line = entry + ": added as entry " + std::to_string(e + 1);
        for (std::size_t i = 0; i < added.size(); ++i) {
          if (added[i].menu == static_cast<int>(a) && added[i].entry == static_cast<int>(e) &&
              came_from[i].menu >= 0) {
            line = entry + ": moved from menu " + old_menus[came_from[i].menu].shown;
          }
        }
        out.push_back(line);
        continue;
      }
      if (entries_moved[e]) {
        out.push_back(entry + ": moved from " + std::to_string(from + 1) + " to " +
                      std::to_string(e + 1));
      }
      field_changes(entry, old_menus[b].entries[from], menu.entries[e], out);
    }
  }
  return out;
}

}  // namespace vx
