/*
 * Tests how locator records are written and found. WriteLocatorRecord fills a 32-byte record that
 * begins with a 12-byte marker and carries a covered length and a checksum. FindLocator looks for
 * the lowest record at or after 4064 in an executable, or at offset 0 of a separate dat file. It
 * sets base to the byte just after that record and reports good integrity, bad integrity or no
 * archive. PlaceRecord builds a correct record for the bytes around a chosen position.
 */
#include "saver/locator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "saver/integrity_checksum.h"
#include "archive/file_stream.h"

namespace stub {
namespace {

std::vector<uint8_t> Record(uint32_t covered, uint32_t checksum) {
  std::vector<uint8_t> bytes(32);
  // The 32-byte record is written into a fixed-extent span over the vector.
  WriteLocatorRecord({covered, checksum}, std::span<uint8_t, 32>(bytes.data(), 32));
  return bytes;
}

uint32_t ChecksumOf(const std::vector<uint8_t>& bytes) {
  // Every checksum here starts from kIntegritySeed.
  return UpdateIntegrityChecksum(kIntegritySeed, bytes);
}

class LocatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        ("infs_locator_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& leaf, const std::vector<uint8_t>& bytes) {
    const std::string path = (folder_ / leaf).string();
    infs::TFileStream file(path, infs::TFileStream::Mode::kCreate);
    file.WriteBuffer(bytes.data(), bytes.size());
    return path;
  }

  // An executable of `image` filler bytes, a correct record at `at` (or none), `tail` archive
  // bytes.
  std::vector<uint8_t> Executable(std::size_t image, std::size_t tail) {
    std::vector<uint8_t> bytes(image + tail);
    // The filler is i*13 + 1 modulo 256. `tail` only lengthens the vector.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    return bytes;
  }

  void PlaceRecord(std::vector<uint8_t>& bytes, std::size_t at) {
    // The covered bytes are everything except the 32 the record will occupy. For 5000 bytes with
    // the record at 4800 that is 4968 bytes.
    std::vector<uint8_t> covered(bytes.begin(), bytes.begin() + at);
    covered.insert(covered.end(), bytes.begin() + at + 32, bytes.end());
    const std::vector<uint8_t> record =
        Record(static_cast<uint32_t>(covered.size()), ChecksumOf(covered));
    // The record overwrites filler, so the file length does not change.
    std::copy(record.begin(), record.end(), bytes.begin() + at);
  }

  std::filesystem::path folder_;
};

TEST(IntegrityChecksum, MatchesTheCheckValues) {
  // Fixed check values pin the checksum for empty input and for "abc".
  EXPECT_EQ(ChecksumOf({}), 0x000FF000u);
  EXPECT_EQ(ChecksumOf({'a', 'b', 'c'}), 0xB127BDEEu);
}

TEST_F(LocatorTest, FindsTheLowestRecordFrom4064On) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> records;
    int64_t expected;  // record offset, or -1
  };
  const Case cases[] = {
      {4096, {4064}, -1},             // the record would end the file: no archive byte follows
      {4097, {4064}, 4064},           // the first candidate
      {9000, {4063}, -1},             // below the first candidate
      {9000, {5000, 7000}, 5000},     // the lower of two
      {3000000, {2500000}, 2500000},  // beyond the first scanning block
      {3000000, {1048576 + 4064 - 10}, 1048576 + 4064 - 10},  // across a block edge
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = Executable(c.size, 0);
    for (std::size_t at : c.records) PlaceRecord(bytes, at);
    const std::string exe = Write("saver.scr", bytes);
    int64_t base = -7;
    const IntegrityResult result = FindLocator(exe, std::nullopt, base);
    if (c.expected < 0) {
      EXPECT_EQ(result, kNoArchive) << c.size;
    } else {
      // base is the first byte after the 32-byte record.
      EXPECT_EQ(base, c.expected + 32) << c.size;
      // With two records the checksum covers the second one as well, so only one is correct.
      EXPECT_EQ(result, c.records.size() == 1 ? kIntegrityGood : kIntegrityBad) << c.size;
    }
  }
}

