// Atomic file replacement on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "store/paths.h"
#include "store/replace_file.h"
#include "store/win32_system.h"

namespace vx {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

WriteOutcome failed(WriteResult result, int error) {
  return WriteOutcome{result, error};
}

// Writes all bytes to the file and flushes them to disk; 0 or an errno value.
int write_flushed(HANDLE file, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (::WriteFile(file, bytes.data() + done, chunk, &written, nullptr) == 0) return last_errno();
    if (written == 0) return EIO;
    done += written;
  }
  return ::FlushFileBuffers(file) != 0 ? 0 : last_errno();
}

// A name of the temporary pattern that no file had a moment ago: its last
// six characters from a counter, the process and the clock.
std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name = temporary_pattern(path);
  unsigned long long seed = (static_cast<unsigned long long>(::GetCurrentProcessId()) << 32) ^
                            ::GetTickCount64() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
    name[i] = kDigits[seed % 36];
    seed = seed / 36 ^ (seed << 29);
  }
  return name;
}

// Whether a new file can be made in the folder: one is made there, and goes
// again when it is closed. Windows keeps who may do what in lists that only
// the attempt reads rightly.
int folder_takes_files(const std::string& folder) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string probe = temporary_name(folder + "/.velmarix-probe");
    HANDLE file = ::CreateFileW(
        wide_path(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      ::CloseHandle(file);
      return 0;
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) return last_errno();
  }
  return EEXIST;
}

// Gives the open file a list of rights that holds its user alone, as a new
// script is private on POSIX: nobody else can change it between its writing
// and its run. Gives 0 or an errno value.
int make_private(HANDLE file, PSID user) {
  const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user);
  std::vector<unsigned char> buffer(size);
  const PACL rights = reinterpret_cast<PACL>(buffer.data());
  if (::InitializeAcl(rights, size, ACL_REVISION) == 0 ||
      ::AddAccessAllowedAce(rights, ACL_REVISION, FILE_ALL_ACCESS, user) == 0) {
    return last_errno();
  }
  return errno_of(::SetSecurityInfo(file, SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, rights, nullptr));
}

// Whether the drive that holds `path` keeps owners and rights lists; when
// it cannot be asked, that it does.
bool keeps_rights(const std::wstring& path) {
  std::vector<wchar_t> root(32768);
  DWORD flags = 0;
  if (::GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())) == 0 ||
      ::GetVolumeInformationW(root.data(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) == 0) {
    return true;
  }
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

}  // namespace

RefusalOutcome replace_refusal(const std::string& path, FileMode) {
  const DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
      return RefusalOutcome{Refusal::not_a_file, EISDIR};
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return RefusalOutcome{Refusal::read_only, EACCES};
    }
  }
  // The new file is made beside the old one; a missing folder is made in
  // the nearest one that exists.
  std::string folder = folder_of(path);
  while (::GetFileAttributesW(wide_path(folder).c_str()) == INVALID_FILE_ATTRIBUTES &&
         folder != "/" && folder != ".") {
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) break;
    folder = folder_of(folder);
  }
  if (const int error = folder_takes_files(folder); error != 0) {
    return RefusalOutcome{Refusal::folder_not_writable, error};
  }
  return RefusalOutcome{};
}

WriteOutcome replace_file(const std::string& path, const Bytes& bytes, FileMode mode) {
  const RefusalOutcome refused = replace_refusal(path, mode);
  if (!refused.ok()) return failed(WriteResult::cannot_create, refused.error);
  std::string temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 8 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = temporary_name(path);
    // A new file that nobody else can open while it is written.
    file = ::CreateFileW(wide_path(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return failed(WriteResult::cannot_create, last_errno());
  int error = write_flushed(file, bytes);
  if (::CloseHandle(file) == 0 && error == 0) error = last_errno();
  if (error == 0 && ::MoveFileExW(wide_path(temp).c_str(), wide_path(path).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    error = last_errno();
  }
  if (error != 0) {
    ::DeleteFileW(wide_path(temp).c_str());
    return failed(WriteResult::write_failed, error);
  }
  return WriteOutcome{};
}

WriteOutcome write_script(const std::string& path, const Bytes& bytes) {
  const std::wstring wide = wide_path(path);
  // The script is its user's own: a link or a folder in its place is not
  // written through, and a read-only one is left alone, whatever rights
  // the user has.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD kNotAFile =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if ((attributes & kNotAFile) != 0) return failed(WriteResult::cannot_create, EISDIR);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return failed(WriteResult::cannot_create, EACCES);
    }
  }
  // Another user's script, written in place, would stay theirs to change
  // before it runs: it goes first, or nothing is written. A drive that keeps
  // no owners and rights (FAT) has no other user's file to fear.
  const bool rights = keeps_rights(wide);
  const ProcessUser user;
  if (rights && user.sid() == nullptr) return failed(WriteResult::cannot_create, EACCES);
  if (rights && attributes != INVALID_FILE_ATTRIBUTES && !owned_by(wide, user.sid()) &&
      ::DeleteFileW(wide.c_str()) == 0) {
    return failed(WriteResult::cannot_create, last_errno());
  }
  const DWORD access = rights ? GENERIC_WRITE | WRITE_DAC : GENERIC_WRITE;
  OwnedHandle file(::CreateFileW(wide.c_str(), access, kShareAll, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failed(WriteResult::cannot_create, last_errno());
  if (const int error = rights ? make_private(file.get(), user.sid()) : 0; error != 0) {
    return failed(WriteResult::cannot_create, error);
  }
  int error = write_flushed(file.get(), bytes);
  if (error != 0) {
    // A half script must never run: cut it back to nothing, or remove it.
    LARGE_INTEGER start{};
    const bool emptied = ::SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) != 0 &&
                         ::SetEndOfFile(file.get()) != 0;
    file.reset();
    if (!emptied) ::DeleteFileW(wide.c_str());
    return failed(WriteResult::write_failed, error);
  }
  if (!file.reset()) return failed(WriteResult::write_failed, last_errno());
  return WriteOutcome{};
}

RefusalOutcome replace_refusal_at(const TrustedFolder& folder, const std::string& name,
                                  FileMode mode) {
  return replace_refusal(folder.path_of(name), mode);
}

WriteOutcome replace_file_at(const TrustedFolder& folder, const std::string& name,
                             const Bytes& bytes, FileMode mode) {
  return replace_file(folder.path_of(name), bytes, mode);
}

}  // namespace vx
