/*
 * Data written to the stream is deflated into a fixed buffer. Each time the buffer fills, and once
 * more at Finish, its bytes are scrambled with the key at their offset in the stored output and
 * written to the borrowed destination. The stream is write-only: Read throws, and Seek only
 * reports how many uncompressed bytes were taken. Finish must follow the last write to emit the
 * end of the zlib stream.
 */
#include "archive/deflate_stream.h"

#include <algorithm>

#include "archive/errors.h"
#include "archive/scrambling_key.h"

namespace infs {
namespace {

[[noreturn]] void RaiseZLibError(const z_stream& zstream, int code) {
  throw EZCompressionError(zstream.msg != nullptr ? zstream.msg : zError(code), code);
}

}  // namespace

TZCompressionStream::TZCompressionStream(TStream* destination, std::span<const uint8_t> key,
                                         int level)
    : destination_(destination), key_(key.begin(), key.end()) {
  if (destination_ == nullptr) throw EINFSNilSourceStream();
  const int code = deflateInit(&zstream_, level);
  if (code != Z_OK) RaiseZLibError(zstream_, code);
  zstream_.next_out = buffer_;
  zstream_.avail_out = kBufferSize;
}

TZCompressionStream::~TZCompressionStream() {
  deflateEnd(&zstream_);
}

std::size_t TZCompressionStream::Read(void*, std::size_t) {
  throw EZCompressionError(kInvalidZStreamText, 0);
}

int64_t TZCompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  if (offset != 0 || origin != SeekOrigin::kCurrent) {
    throw EZCompressionError(kInvalidZStreamText, 0);
  }
  // Seek(0, kCurrent) reports consumed_, the count of uncompressed bytes written, not of stored
  // bytes.
  return consumed_;
}

void TZCompressionStream::FlushBuffer() {
  const std::size_t n = kBufferSize - zstream_.avail_out;
  // stored_ is the offset of the buffer's first byte in the whole stored output, so the key
  // continues across flushes: the second full buffer is scrambled from offset kBufferSize.
  ApplyScramblingKey(std::span(buffer_, n), key_, stored_);
  destination_->WriteBuffer(buffer_, n);
  stored_ += static_cast<int64_t>(n);
  zstream_.next_out = buffer_;
  zstream_.avail_out = kBufferSize;
}

void TZCompressionStream::Deflate(int flush) {
  for (;;) {
    const int code = deflate(&zstream_, flush);
    // Z_BUF_ERROR only means deflate could make no progress in this call, so the loop goes on
    // rather than raising.
    if (code < 0 && code != Z_BUF_ERROR) RaiseZLibError(zstream_, code);
    if (zstream_.avail_out == 0) {
      FlushBuffer();
      continue;
    }
    // Without Z_FINISH the loop ends once all input is taken. With Z_FINISH it goes on until
    // deflate reports the stream end, flushing each full buffer on the way.
    if (flush == Z_FINISH ? code == Z_STREAM_END : zstream_.avail_in == 0) return;
  }
}

std::size_t TZCompressionStream::Write(const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const Bytef*>(buffer);
  for (std::size_t done = 0; done < count;) {
    // avail_in is a uInt, so large writes go in pieces of at most 2^30 bytes: a 3 GiB write
    // becomes three 1 GiB pieces.
    const std::size_t piece = std::min<std::size_t>(count - done, 1u << 30);
    zstream_.next_in = const_cast<Bytef*>(bytes + done);
    zstream_.avail_in = static_cast<uInt>(piece);
    Deflate(Z_NO_FLUSH);
    done += piece;
  }
  consumed_ += static_cast<int64_t>(count);
  return count;
}

void TZCompressionStream::Finish() {
  zstream_.avail_in = 0;
  Deflate(Z_FINISH);
  // Writes out what the last Deflate left in the partly filled buffer, possibly nothing.
  FlushBuffer();
}

}  // namespace infs