TEST_F(LocatorTest, OnlyTheMarkersAreCompared) {
  std::vector<uint8_t> bytes = Executable(6000, 0);
  const std::vector<uint8_t> record = Record(0xDEADBEEF, 0x12345678);
  // The covered length and checksum here are arbitrary, so the record is found but its integrity
  // is bad.
  std::copy(record.begin(), record.end(), bytes.begin() + 4500);
  int64_t base = 0;
  EXPECT_EQ(FindLocator(Write("saver.scr", bytes), std::nullopt, base), kIntegrityBad);
  EXPECT_EQ(base, 4532);
  // Offset 11 is the last of the 12 marker bytes.
  bytes[4500 + 11] ^= 1;  // one marker byte off
  EXPECT_EQ(FindLocator(Write("saver.scr", bytes), std::nullopt, base), kNoArchive);
}

TEST_F(LocatorTest, DatFileHoldsItsRecordAtOffsetZeroOnly) {
  const std::vector<uint8_t> exe_bytes = Executable(5000, 0);
  const std::string exe = Write("saver.scr", exe_bytes);
  const std::vector<uint8_t> archive = {'.', 'I', 'N', 'F', 'S', 1, 2, 3};
  std::vector<uint8_t> covered = exe_bytes;
  covered.insert(covered.end(), archive.begin(), archive.end());
  // The checksum covers the whole executable plus the archive bytes that follow the record in the
  // dat file.
  std::vector<uint8_t> dat = Record(static_cast<uint32_t>(covered.size()), ChecksumOf(covered));
  dat.insert(dat.end(), archive.begin(), archive.end());
  int64_t base = 0;
  EXPECT_EQ(FindLocator(exe, Write("saver.dat", dat), base), kIntegrityGood);
  EXPECT_EQ(base, 32);

  // Index 39 is the last archive byte (32 + 7).
  dat[40 - 1] ^= 0xFF;  // archive byte changed: checksum fails
  EXPECT_EQ(FindLocator(exe, Write("saver.dat", dat), base), kIntegrityBad);

  // A record with no bytes after it, or one pushed to offset 1, counts as no archive.
  const std::vector<uint8_t> only_record(dat.begin(), dat.begin() + 32);
  EXPECT_EQ(FindLocator(exe, Write("saver.dat", only_record), base), kNoArchive);
  std::vector<uint8_t> shifted(1, 0);
  shifted.insert(shifted.end(), dat.begin(), dat.end());
  EXPECT_EQ(FindLocator(exe, Write("saver.dat", shifted), base), kNoArchive);
}

TEST(LocatorMarker, NeverStandsInTheProgramImage) {
  // Otherwise a screensaver would find its own code as its archive.
  infs::TFileStream self(::testing::internal::GetArgvs()[0],
                         infs::TFileStream::Mode::kReadDenyWrite);
  std::vector<uint8_t> image(static_cast<std::size_t>(self.Size()));
  self.ReadBuffer(image.data(), image.size());
  std::size_t found = 0;
  // Every 12-byte window of the running test binary is checked.
  for (std::size_t at = 0; at + 12 <= image.size(); ++at) {
    found += IsLocatorMarker(std::span(image).subspan(at, 12));
  }
  EXPECT_EQ(found, 0u);
  std::vector<uint8_t> record(32);
  WriteLocatorRecord({}, std::span<uint8_t, 32>(record.data(), 32));
  EXPECT_TRUE(IsLocatorMarker(record));
  // The expected marker is built from two literals, so the full marker text never appears as one
  // literal in the binary scanned above.
  EXPECT_EQ(std::string(record.begin(), record.begin() + 12), "~CONT" + std::string("REGION~"));
}

TEST_F(LocatorTest, CoveredLengthMustMatch) {
  std::vector<uint8_t> bytes = Executable(5000, 0);
  PlaceRecord(bytes, 4800);
  // A wrong covered length still finds the record but reports bad integrity, not no archive.
  bytes[4800 + 12] += 1;  // covered length one more than the file holds
  int64_t base = 0;
  EXPECT_EQ(FindLocator(Write("saver.scr", bytes), std::nullopt, base), kIntegrityBad);
}

}  // namespace
}  // namespace stub
