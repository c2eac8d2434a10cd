/*
 * Wraps a Win32 file HANDLE, stored as an integer in handle_, as a TStream, with folder and file
 * helpers that accept both '\\' and '/'. Reading opens an existing file and lets other openers
 * read but not write. Creating replaces any file and shares nothing. Read and Write split large
 * counts into transfers of at most kLargestTransfer bytes, because the API counts are 32-bit. Seek
 * goes through SetFilePointerEx with 64-bit distances.
 */
#include <windows.h>

#include <algorithm>

#include "archive/errors.h"
#include "archive/file_stream.h"

namespace infs {
namespace {

// Reverses the reinterpret_cast the constructor uses to store the handle in handle_.
HANDLE AsHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = 1u << 30;

}  // namespace

TFileStream::TFileStream(const std::string& path, Mode mode) {
  HANDLE handle;
  if (mode == Mode::kReadDenyWrite) {
    // FILE_SHARE_READ lets others read but blocks writers. OPEN_EXISTING fails on a missing file
    // instead of creating it.
    handle = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw EFOpenError("Cannot open file " + path);
  } else {
    // Share mode 0 opens the file exclusively. CREATE_ALWAYS truncates an existing file.
    handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw EFCreateError("Cannot create file " + path);
  }
  handle_ = reinterpret_cast<std::intptr_t>(handle);
}

TFileStream::~TFileStream() {
  ::CloseHandle(AsHandle(handle_));
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    // A 3 GiB request becomes three 1 GiB ReadFile calls, so the DWORD cast never truncates.
    const DWORD want = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    if (!::ReadFile(AsHandle(handle_), static_cast<char*>(buffer) + done, want, &n, nullptr)) {
      throw EReadError(kReadErrorText);
    }
    // A successful synchronous read of zero bytes is end of file. It ends the loop with a short
    // total.
    if (n == 0) break;
    done += n;
  }
  return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
    // A failed call or a zero-byte write ends the loop without raising, so the caller gets a short
    // count.
    if (!::WriteFile(AsHandle(handle_), static_cast<const char*>(buffer) + done, want, &n,
                     nullptr) ||
        n == 0) {
      break;
    }
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  // Indexed by the SeekOrigin value, so it has the same order as the POSIX whence table.
  static constexpr DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  // On failure the pointer is queried with a zero move, so the current position is returned. This
  // matches the POSIX behaviour.
  if (!::SetFilePointerEx(AsHandle(handle_), distance, &result,
                          kMethod[static_cast<int>(origin)])) {
    distance.QuadPart = 0;
    ::SetFilePointerEx(AsHandle(handle_), distance, &result, FILE_CURRENT);
  }
  return result.QuadPart;
}

// For "C:\a\b" the recursion reaches "C:\a". That call's parent "C:" ends in ':', so no attempt is
// made to create the drive. Then "C:\a" and "C:\a\b" are created in turn.
bool ForceDirectories(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos && slash != 0) {
    const std::string parent = path.substr(0, slash);
    if (parent.back() != ':' && !ForceDirectories(parent)) return false;
  }
  return ::CreateDirectoryA(path.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

// Splits at the last '\\' or '/', whichever comes later. "C:\a/b" gives "C:\a".
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Anything that exists and is not a directory counts as a file.
bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DeleteFileAt(const std::string& path) {
  return ::DeleteFileA(path.c_str()) != 0;
}

}  // namespace infs
