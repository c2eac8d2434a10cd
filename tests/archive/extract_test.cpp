/*
 * Tests ExtractEntry of the memory reader: copying an entry to a stream or to a file, the result
 * codes it returns when told not to raise, and the exceptions it raises when told to. SetUp builds
 * two archives: one packed in the test project format, holding a settings file and 100,000 pattern
 * bytes, and a raw one whose second entry has one bit of its digest flipped. ExtractOptions carry
 * the destination (a stream or a file path), verify_only, raise_on_error and a progress callback
 * that can stop the work.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_stream.h"
#include "archive/memory_stream.h"
#include "archive/reader.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

using testing::PackArchive;
using testing::RawArchive;
using testing::ReadAll;
using testing::StoredEntry;

// A destination that takes `room` bytes and then refuses.
class FullStream final : public TStream {
 public:
  // room_ counts the bytes still accepted; a write past it returns fewer bytes than asked, which
  // the reader must treat as a failed write.
  explicit FullStream(std::size_t room) : room_(room) {}
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void*, std::size_t count) override {
    const std::size_t n = std::min(count, room_);
    room_ -= n;
    return n;
  }
  // Seek always reports 0; the tests only write to this stream.
  int64_t Seek(int64_t, SeekOrigin) override { return 0; }

 private:
  std::size_t room_;
};

std::string TempPath(const std::string& leaf) {
  return (std::filesystem::temp_directory_path() / ("infs_extract_test_" + leaf)).string();
}

class ExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestProjectFormat();
    const std::vector<uint8_t> big = testing::PatternBytes(100000, 2);
    big_.assign(big.begin(), big.end());
    RawArchive archive;
    archive.entries = {StoredEntry("good", "hello"), StoredEntry("bad", "world")};
    // Flipping one bit of the stored digest makes "bad" fail verification though its data is
    // intact.
    archive.entries[1].digest[0] ^= 1;
    damaged_ = archive.Build();
    // Entry 0 is the settings file and entry 1 the big movie; the tests address them by these
    // indices.
    bytes_ = PackArchive({{"cfg\\settings.cfg", "a=b"}, {"data\\big.swf", big_}}, kProjectFormat);
    reader_ = std::make_unique<TINFSMemoryReader>(bytes_);
  }

  // to_file false makes the given stream the target; raise chooses exceptions over result codes.
  static ExtractOptions ToStream(TStream* destination, bool raise = false) {
    ExtractOptions options;
    options.to_file = false;
    options.destination = destination;
    options.raise_on_error = raise;
    return options;
  }

  std::string big_;
  std::vector<uint8_t> bytes_, damaged_;
  std::unique_ptr<TINFSMemoryReader> reader_;
};

TEST_F(ExtractTest, CopiesToAStreamInChunksWithProgress) {
  TMemoryStream out;
  ExtractOptions options = ToStream(&out);
  std::vector<int64_t> chunks;
  options.progress = [&](TINFSCustomReader&, bool&, const std::string& name, const std::string&,
                         int64_t chunk, int64_t size, int64_t done) {
    EXPECT_EQ(name, "data\\big.swf");
    EXPECT_EQ(size, 100000);
    chunks.push_back(chunk);
    EXPECT_LE(done, size);
  };
  // The name is matched without regard to case, while the callback receives the stored spelling.
  EXPECT_EQ(reader_->ExtractEntry("DATA\\BIG.SWF", options), kExtractOk);
  EXPECT_EQ(std::string(out.bytes().begin(), out.bytes().end()), big_);
  // 100,000 bytes come in 32,768-byte chunks: three full ones make 98,304, and the last holds
  // 1,696.
  EXPECT_EQ(chunks, (std::vector<int64_t>{32768, 32768, 32768, 1696}));
}

TEST_F(ExtractTest, ResultCodesWithoutRaising) {
  TMemoryStream out;
  FullStream full(1000);
  ExtractOptions verify;
  verify.verify_only = true;
  ExtractOptions cancel = ToStream(&out);
  cancel.progress = [](TINFSCustomReader&, bool& stop, const std::string&, const std::string&,
                       int64_t, int64_t, int64_t) { stop = true; };
  // A default ExtractOptions targets a file, and with no path set that is a bad destination.
  ExtractOptions no_path;  // to a file, but no path
  EXPECT_EQ(reader_->ExtractEntry("missing", ToStream(&out)), kExtractNoEntry);
  // Index 7 lies past the two entries and is treated like a missing name.
  EXPECT_EQ(reader_->ExtractEntry(7, ToStream(&out)), kExtractNoEntry);
  EXPECT_EQ(reader_->ExtractEntry(0, ToStream(nullptr)), kExtractBadDestination);
  EXPECT_EQ(reader_->ExtractEntry(0, no_path), kExtractBadDestination);
  // verify_only needs no destination at all.
  EXPECT_EQ(reader_->ExtractEntry(1, verify), kExtractOk);
  // Setting stop in the first progress call cancels the extraction.
  EXPECT_EQ(reader_->ExtractEntry(1, cancel), kExtractCancelled);
  // The 1,000 bytes of room are far fewer than the 100,000 of entry 1.
  EXPECT_EQ(reader_->ExtractEntry(1, ToStream(&full)), kExtractWriteFailed);

  TINFSMemoryReader damaged(damaged_);
  EXPECT_EQ(damaged.ExtractEntry("good", verify), kExtractOk);
  // Only verification sees the flipped digest; the good entry of the same archive still passes.
  EXPECT_EQ(damaged.ExtractEntry("bad", verify), kExtractDigestMismatch);
}

TEST_F(ExtractTest, CorruptStoredBytesAreAReadFailure) {
  std::vector<uint8_t> corrupt = bytes_;
  // Forty stored bytes from offset 20 of entry 1 are changed; without raising this yields
  // kExtractReadFailed, and with raising zlib's error comes through as EZDecompressionError.
  const int64_t start = reader_->Entry(1).data_start;
  for (int64_t i = start + 20; i < start + 60; ++i) corrupt[i] ^= 0x5A;
  TINFSMemoryReader reader(corrupt);
  TMemoryStream out;
  EXPECT_EQ(reader.ExtractEntry(1, ToStream(&out)), kExtractReadFailed);
  EXPECT_THROW(reader.ExtractEntry(1, ToStream(&out, true)), EZDecompressionError);
}

TEST_F(ExtractTest, RaisesOnEveryFailureWhenAsked) {
  TMemoryStream out;
  FullStream full(10);
  try {
    reader_->ExtractEntry("missing", ToStream(&out, true));
    FAIL();
  } catch (const EINFSException& error) {
    EXPECT_STREQ(error.what(), "Requested stream can't be opened because it does not exist.");
  }
  ExtractOptions no_path;
  no_path.raise_on_error = true;
  // Asked to raise, a missing file path becomes a file-open error.
  EXPECT_THROW(reader_->ExtractEntry(0, no_path), EFOpenError);
  // Ten bytes of room cannot take entry 1, so raising gives a write error.
  EXPECT_THROW(reader_->ExtractEntry(1, ToStream(&full, true)), EWriteError);

  TINFSMemoryReader damaged(damaged_);
  ExtractOptions to_file;
  to_file.destination_path = TempPath("bad.bin");
  to_file.raise_on_error = true;
  try {
    damaged.ExtractEntry("bad", to_file);
    FAIL();
  } catch (const EINFSException& error) {
    // The digest message names the destination path and then the stream name, each quoted and
    // separated by CRLF.
    EXPECT_EQ(std::string(error.what()), "MD5 Error in INFS file:\r\n\"" +
                                             to_file.destination_path +
                                             "\",\r\nin stream \r\n\"bad\".");
  }
  // Removes the destination file in case the failed extraction left one.
  DeleteFileAt(to_file.destination_path);
}

TEST_F(ExtractTest, WritesAFileCreatingItsFolders) {
  const std::string folder = TempPath("tree");
  // The file sits two folders below a fresh folder; the extraction has to create both.
  const std::string path = folder + "/deeper/big.swf";
  ExtractOptions options;
  options.destination_path = path;
  ASSERT_EQ(reader_->ExtractEntry("data\\big.swf", options), kExtractOk);
  {
    TFileStream written(path, TFileStream::Mode::kReadDenyWrite);
    EXPECT_EQ(ReadAll(written), big_);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace infs
