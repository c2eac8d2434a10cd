// Any bytes opened as an archive: loading, every entry read, seeks, digests. Failures must be
// exceptions, never crashes or reads outside the data. The seeds were packed with
// `infs pack --project-id {FUZZ-PROJECT}` in formats 0, 1 and 10.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "archive/compression_formats.h"
#include "archive/reader.h"

namespace {

constexpr int64_t kMostBytesPerEntry = 1 << 20;

void ReadEntry(infs::TINFSCustomReader& reader, int index) {
  infs::StreamPtr stream = reader.OpenStream(index);
  uint8_t buffer[4096];
  int64_t total = 0;
  std::size_t n;
  while (total < kMostBytesPerEntry && (n = stream->Read(buffer, sizeof buffer)) != 0) total += n;
  stream->Seek(total / 2, infs::SeekOrigin::kBegin);
  stream->Read(buffer, 100);
  stream->Seek(7, infs::SeekOrigin::kCurrent);
  stream->Seek(0, infs::SeekOrigin::kBegin);
  stream->Read(buffer, sizeof buffer);
}

void VerifyEntry(infs::TINFSCustomReader& reader, int index) {
  infs::ExtractOptions verify;
  verify.verify_only = true;
  reader.ExtractEntry(index, verify);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    infs::RegisterProjectFormat("{FUZZ-PROJECT}");
    return true;
  }();
  (void)registered;
  const std::span<const uint8_t> bytes(data, size);
  try {
    infs::ReaderOptions options;
    options.unique_names = size % 2 == 0;
    infs::TINFSMemoryReader reader(bytes, options);
    for (int i = 0; i < static_cast<int>(reader.entries().size()) && i < 64; ++i) {
      try {
        ReadEntry(reader, i);
        VerifyEntry(reader, i);
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
