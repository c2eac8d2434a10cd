// Speed of the archive paths the screensaver runs: reading a format-10 entry through the whole
// stream chain (against plain in-memory inflate of the same data), MD5, the integrity checksum
// and the locator search over a large file.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "saver/integrity_checksum.h"
#include "saver/locator.h"
#include "archive/compression_formats.h"
#include "archive/file_stream.h"
#include "archive/inflate_stream.h"
#include "archive/md5.h"
#include "archive/memory_stream.h"
#include "archive/reader.h"
#include "archive/writer.h"

namespace infs {
namespace {

// Uncompressed size of the archived entry, 64 MiB; the throughput figures are reckoned in these
// bytes.
constexpr std::size_t kEntrySize = 64 << 20;
// 100 MiB, the size of the file scanned by the checksum and locator benchmarks.
constexpr std::size_t kLargeFile = 100 << 20;
constexpr std::size_t kReadPiece = 65536;

// Movie-like bytes: runs and repeats between noise, compressing about 3:1.
std::vector<uint8_t> MovieLikeBytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    const uint32_t pick = state >> 28;
    bytes[i] = pick < 6 && i >= 64 ? bytes[i - 64]
               : pick < 9          ? 0
                                   : static_cast<uint8_t>(state >> 20);
  }
  return bytes;
}

std::string TempPath(const char* leaf) {
  return (std::filesystem::temp_directory_path() / leaf).string();
}

// A format-10 archive of one 64 MiB entry in a temporary file, built once.
struct Format10Archive {
  std::string path = TempPath("infs_bench_format10.infs");
  std::vector<uint8_t> stored;  // the entry's zlib stream, unscrambled, for the baseline

  // Builds the archive file with one kProjectFormat entry. It then separately compresses the same
  // bytes with plain zlib at level 6, the level the writer uses, so that the baseline inflates the
  // same content without the archive's stream chain.
  Format10Archive() {
    RegisterProjectFormat("{BENCH-0000-1111-2222-333344445555}");
    const std::vector<uint8_t> movie = MovieLikeBytes(kEntrySize);
    {
      TFileStream out(path, TFileStream::Mode::kCreate);
      TINFSWriter writer(out, {});
      TMemoryViewStream data(movie);
      writer.AddEntry("data\\movie.swf", data, kProjectFormat);
      writer.Finish();
    }
    TMemoryStream plain;
    const INFS_CompressionFormatItem& zlib = RequireCompressionFormat(kZLibFormat);
    CompressorPtr compressor = zlib.create_compressor(&plain, zlib.key, 6);
    compressor->WriteBuffer(movie.data(), movie.size());
    compressor->Finish();
    stored = std::move(plain.bytes());
  }
  ~Format10Archive() { DeleteFileAt(path); }
};

// A function-local static: built on first use by any benchmark, and its destructor deletes the
// file at program exit.
Format10Archive& SharedArchive() {
  static Format10Archive archive;
  return archive;
}

void BM_Format10EntryThroughStreamChain(benchmark::State& state) {
  Format10Archive& archive = SharedArchive();
  // The archive is opened once outside the timed loop. Each iteration pays only for opening the
  // entry and reading it to its end in 64 KiB pieces.
  TINFSFileReader reader(archive.path);
  std::vector<uint8_t> buffer(kReadPiece);
  for (auto _ : state) {
    StreamPtr entry = reader.OpenStream("data\\movie.swf");
    while (entry->Read(buffer.data(), buffer.size()) != 0) {
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
  // sizeof counts only the two objects themselves, not any buffers they allocate.
  state.counters["bytes_per_open_entry"] = sizeof(TZINFSDecompressionStream) + sizeof(z_stream);
}
BENCHMARK(BM_Format10EntryThroughStreamChain)->Unit(benchmark::kMillisecond);

void BM_PlainInflateInMemory(benchmark::State& state) {
  const std::vector<uint8_t>& stored = SharedArchive().stored;
  std::vector<uint8_t> buffer(kReadPiece);
  for (auto _ : state) {
    // Each iteration inflates the whole stored stream into one 64 KiB buffer that is overwritten
    // every pass. The loop stops at the first non-Z_OK code, which at the end of the data is
    // Z_STREAM_END.
    z_stream zstream{};
    inflateInit(&zstream);
    zstream.next_in = const_cast<Bytef*>(stored.data());
    zstream.avail_in = static_cast<uInt>(stored.size());
    int code = Z_OK;
    while (code == Z_OK) {
      zstream.next_out = buffer.data();
      zstream.avail_out = static_cast<uInt>(buffer.size());
      code = inflate(&zstream, Z_NO_FLUSH);
    }
    inflateEnd(&zstream);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kEntrySize));
}
BENCHMARK(BM_PlainInflateInMemory)->Unit(benchmark::kMillisecond);

void BM_Md5(benchmark::State& state) {
  // 16 MiB of the same pseudo-random content, built once outside the timing.
  const std::vector<uint8_t> bytes = MovieLikeBytes(16 << 20);
  for (auto _ : state) benchmark::DoNotOptimize(Md5Of(bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Md5)->Unit(benchmark::kMillisecond);

// A 100 MiB screensaver file without a locator record: the search runs to the end.
struct LargeFile {
  std::string path = TempPath("infs_bench_large.scr");
  // Writes the bytes once per program run; later benchmarks reuse the file through
  // SharedLargeFile.
  LargeFile() {
    const std::vector<uint8_t> bytes = MovieLikeBytes(kLargeFile);
    TFileStream out(path, TFileStream::Mode::kCreate);
    out.WriteBuffer(bytes.data(), bytes.size());
  }
  ~LargeFile() { DeleteFileAt(path); }
};

LargeFile& SharedLargeFile() {
  static LargeFile file;
  return file;
}

void BM_IntegrityChecksum(benchmark::State& state) {
  const std::string& path = SharedLargeFile().path;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stub::ComputeIntegrityChecksum(path, std::nullopt, 4096));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFile));
}
BENCHMARK(BM_IntegrityChecksum)->Unit(benchmark::kMillisecond);

void BM_LocatorSearch(benchmark::State& state) {
  const std::string& path = SharedLargeFile().path;
  for (auto _ : state) {
    // A fresh record each iteration, so no search starts from an earlier result.
    stub::LocatorRecord record;
    benchmark::DoNotOptimize(stub::SearchExecutable(path, record));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargeFile));
}
BENCHMARK(BM_LocatorSearch)->Unit(benchmark::kMillisecond);

void BM_ZLibCrc32(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MovieLikeBytes(16 << 20);
  for (auto _ : state) {
    // zlib's CRC-32 over the same 16 MiB, as a point of comparison for checksum speed.
    benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ZLibCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace infs
