#include "saver/locator.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "saver/integrity_checksum.h"
#include "archive/archive_format.h"
#include "archive/file_stream.h"

namespace stub {
namespace {

constexpr int64_t kScanBlock = 1 << 20;
constexpr std::size_t kDatHead = 4096;
constexpr std::size_t kMarkerSize = 12;

uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void StoreLe32(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The marker is three little-endian words (0x4E4F437E, 0x47455254, 0x7E4E4F49). It must never
// stand in the program image, or the search would find the program itself: the words are kept
// masked, and the mask is read through a volatile so that the compiler cannot fold them back
// into a constant (it merges chains of word compares into one compare against a literal).
constexpr uint32_t kMarkerMask = 0xA5C3965A;
constexpr uint32_t kMaskedMarker[3] = {0x4E4F437E ^ kMarkerMask, 0x47455254 ^ kMarkerMask,
                                       0x7E4E4F49 ^ kMarkerMask};
volatile uint32_t marker_mask = kMarkerMask;

struct Marker {
  uint32_t words[3];
};

Marker LoadMarker() {
  const uint32_t mask = marker_mask;
  return {{kMaskedMarker[0] ^ mask, kMaskedMarker[1] ^ mask, kMaskedMarker[2] ^ mask}};
}

bool MarkerAt(const Marker& marker, const uint8_t* p) {
  return LoadLe32(p) == marker.words[0] && LoadLe32(p + 4) == marker.words[1] &&
         LoadLe32(p + 8) == marker.words[2];
}

}  // namespace

bool IsLocatorMarker(std::span<const uint8_t> bytes) {
  return bytes.size() >= kMarkerSize && MarkerAt(LoadMarker(), bytes.data());
}

bool ParseLocatorRecord(std::span<const uint8_t> bytes, LocatorRecord& record) {
  const Marker marker = LoadMarker();
  if (bytes.size() < infs::kLocatorSize || !MarkerAt(marker, bytes.data()) ||
      !MarkerAt(marker, bytes.data() + 20)) {
    return false;
  }
  record.covered_length = LoadLe32(bytes.data() + 12);
  record.checksum = LoadLe32(bytes.data() + 16);
  return true;
}

void WriteLocatorRecord(const LocatorRecord& record, std::span<uint8_t, 32> out) {
  const Marker marker = LoadMarker();
  for (int copy : {0, 20}) {
    for (int i = 0; i < 3; ++i) StoreLe32(marker.words[i], &out[copy + 4 * i]);
  }
  StoreLe32(record.covered_length, &out[12]);
  StoreLe32(record.checksum, &out[16]);
}

int64_t SearchExecutable(const std::string& exe_path, LocatorRecord& record) {
  infs::TFileStream exe(exe_path, infs::TFileStream::Mode::kReadDenyWrite);
  // Candidates run from 4,064 to size - 33: a record needs at least one archive byte after it.
  const int64_t last = exe.Size() - static_cast<int64_t>(infs::kLocatorSize) - 1;
  if (last < kFirstLocatorOffset) return -1;
  std::vector<uint8_t> block(kScanBlock + infs::kLocatorSize);
  for (int64_t from = kFirstLocatorOffset; from <= last; from += kScanBlock) {
    exe.Seek(from, infs::SeekOrigin::kBegin);
    const std::size_t n = exe.Read(block.data(), block.size());
    if (n < infs::kLocatorSize) break;
    const std::size_t candidates = static_cast<std::size_t>(std::min<int64_t>(
        {last - from + 1, static_cast<int64_t>(n - infs::kLocatorSize + 1), kScanBlock}));
    // Look only where the marker's first byte stands.
    const uint8_t first = static_cast<uint8_t>(LoadMarker().words[0]);
    for (const uint8_t* p = block.data(); p < block.data() + candidates; ++p) {
      p = static_cast<const uint8_t*>(std::memchr(p, first, block.data() + candidates - p));
      if (p == nullptr) break;
      if (ParseLocatorRecord(std::span(p, infs::kLocatorSize), record)) {
        return from + (p - block.data());
      }
    }
  }
  return -1;
}

IntegrityResult FindLocator(const std::string& exe_path, const std::optional<std::string>& dat_path,
                            int64_t& archive_base) {
  LocatorRecord record;
  int64_t offset = -1;
  if (dat_path) {
    infs::TFileStream dat(*dat_path, infs::TFileStream::Mode::kReadDenyWrite);
    std::vector<uint8_t> head(kDatHead);
    const std::size_t n = dat.Read(head.data(), head.size());
    if (n > infs::kLocatorSize && ParseLocatorRecord(head, record)) offset = 0;
  } else {
    offset = SearchExecutable(exe_path, record);
  }
  if (offset < 0) return kNoArchive;
  archive_base = offset + static_cast<int64_t>(infs::kLocatorSize);
  const IntegrityChecksum sum = ComputeIntegrityChecksum(exe_path, dat_path, offset);
  return sum.covered_length == record.covered_length && sum.checksum == record.checksum
             ? kIntegrityGood
             : kIntegrityBad;
}

}  // namespace stub
