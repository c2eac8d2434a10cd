/*
 * Builds an archive in one forward pass plus one patch. The constructor writes a placeholder
 * header and the information block. Each AddEntry streams an entry's bytes into the output, stored
 * or compressed, and records its offsets, size and MD5. Finish encodes those records as the
 * directory, writes it after the last entry, then seeks back to rewrite the header with the
 * directory's position and digest. The calls must run in order: constructor, any number of
 * AddEntry, then Finish. Every header field has a fixed width, so the rewritten header covers
 * exactly the placeholder's bytes.
 */
#include "archive/writer.h"

#include <chrono>
#include <cstring>

#include "archive/archive_format.h"
#include "archive/compression_formats.h"
#include "archive/little_endian.h"
#include "archive/memory_stream.h"
#include "archive/typed_value.h"

namespace infs {
namespace {

// Buffer size for CopyWithDigest; a 1 MiB input takes 32 read/write passes.
constexpr std::size_t kChunkSize = 32768;
constexpr int64_t kPackLevel = 6;  // zlib's usual balance of size and speed
// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

// size counts the bytes read from the source and digest is their MD5. When the target is a
// compressor, both describe the uncompressed data, not the stored bytes.
struct CopyResult {
  int64_t size = 0;
  Md5Digest digest{};
};

// Consumes `from` to its end. Each chunk is written and hashed in the same pass, so the digest
// covers exactly the bytes handed to `to`.
CopyResult CopyWithDigest(TStream& from, TStream& to) {
  std::vector<uint8_t> chunk(kChunkSize);
  CopyResult result;
  Md5 md5;
  std::size_t n;
  // Only a zero-byte read ends the loop; a short read just yields a smaller chunk.
  while ((n = from.Read(chunk.data(), chunk.size())) != 0) {
    to.WriteBuffer(chunk.data(), n);
    md5.Update(chunk.data(), n);
    result.size += static_cast<int64_t>(n);
  }
  result.digest = md5.Finish();
  return result;
}

// Writes `data` to `output` in format `compression`.
CopyResult WriteStored(TStream& data, TStream& output, uint8_t compression) {
  // Stored entries bypass any compressor, so the bytes written equal copied.size.
  if (compression == kStoredFormat) return CopyWithDigest(data, output);
  const INFS_CompressionFormatItem& format = RequireCompressionFormat(compression);
  // The compressor wraps `output` and writes compressed bytes into it as data is pushed through.
  // The format's own key and the level in kPackLevel are passed on.
  CompressorPtr compressor = format.create_compressor(&output, format.key, kPackLevel);
  const CopyResult result = CopyWithDigest(data, *compressor);
  // Finish must run before the caller takes Offset() again, so the entry's end offset includes
  // whatever the compressor still held.
  compressor->Finish();
  return result;
}

}  // namespace

// Returns days since 30 December 1899 as a double, with the fraction giving the time of day. For
// example, a Unix time of 43200 seconds gives 25569 + 0.5 = 25569.5.
double CurrentArchiveTime() {
  using namespace std::chrono;
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  return kUnixEpochDays + seconds / 86400.0;
}

// base_ is taken from the output's current position, so the archive can follow other bytes already
// in the stream. The header written here carries zero directory offsets and an empty digest;
// Finish overwrites them.
TINFSWriter::TINFSWriter(TStream& output, WriterOptions options)
    : output_(output), options_(std::move(options)), base_(output.Position()) {
  WriteHeader(0, 0, Md5Digest{});
  // The information block's fields follow a fixed order. Integers go through WriteIntegerValue, so
  // each 0 takes its smallest tagged form.
  WriteTextValue(output_, options_.project_title);
  WriteTextValue(output_, "");
  WriteTextValue(output_, "");
  WriteIntegerValue(output_, 0);
  WriteTextValue(output_, options_.archive_type);
  WriteIntegerValue(output_, 0);
  WriteTextValue(output_, "");
  WriteTextValue(output_, "");
  WriteIntegerValue(output_, 0);  // no extra information
}

// Every offset stored in the archive is relative to base_, not to the start of the stream.
int64_t TINFSWriter::Offset() {
  return output_.Position() - base_;
}

// The returned reference points into entries_. It stays valid only until the next AddEntry,
// because push_back may reallocate.
const INFS_FileEntryRecord& TINFSWriter::AddEntry(const std::string& name, TStream& data,
                                                  uint8_t compression) {
  INFS_FileEntryRecord record;
  record.name = name;
  record.compression = compression;
  record.pack_option = 1;
  // data_start and data_end bracket the stored bytes; for compressed formats record.size can
  // differ from data_end - data_start.
  record.data_start = Offset();
  const CopyResult copied = WriteStored(data, output_, compression);
  record.data_end = Offset();
  record.size = copied.size;
  record.digest = copied.digest;
  entries_.push_back(std::move(record));
  return entries_.back();
}

// Writes one record per entry, in the order entries were added, with no count prefix; the count
// goes into the header instead. The digest is written as raw bytes between the tagged values.
std::vector<uint8_t> TINFSWriter::EncodeDirectory() const {
  TMemoryStream directory;
  for (const auto& entry : entries_) {
    directory.WriteBuffer(kEntrySignature, 4);
    WriteTextValue(directory, entry.name);
    WriteIntegerValue(directory, entry.size);
    WriteIntegerValue(directory, entry.number);
    WriteIntegerValue(directory, entry.data_start);
    WriteIntegerValue(directory, entry.data_end);
    WriteIntegerValue(directory, entry.compression);
    WriteIntegerValue(directory, entry.pack_option);
    directory.WriteBuffer(entry.digest.data(), entry.digest.size());
    WriteTextValue(directory, entry.text);
    WriteIntegerValue(directory, entry.value);
  }
  return std::move(directory.bytes());
}

int64_t TINFSWriter::Finish() {
  // The directory is built in memory first so it can pass through the same WriteStored path as the
  // entries, which may compress it. The header's digest is then of the uncompressed directory
  // bytes.
  const std::vector<uint8_t> directory = EncodeDirectory();
  TMemoryViewStream directory_stream(directory);
  const int64_t dir_start = Offset();
  const CopyResult copied = WriteStored(directory_stream, output_, options_.dir_compression);
  const int64_t dir_end = Offset();
  // Returns to the placeholder; entries_.size() is final by now, so the header also gets the real
  // entry count.
  output_.Seek(base_, SeekOrigin::kBegin);
  WriteHeader(dir_start, dir_end, copied.digest);
  // Leaves the output positioned at the archive's end rather than just after the header.
  output_.Seek(base_ + dir_end, SeekOrigin::kBegin);
  return dir_end;
}

// Writes all fields little-endian at fixed widths. This is what lets Finish overwrite the
// placeholder in place.
void TINFSWriter::WriteHeader(int64_t dir_start, int64_t dir_end, const Md5Digest& dir_digest) {
  output_.WriteBuffer(kArchiveSignature, 5);
  WriteLe<uint32_t>(output_, kHeaderMagic);
  const FormatGuid format{};
  output_.WriteBuffer(format.data(), format.size());
  WriteLe<uint8_t>(output_, 1);  // complete
  WriteLe<int32_t>(output_, static_cast<int32_t>(entries_.size()));
  WriteLe<uint32_t>(output_, 0);
  WriteLe<int64_t>(output_, dir_start);
  WriteLe<int64_t>(output_, dir_end);
  WriteLe<uint8_t>(output_, options_.dir_compression);
  output_.WriteBuffer(dir_digest.data(), dir_digest.size());
  uint64_t created_bits;
  // The double is copied bit for bit into an integer so it can be written little-endian through
  // WriteLe.
  std::memcpy(&created_bits, &options_.created_at, sizeof created_bits);
  WriteLe<uint64_t>(output_, created_bits);
  WriteLe<int64_t>(output_, kFixedHeaderSize);
}

}  // namespace infs
