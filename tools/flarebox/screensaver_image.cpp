/*
 * Builds a screensaver by copying the stub into the output, then writing a blank locator record
 * followed by the archive, either in the same file or in a ".dat" file beside it. One running
 * checksum and covered length go from the stub copy on through the archive bytes. The record is
 * filled in only after the archive is written, so the stub must be copied before
 * WriteRecordAndArchive runs. The checksum covers the stub and the archive but never the record's
 * own bytes.
 */
#include "tools/flarebox/screensaver_image.h"

#include <limits>
#include <stdexcept>
#include <vector>

#include "saver/integrity_checksum.h"
#include "saver/project_loader.h"
#include "archive/archive_format.h"
#include "archive/file_stream.h"

namespace flarebox {
namespace {

using infs::SeekOrigin;
using infs::TFileStream;

// Reads are done in blocks of 1 MiB.
constexpr std::size_t kBlockSize = 1 << 20;

// Copies `from` to its end into `to`, adding the bytes to the checksum.
void CopyCounted(infs::TStream& from, infs::TStream* to, stub::IntegrityChecksum& sum) {
  std::vector<uint8_t> block(kBlockSize);
  std::size_t n;
  while ((n = from.Read(block.data(), block.size())) != 0) {
    if (to != nullptr) to->WriteBuffer(block.data(), n);
    // Both the checksum and the length grow only by the bytes actually read, so a short last block
    // counts exactly.
    sum.checksum = stub::UpdateIntegrityChecksum(sum.checksum, std::span(block.data(), n));
    sum.covered_length += n;
  }
}

// Writes the record and the archive after it, and the record's checksum once the archive's
// bytes are known. `sum` holds the checksum of what the record covers before it.
int64_t WriteRecordAndArchive(TFileStream& out, const ArchiveWriter& write_archive,
                              stub::IntegrityChecksum& sum, stub::LocatorRecord& record) {
  const int64_t record_offset = out.Position();
  // These zero bytes hold the record's place so that the archive lands right after it.
  const uint8_t blank[infs::kLocatorSize] = {};
  out.WriteBuffer(blank, sizeof blank);
  const int64_t archive_size = write_archive(out);
  // This re-reads the archive just written, from past the record to the stream's end, with no
  // destination, so its bytes are only counted, after the stub's.
  out.Seek(record_offset + static_cast<int64_t>(infs::kLocatorSize), SeekOrigin::kBegin);
  CopyCounted(out, nullptr, sum);
  // The covered length includes the stub, so a stub plus archive above 4294967295 bytes cannot fit
  // the record's 32-bit length.
  if (sum.covered_length > std::numeric_limits<uint32_t>::max()) {
    throw std::runtime_error("the screensaver would exceed 4 GiB, more than its record can count");
  }
  record = {static_cast<uint32_t>(sum.covered_length), sum.checksum};
  uint8_t bytes[infs::kLocatorSize];
  stub::WriteLocatorRecord(record, bytes);
  // This goes back and overwrites the blank placeholder with the finished record.
  out.Seek(record_offset, SeekOrigin::kBegin);
  out.WriteBuffer(bytes, sizeof bytes);
  return archive_size;
}

}  // namespace

BuiltScreensaver WriteScreensaver(const ScreensaverLayout& layout,
                                  const ArchiveWriter& write_archive) {
  BuiltScreensaver built;
  stub::IntegrityChecksum sum{stub::kIntegritySeed, 0};
  TFileStream stub(layout.stub_path, TFileStream::Mode::kReadDenyWrite);
  TFileStream scr(layout.scr_path, TFileStream::Mode::kCreate);
  CopyCounted(stub, &scr, sum);
  // In the ".dat" layout the .scr keeps only the stub copy, while the checksum still carries the
  // stub's bytes into the .dat record.
  if (layout.beside_in_dat) {
    built.archive_path = stub::DatPathFor(layout.scr_path);
    TFileStream dat(built.archive_path, TFileStream::Mode::kCreate);
    built.archive_size = WriteRecordAndArchive(dat, write_archive, sum, built.record);
  } else {
    built.archive_path = layout.scr_path;
    built.archive_size = WriteRecordAndArchive(scr, write_archive, sum, built.record);
  }
  return built;
}

}  // namespace flarebox
