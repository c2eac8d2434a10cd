// Archives and entries beyond 4 GiB, without writing gigabytes: a sparse file for the base
// offset, and a synthetic source for an entry larger than 4 GiB.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/file_stream.h"
#include "archive/memory_stream.h"
#include "archive/reader.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

using testing::RawArchive;
using testing::ReadAll;
using testing::StoredEntry;

// Adding 12345 puts offsets past 32 bits at a position that is also not a multiple of 4 GiB.
constexpr int64_t kBeyond4GiB = (int64_t{1} << 32) + 12345;

uint8_t SyntheticByte(int64_t offset) {
  // The shift by 29 changes every 512 MiB. At 2^32 + k it is 8 more than at k, while 7k keeps the
  // same low byte, so a read that wrapped its offset at 32 bits gets a different byte.
  return static_cast<uint8_t>((offset * 7) ^ (offset >> 29));
}

// An archive whose single stored entry "huge" occupies kHugeSize computed bytes: the bytes before
// and after the entry data are real, the data itself is synthetic.
constexpr int64_t kHugeSize = kBeyond4GiB + 100;

// Presents the real archive with kHugeSize synthetic bytes spliced in at data_start. Build wrote
// the huge entry with no stored bytes, so the real bytes after data_start are the directory.
class SyntheticArchiveStream final : public TStream {
 public:
  SyntheticArchiveStream(const std::vector<uint8_t>& real, int64_t data_start)
      : real_(real), data_start_(data_start) {}

  std::size_t Read(void* buffer, std::size_t count) override {
    auto* out = static_cast<uint8_t*>(buffer);
    std::size_t n = 0;
    // The copy stops at Length, so a read near the end returns fewer bytes than asked.
    for (; n < count && position_ < Length(); ++n, ++position_) out[n] = ByteAt(position_);
    return n;
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int64_t base = origin == SeekOrigin::kBegin     ? 0
                         : origin == SeekOrigin::kCurrent ? position_
                                                          : Length();
    position_ = base + offset;
    return position_;
  }

 private:
  int64_t Length() const { return static_cast<int64_t>(real_.size()) + kHugeSize; }
  uint8_t ByteAt(int64_t at) const {
    if (at < data_start_) return real_[at];
    if (at < data_start_ + kHugeSize) return SyntheticByte(at - data_start_);
    // Bytes after the synthetic region map back into the real vector by subtracting kHugeSize.
    return real_[at - kHugeSize];
  }

  const std::vector<uint8_t>& real_;
  int64_t data_start_;
  int64_t position_ = 0;
};

// The base reader gets one synthetic stream for header and directory. CreateSourceStream gives
// each opened entry its own fresh stream, so entry reads and directory reads keep separate
// positions.
class SyntheticReader final : public TINFSCustomReader {
 public:
  SyntheticReader(const std::vector<uint8_t>& real, int64_t data_start)
      : TINFSCustomReader(std::make_unique<SyntheticArchiveStream>(real, data_start), "synthetic",
                          {}),
        real_(real),
        data_start_(data_start) {}

 protected:
  StreamPtr CreateSourceStream(int64_t, int64_t, bool& windowed) override {
    // The requested offsets are ignored, and windowed is set to false.
    windowed = false;
    return std::make_unique<SyntheticArchiveStream>(real_, data_start_);
  }

 private:
  const std::vector<uint8_t>& real_;
  int64_t data_start_;
};

TEST(LargeArchive, StreamsAnEntryLargerThan4GiB) {
  RawArchive archive;
  archive.entries = {StoredEntry("huge", "")};
  // The size and extent both claim kHugeSize with nothing stored. The record's end offset lies 4
  // GiB past the data start, and the synthetic stream supplies those bytes.
  archive.entries[0].size = kHugeSize;
  archive.entries[0].extent = kHugeSize;
  const std::vector<uint8_t> real = archive.Build();
  SyntheticReader reader(real, archive.DataStart());
  int64_t size = 0;
  StreamPtr entry = reader.OpenStream("huge", &size);
  EXPECT_EQ(size, kHugeSize);
  EXPECT_EQ(entry->Size(), kHugeSize);
  // The probes are just below kBeyond4GiB, exactly at 2^32, and 40 bytes before the end of the
  // entry.
  for (int64_t at : {kBeyond4GiB - 3, int64_t{1} << 32, kHugeSize - 40}) {
    ASSERT_EQ(entry->Seek(at, SeekOrigin::kBegin), at);
    uint8_t bytes[64];
    const std::size_t n = entry->Read(bytes, sizeof bytes);
    // At kHugeSize - 40 only 40 bytes remain, so the read returns 40 rather than 64.
    ASSERT_EQ(n, static_cast<std::size_t>(std::min<int64_t>(64, kHugeSize - at)));
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(bytes[i], SyntheticByte(at + i)) << at;
  }
}

std::string TempPath(const std::string& leaf) {
  return (std::filesystem::temp_directory_path() / ("infs_large_test_" + leaf)).string();
}

TEST(LargeArchive, OpensAnArchiveWhoseBaseLiesBeyond4GiBInASparseFile) {
  testing::UseTestProjectFormat();
  const std::string path = TempPath("sparse.dat");
  const std::vector<uint8_t> archive = testing::PackArchive(
      {{"cfg\\settings.cfg", "x=1"}, {"data\\m.swf", std::string(70000, 'q')}}, 10);
  {
    TFileStream file(path, TFileStream::Mode::kCreate);
    // Seeking past the end before writing leaves a gap of more than 4 GiB ahead of the archive.
    ASSERT_EQ(file.Seek(kBeyond4GiB, SeekOrigin::kBegin), kBeyond4GiB);
    file.WriteBuffer(archive.data(), archive.size());
  }
  {
    ReaderOptions options;
    // base_offset tells the reader where the archive begins inside the file.
    options.base_offset = kBeyond4GiB;
    TINFSFileReader reader(path, options);
    EXPECT_EQ(ReadAll(*reader.OpenStream("data\\m.swf")), std::string(70000, 'q'));
    ExtractOptions verify;
    verify.verify_only = true;
    // verify_only checks the entry without writing it out.
    EXPECT_EQ(reader.ExtractEntry("cfg\\settings.cfg", verify), kExtractOk);
  }
  DeleteFileAt(path);
}

}  // namespace
}  // namespace infs
