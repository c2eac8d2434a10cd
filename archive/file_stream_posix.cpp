/*
 * Wraps a POSIX file descriptor, kept in handle_, as a TStream, with folder and file helpers
 * alongside. Reading opens the file read-only. Creating opens it read-write, truncates it and sets
 * mode 0644. Read and Write loop until the whole count has moved, retrying on EINTR. Seek maps
 * SeekOrigin onto lseek.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archive/errors.h"
#include "archive/file_stream.h"

namespace infs {

TFileStream::TFileStream(const std::string& path, Mode mode) {
  if (mode == Mode::kReadDenyWrite) {
    handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) throw EFOpenError("Cannot open file " + path);
  } else {
    handle_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle_ < 0) throw EFCreateError("Cannot create file " + path);
  }
}

TFileStream::~TFileStream() {
  ::close(static_cast<int>(handle_));
}

// Loops because read may return fewer bytes than asked. A short total means end of file: asking
// 100 bytes with 30 left returns 30. Any error other than EINTR raises EReadError.
std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::read(static_cast<int>(handle_), static_cast<char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(kReadErrorText);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Unlike Read, an error or a zero-byte write ends the loop without raising, so the caller sees
// only a short count.
std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        ::write(static_cast<int>(handle_), static_cast<const char*>(buffer) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, SeekOrigin origin) {
  // Indexed by the SeekOrigin value, so the enum must keep the order begin, current, end.
  static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t result = ::lseek(static_cast<int>(handle_), static_cast<off_t>(offset),
                               kWhence[static_cast<int>(origin)]);
  // A failed lseek leaves the offset unchanged, so the current position is returned. Callers spot
  // the failure by comparing it with the position they asked for.
  if (result < 0) return ::lseek(static_cast<int>(handle_), 0, SEEK_CUR);
  return result;
}

// Recurses on the prefix before the last '/'. For "a/b/c" with only "a" present, it creates "a/b"
// and then "a/b/c". A slash at index 0 stops the recursion at the root. EEXIST from mkdir still
// counts as success.
bool ForceDirectories(const std::string& path) {
  struct stat info;
  if (path.empty()) return false;
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash != 0 && !ForceDirectories(path.substr(0, slash))) {
    return false;
  }
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// "a/b/c" gives "a/b". "/x" gives "", because the slash is at index 0.
std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of("/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// True only for regular files. Directories and other kinds give false.
bool FileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DeleteFileAt(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

}  // namespace infs
