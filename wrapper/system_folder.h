// The folder of a menu that every user gets, as vxsetup --system gives it to
// root. A folder that was another user's is taken from them whole: first the
// folder, through a descriptor held from a folder above that the trust rule
// passes for root, so that they can put nothing more in it; then its files.
// A file of theirs is not given to root in place, since a descriptor they
// kept open for writing would still write it: it is copied into a new file
// of root's that takes its name. A lock of theirs, or any other file of
// theirs, is removed, so that a lock they hold holds no save of root's up.
#pragma once

#include <string>

#include "store/trust.h"

namespace vx {

class SystemFolder {
 public:
  SystemFolder() = default;
  ~SystemFolder();
  SystemFolder(const SystemFolder&) = delete;
  SystemFolder& operator=(const SystemFolder&) = delete;

  // Holds the folder at the absolute `path`, making it when missing, in a
  // folder above that the trust rule passes for root (missing ones are made
  // mode 0755), and gives it to root: owner and group root, mode 0755, no
  // ACL. Gives "" or why it cannot, as a line for stderr after "vxsetup: ".
  std::string take(const std::string& path);

  // Gives the files of the held folder to root. The data file, the hash
  // file and the help file end up root's, mode 0644, without ACLs: root's own are kept, others
  // are copied into new files. A link or anything but a regular file in
  // their place, a file with more than one name (it may be another file too)
  // or one larger than any menu's is refused, and nothing is changed then.
  // Another user's lock or other leftover is removed; another user's folder
  // in it is refused. Gives "" or why not, as take does.
  std::string take_files();

  // Whether the folder holds anything of that name.
  bool holds(const char* name) const;

  // Whether take or take_files changed anything: made the folder, gave it
  // or a file another owner, mode or ACL, copied or removed a file. A
  // folder that was in order already is left exactly as it was.
  bool changed() const { return changed_; }

  // The folder's path as held, without "." parts or slashes at the end.
  const std::string& path() const { return path_; }

 private:
  // What becomes of one name in the folder.
  enum class Step {
    keep,    // root's own, or nothing the menu reads
    give,    // root's menu file: mode 0644, no ACL
    copy,    // another's menu file: a new file of root's takes its name
    remove,  // another's lock or leftover
  };
  struct Entry {
    std::string name;
    Step step;
  };

  // Decides an entry's step, or gives why the folder is refused.
  std::string judge(Entry& entry, const TrustedUser& root) const;
  // Takes the step; "" or why it failed.
  std::string apply(const Entry& entry);
  std::string too_large(const std::string& shown) const;

  int fd_ = -1;  // the folder, opened for reading
  std::string path_;
  bool changed_ = false;
};

}  // namespace vx
