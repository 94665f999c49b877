// The files of a held menu folder on Windows, where a held folder is its
// path: the path-based calls, unchanged.
#include <windows.h>

#include <cerrno>

#include "store/held_files.h"
#include "store/win32_system.h"

namespace vx {

HeldRead read_held_file(const TrustedFolder& folder, const std::string& name, const TrustedUser&,
                        std::size_t limit) {
  HeldRead read;
  if (!read_current_file(folder.path_of(name), limit, read.exists, read.bytes, read.error)) {
    if (read.error == 0) read.error = EIO;
  } else {
    read.error = 0;
  }
  return read;
}

FileStamp stamp_held_file(const TrustedFolder& folder, const std::string& name) {
  FileStamp stamp;
  // No access is asked for, only the file's information, so no other
  // program's sharing refuses it.
  OwnedHandle file(::CreateFileW(wide_path(folder.path_of(name)).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || ::GetFileInformationByHandle(file.get(), &info) == 0) {
    stamp.error = last_errno();
    return stamp;
  }
  stamp.exists = true;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  stamp.size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  // In steps of 100 nanoseconds.
  const std::uint64_t written = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
  stamp.written_seconds = static_cast<std::int64_t>(written / 10000000);
  stamp.written_nanoseconds = static_cast<std::int64_t>(written % 10000000 * 100);
  return stamp;
}

HeldLock::~HeldLock() = default;

int HeldLock::open(const TrustedFolder& folder, const std::string& name) {
  folder_ = &folder;
  name_ = name;
  return path_lock_.open(folder.path_of(name), std::string());
}

LockAttempt HeldLock::try_lock(int& error) {
  return path_lock_.try_lock(error);
}

void remove_stale_temporaries_at(const TrustedFolder& folder, const std::string& name) {
  remove_stale_temporaries(folder.path_of(name));
}

}  // namespace vx
