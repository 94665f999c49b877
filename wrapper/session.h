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

// Whether a folder may hold the session folders of `user`: it belongs to
// that user and no one else may write to it, or it is sticky and belongs to
// the user or to root (as /tmp), so that no one else can rename or replace
// what is made in it.
bool trusted_base(const struct stat& info, uid_t user);

// The mark m puts in each session folder it makes: a regular file of the
// user, mode 0600, that holds the session's flock. A folder named like a
// session is m's only when it holds this mark; the name alone could be
// anyone's (m-photos).
constexpr const char* kSessionMarkName = ".m-session.lock";

// A folder of mode 0700 made for one session, named "m-" and six random
// characters, and held by a descriptor from the moment it is made: the menu
// is started in it, the script read and the folder removed through that
// descriptor, never by its path again, so a folder put in its place under
// the same name is never used. It is made under a name starting with "."
// and given its mark and locks before it is renamed, so no m takes a folder
// still being made for a stale one. While the object lives it holds an
// flock on the mark, which tells other sessions that its m is still
// running, and one on the folder, which is what an m of an earlier release
// looks at. When the object goes, so do the files m makes in the folder
// (the mark, the launch script, the menu's wrong-password report and a
// temporary file of writing either) and then
// the folder, but only when it holds nothing else: what a program of the
// user wrote there stays, with the folder and its m files.
class SessionFolder {
 public:
  SessionFolder() = default;
  SessionFolder(const SessionFolder&) = delete;
  SessionFolder& operator=(const SessionFolder&) = delete;
  ~SessionFolder();

  // Makes the folder below the first base that `user` may trust and that
  // takes one; false with errno set when none does.
  bool create(const std::vector<std::string>& bases, uid_t user);
  // Where it was made: for messages and for the script's lines only.
  const std::string& path() const { return path_; }

  // Makes the folder the working directory (fchdir).
  bool enter() const;
  // Reads a file of the folder: never through a link, and only a regular
  // file of the user. False with errno set when there is none or it is not
  // such a file (EPERM).
  bool read(const char* name, std::string& bytes) const;
  // Removes a file of the folder; true when it is gone or was never there.
  bool remove(const char* name) const;

 private:
  uid_t user_ = 0;
  int base_ = -1;  // the folder it was made in
  int fd_ = -1;
  int mark_ = -1;  // holds the flock that says this m still runs
  std::string name_;
  std::string path_;
};

// Removes the session folders of `user` below the bases whose m has ended
// without removing them (killed with SIGKILL, or a crash). A folder counts
// as such only when it is named like a session folder ("m-" and six
// characters; a link is not followed), belongs to the user, has mode 0700
// exactly, is on the file system of its base and is no mount point, holds
// the mark as m makes it (a regular file of the user, mode 0600, on the same
// file system) and both its flock and the mark's can be taken. Even then
// only the files m makes there are removed, one by one and never a folder
// inside, and then the empty folder; a folder holding anything else is left
// whole, its m files too. Returns how many folders went.
int remove_stale_sessions(const std::vector<std::string>& bases, uid_t user);

}  // namespace vx
