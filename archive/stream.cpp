/*
 * Base behaviour for streams: Write and SetSize raise, so a stream is read-only and fixed-size
 * unless it overrides them.
 */
#include "archive/stream.h"

#include "archive/errors.h"

namespace infs {

std::size_t TStream::Write(const void*, std::size_t) {
  throw EINFSInvalidStreamOperation(kReadOnlyStreamText);
}

void TStream::SetSize(int64_t) {
  throw EINFSInvalidStreamOperation(kFixedSizeText);
}

int64_t TStream::Size() {
  // This costs three seeks and puts the caller's position back afterwards.
  const int64_t position = Seek(0, SeekOrigin::kCurrent);
  const int64_t size = Seek(0, SeekOrigin::kEnd);
  Seek(position, SeekOrigin::kBegin);
  return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
  // A zero count never calls Read.
  if (count != 0 && Read(buffer, count) != count) throw EReadError(kReadErrorText);
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(kWriteErrorText);
}

}  // namespace infs
