// The data file's system calls on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "store/file_system.h"
#include "store/paths.h"
#include "store/replace_file.h"
#include "store/win32_system.h"

namespace vx {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handle_of(std::intptr_t value) {
  return reinterpret_cast<HANDLE>(value);
}

// Whether an open handle is a regular file: on disk, no folder, no link.
bool regular_file(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) != 0 &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

}  // namespace

bool read_current_file(const std::string& path, std::size_t limit, bool& exists, Bytes& bytes,
                       int& error) {
  exists = false;
  bytes.clear();
  const std::wstring wide = wide_path(path);
  OwnedHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    const DWORD code = ::GetLastError();
    // A link to a missing file is not a missing file: it is never replaced.
    // The attributes are the link's own, not its target's.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if ((code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) &&
        attributes == INVALID_FILE_ATTRIBUTES) {
      return true;
    }
    exists = true;
    // A folder is opened only with backup semantics: the error says denied.
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    error = folder ? EISDIR : errno_of(code);
    return false;
  }
  exists = true;
  if (!regular_file(file.get())) {
    error = ENODEV;
    return false;
  }
  LARGE_INTEGER size{};
  const std::size_t known = ::GetFileSizeEx(file.get(), &size) != 0 && size.QuadPart > 0
                                ? static_cast<std::size_t>(size.QuadPart)
                                : 0;
  bytes.resize(std::min(limit, known + 1));
  std::size_t got = 0;
  while (got < limit) {
    if (got == bytes.size()) bytes.resize(std::min(limit, got + std::max<std::size_t>(got, 4096)));
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
    DWORD read = 0;
    if (::ReadFile(file.get(), bytes.data() + got, chunk, &read, nullptr) == 0) {
      error = last_errno();
      bytes.clear();
      return false;
    }
    if (read == 0) break;
    got += read;
  }
  bytes.resize(got);
  return true;
}

LockFile::~LockFile() {
  if (handle_ == -1) return;
  // Closing the handle frees the lock too, but only some time later.
  ::UnlockFile(handle_of(handle_), 0, 0, 1, 0);
  ::CloseHandle(handle_of(handle_));
}

int LockFile::open(const std::string& lock_path, const std::string&) {
  // Opened for reading and writing, so that only those who may write in the
  // menu folder can open it, and hold it; a link there is opened as itself
  // and refused.
  HANDLE file =
      ::CreateFileW(wide_path(lock_path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_errno();
  if (!regular_file(file)) {
    ::CloseHandle(file);
    return EINVAL;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

LockAttempt LockFile::try_lock(int& error) {
  OVERLAPPED where{};
  if (::LockFileEx(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &where) != 0) {
    return LockAttempt::held;
  }
  const DWORD code = ::GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return LockAttempt::busy;
  error = errno_of(code);
  return LockAttempt::failed;
}

void remove_stale_temporaries(const std::string& path) {
  const std::string folder = folder_of(path);
  const std::string pattern = base_name(temporary_pattern(path));
  const std::string prefix = pattern.substr(0, pattern.size() - 6);
  const ProcessUser user;
  if (user.sid() == nullptr) return;
  const std::wstring wide_folder = wide_path(folder) + L"\\";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW((wide_folder + wide_path(prefix) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const std::size_t length = wide_path(pattern).size();
  const std::wstring wide_prefix = wide_path(prefix);
  do {
    // The search matches short 8.3 names too: the long name must fit.
    const std::wstring name = found.cFileName;
    if (name.size() != length || name.compare(0, wide_prefix.size(), wide_prefix) != 0) continue;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    const std::wstring full = wide_folder + name;
    if (owned_by(full, user.sid())) ::DeleteFileW(full.c_str());
  } while (::FindNextFileW(search, &found) != 0);
  ::FindClose(search);
}

int make_missing_folders(const std::string& folder) {
  const std::wstring wide = wide_path(folder);
  if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES || folder == "/" ||
      folder == "." || folder.empty()) {
    return 0;
  }
  if (const int error = make_missing_folders(folder_of(folder)); error != 0) return error;
  // The new folder takes the permissions of the one it is made in.
  if (::CreateDirectoryW(wide.c_str(), nullptr) != 0) return 0;
  const DWORD code = ::GetLastError();
  return code == ERROR_ALREADY_EXISTS ? 0 : errno_of(code);
}

int open_for_reading(const std::string& name) {
  if (name == "-") {
    // Standard input in text mode would turn CR LF into LF and stop at ^Z.
    ::_setmode(0, _O_BINARY);
    return 0;
  }
  return ::_wopen(wide_path(name).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

}  // namespace vx
