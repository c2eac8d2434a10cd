// Exception classes of the archive code. Every failure travels as one of these, with a fixed
// message text that the shell shows to the user as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace infs {

// Failures of the byte streams themselves.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// Failures of the archive reader.
class EINFSException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EINFSNilSourceStream : public EINFSException {
 public:
  EINFSNilSourceStream() : EINFSException("Error: SourceStream is NIL.") {}
};
class EINFSInvalidStreamOperation : public EINFSException {
 public:
  using EINFSException::EINFSException;
};
class EINFSDecompressionError : public EINFSException {
 public:
  using EINFSException::EINFSException;
};

// Failures of the zlib adapters; `code` is zlib's return code (0 for misuse of the stream).
class EZLibError : public std::runtime_error {
 public:
  EZLibError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};
class EZDecompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};
class EZCompressionError : public EZLibError {
 public:
  using EZLibError::EZLibError;
};

// Message texts shared by several places.
inline constexpr const char* kReadErrorText = "Stream read error";
inline constexpr const char* kWriteErrorText = "Stream write error";
inline constexpr const char* kInvalidZStreamText = "Invalid ZStream operation!";
inline constexpr const char* kInvalidPropertyText = "Invalid property value";
inline constexpr const char* kReadOnlyStreamText =
    "Invalid stream operation. Cannot write to a read-only stream.";
inline constexpr const char* kFixedSizeText = "Stream.SetSize Error: This stream is fixed in size.";

}  // namespace infs
