#include "saver/integrity_checksum.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "archive/archive_format.h"
#include "archive/file_stream.h"

namespace stub {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;

// Adds the bytes of `file` in [from, to) to the checksum (to < 0: to the end of the file).
void AddFileRange(infs::TStream& file, int64_t from, int64_t to, std::vector<uint8_t>& block,
                  IntegrityChecksum& sum) {
  file.Seek(from, infs::SeekOrigin::kBegin);
  int64_t left = to < 0 ? INT64_MAX : to - from;
  while (left > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(left, block.size()));
    const std::size_t n = file.Read(block.data(), want);
    if (n == 0) break;
    sum.checksum = UpdateIntegrityChecksum(sum.checksum, std::span(block.data(), n));
    sum.covered_length += n;
    left -= static_cast<int64_t>(n);
  }
}

}  // namespace

uint32_t UpdateIntegrityChecksum(uint32_t checksum, std::span<const uint8_t> bytes) {
  // zlib's crc32 inverts the register on entry and exit, so continuing from 0x000FF000 starts
  // the register at 0xFFF00FFF as this checksum requires.
  // zlib answers 0 for a null buffer, whatever the checksum so far.
  if (bytes.empty()) return checksum;
  return static_cast<uint32_t>(crc32(checksum, bytes.data(), static_cast<uInt>(bytes.size())));
}

IntegrityChecksum ComputeIntegrityChecksum(const std::string& exe_path,
                                           const std::optional<std::string>& dat_path,
                                           int64_t record_offset) {
  IntegrityChecksum sum{kIntegritySeed, 0};
  std::vector<uint8_t> block(kBlockSize);
  infs::TFileStream exe(exe_path, infs::TFileStream::Mode::kReadDenyWrite);
  if (dat_path) {
    AddFileRange(exe, 0, -1, block, sum);
    infs::TFileStream dat(*dat_path, infs::TFileStream::Mode::kReadDenyWrite);
    AddFileRange(dat, infs::kLocatorSize, -1, block, sum);
  } else {
    AddFileRange(exe, 0, record_offset, block, sum);
    AddFileRange(exe, record_offset + static_cast<int64_t>(infs::kLocatorSize), -1, block, sum);
  }
  return sum;
}

}  // namespace stub
