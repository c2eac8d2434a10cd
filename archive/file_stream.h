// A stream over a disk file, with 64-bit positions in both trees. Opening for reading denies
// writes to other openers (on Windows; POSIX has no share modes).
#pragma once

#include <cstdint>
#include <string>

#include "archive/stream.h"

namespace infs {

class TFileStream final : public TStream {
 public:
  enum class Mode { kReadDenyWrite, kCreate };

  // Raises EFOpenError "Cannot open file <path>" or EFCreateError "Cannot create file <path>".
  TFileStream(const std::string& path, Mode mode);
  ~TFileStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 private:
  std::intptr_t handle_;
};

// Creates a folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& path);
// The path without its last component ("" when there is no separator).
std::string ParentFolder(const std::string& path);
bool FileExists(const std::string& path);
bool DeleteFileAt(const std::string& path);

}  // namespace infs
