// Where a session of m keeps its launch scripts, and which menu folders it
// will use. The menu folder may be shared by many users and sessions, so the
// script the menu writes for one session goes to a folder of that session
// alone: no other session can read it, replace it or have it run.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "wrapper/environment.h"

namespace vx {

// Where the session folder may go, best first: $XDG_RUNTIME_DIR when it is
// an absolute path to an existing folder owned by `user`, then $TMPDIR when
// it is absolute, then /tmp.
std::vector<std::string> session_folder_bases(const Getenv& getenv, uid_t user);

// A folder of mode 0700 made for one session (mkdtemp), removed with all it
// holds when the object goes.
class SessionFolder {
 public:
  SessionFolder() = default;
  SessionFolder(const SessionFolder&) = delete;
  SessionFolder& operator=(const SessionFolder&) = delete;
  ~SessionFolder();

  // Makes the folder below the first base that takes one; false with errno
  // set when none does.
  bool create(const std::vector<std::string>& bases);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Why m will not use a folder or a data file, as the rest of a sentence
// ("is writable by every user (mode 0777)"), or "" when it may: one that
// every user may write to, sticky or not, or one that belongs to neither
// root nor `user` could hold menus that someone else has put there.
std::string unsafe_because(const struct stat& info, uid_t user);

// The one-line message that refuses the menu folder (and, when it exists,
// the data file in it); "" when both may be used.
std::string menu_folder_refusal(const std::string& folder, const std::string& data_file,
                                uid_t user);

}  // namespace vx
