/*
 * Loads and reads INFS archives from a source stream starting at base_offset_. Loading runs in a
 * fixed order: header fields locate the info block and the directory, and the directory is
 * decompressed, MD5-checked as a whole and parsed into entries_ and a folded-name index. An entry
 * is opened through the subclass's CreateSourceStream, limited to its data window and wrapped in
 * the decompressor its format id names. Extraction copies in 32 KiB chunks, hashing as it goes,
 * and either raises or returns a result code. Readers add themselves to a process-wide list for as
 * long as they live.
 */
#include "archive/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "archive/archive_names.h"
#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_stream.h"
#include "archive/little_endian.h"
#include "archive/memory_stream.h"
#include "archive/selective_stream.h"
#include "archive/typed_value.h"

namespace infs {
namespace {

constexpr std::size_t kChunkSize = 32768;

constexpr const char* kNoStreamText = "Requested stream can't be opened because it does not exist.";
constexpr const char* kNotInfsText = "This file is not a INFS file:\r\n\"%s\"";
constexpr const char* kUnsupportedText = "The format of this INFS file is not supported:\r\n\"%s\"";
constexpr const char* kIncompleteText = "This INFS file is incomplete:\r\n\"%s\"";
constexpr const char* kTableDigestText =
    "The entry table of this INFS file is corrupted (MD5 Error):\r\n\"%s\"";
constexpr const char* kTableInvalidText = "The entry table of this INFS file is invalid:\r\n\"%s\"";
constexpr const char* kEntryDigestText =
    "MD5 Error in INFS file:\r\n\"%s\",\r\nin stream \r\n\"%s\".";

// The first snprintf only measures. The second writes into a string of that length, and size() + 1
// covers the terminator std::string already keeps. Formats with one %s ignore the second argument.
std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
  const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string text(static_cast<std::size_t>(size), '\0');
  std::snprintf(text.data(), text.size() + 1, format, a.c_str(), b.c_str());
  return text;
}

// Wraps a window in the decompressor of format `id`; id 0 is stored as it is.
StreamPtr Decompress(StreamPtr window, uint8_t id, int64_t entry_size) {
  // Stored data is returned as its window, with no decompressor in front.
  if (id == kStoredFormat) return window;
  return CreateDecompressor(RequireCompressionFormat(id), std::move(window), entry_size);
}

// Compares only as many bytes as the signature text has. The rest of the buffer is ignored.
bool MatchesSignature(const uint8_t* bytes, const char* signature) {
  return SameArchiveName(
      std::string_view(reinterpret_cast<const char*>(bytes), std::strlen(signature)), signature);
}

// Hashes until a short read. An empty stream yields the digest of zero bytes.
Md5Digest DigestOfStream(TStream& stream) {
  std::vector<uint8_t> chunk(kChunkSize);
  Md5 md5;
  std::size_t n;
  do {
    n = stream.Read(chunk.data(), chunk.size());
    md5.Update(chunk.data(), n);
  } while (n == chunk.size());
  return md5.Finish();
}

}  // namespace

// ---- registration in TINFS_ActiveReaders ----

std::vector<TINFSCustomReader*>& TINFS_ActiveReaders::List() {
  // A function-local static is built on first use, so registration works no matter which static
  // objects start first.
  static std::vector<TINFSCustomReader*> readers;
  return readers;
}

const std::vector<TINFSCustomReader*>& TINFS_ActiveReaders::Readers() {
  return List();
}

void TINFS_ActiveReaders::FreeAll() {
  while (!List().empty()) delete List().back();  // each reader leaves the list as it goes
}

TINFSCustomReader::Registration::Registration(TINFSCustomReader* reader) : reader_(reader) {
  // Pairs with the destructor below, so the list holds exactly the readers that are alive.
  TINFS_ActiveReaders::List().push_back(reader);
}

TINFSCustomReader::Registration::~Registration() {
  auto& list = TINFS_ActiveReaders::List();
  list.erase(std::find(list.begin(), list.end(), reader_));
}

// ---- loading ----

TINFSCustomReader::TINFSCustomReader(StreamPtr source, std::string file_name, ReaderOptions options)
    : source_(std::move(source)),
      file_name_(std::move(file_name)),
      base_offset_(options.base_offset) {
  // Checked before Load, which reads from the source straight away.
  if (source_ == nullptr) throw EINFSNilSourceStream();
  Load(options);
}

TINFSCustomReader::~TINFSCustomReader() = default;

// Always throws, with the archive's file name substituted into the format.
void TINFSCustomReader::Fail(const char* format) const {
  throw EINFSException(Format(format, file_name_));
}

void TINFSCustomReader::Load(const ReaderOptions& options) {
  // All header reads are relative to where the archive starts inside the source.
  source_->Seek(base_offset_, SeekOrigin::kBegin);
  ReadHeader(options);
  ReadInfo();
  ReadDirectory(options);
}

void TINFSCustomReader::ReadHeader(const ReaderOptions& options) {
  uint8_t signature[5];
  if (source_->Read(signature, sizeof signature) != sizeof signature ||
      !MatchesSignature(signature, kArchiveSignature)) {
    Fail(kNotInfsText);
  }
  uint8_t magic[4];
  // The four bytes are put together little-endian before being compared with kHeaderMagic.
  if (source_->Read(magic, sizeof magic) != sizeof magic ||
      uint32_t{magic[0]} + (uint32_t{magic[1]} << 8) + (uint32_t{magic[2]} << 16) +
              (uint32_t{magic[3]} << 24) !=
          kHeaderMagic) {
    Fail(kNotInfsText);
  }
  // A file that ends inside the header is an archive whose writing never finished.
  try {
    ReadHeaderFields(options);
  } catch (const EReadError&) {
    Fail(kIncompleteText);
  }
}

void TINFSCustomReader::ReadHeaderFields(const ReaderOptions& options) {
  FormatGuid format;
  source_->ReadBuffer(format.data(), format.size());
  // A mismatched format is rejected only when a format_query is set and declines it. Without a
  // query, any format is accepted.
  if (format != options.expected_format.value_or(FormatGuid{}) && options.format_query &&
      !options.format_query(*this, format)) {
    Fail(kUnsupportedText);
  }
  // A zero flag byte marks the archive as incomplete, whatever follows it.
  if (ReadLe<uint8_t>(*source_) == 0) Fail(kIncompleteText);
  entry_count_ = ReadLe<int32_t>(*source_);
  ReadLe<uint32_t>(*source_);  // reserved
  dir_start_ = ReadLe<int64_t>(*source_);
  dir_end_ = ReadLe<int64_t>(*source_);
  dir_compression_ = ReadLe<uint8_t>(*source_);
  source_->ReadBuffer(dir_digest_.data(), dir_digest_.size());
  const uint64_t created_bits = ReadLe<uint64_t>(*source_);
  // The 64 stored bits are copied into created_at_ unchanged, not converted numerically.
  std::memcpy(&created_at_, &created_bits, sizeof created_at_);
  info_offset_ = ReadLe<int64_t>(*source_);
}

void TINFSCustomReader::ReadInfo() {
  // The info block is read in a fixed field order, and extra_info_ takes whatever follows it.
  source_->Seek(ClampedOffset(base_offset_, info_offset_), SeekOrigin::kBegin);
  info_.project_title = ReadTextValue(*source_);
  info_.text2 = ReadTextValue(*source_);
  info_.text3 = ReadTextValue(*source_);
  info_.number1 = ReadIntegerValue(*source_);
  info_.archive_type = ReadTextValue(*source_);
  info_.number2 = ReadIntegerValue(*source_);
  info_.text4 = ReadTextValue(*source_);
  info_.text5 = ReadTextValue(*source_);
  extra_info_.Load(*source_);
}

StreamPtr TINFSCustomReader::OpenDirectory() {
  const int64_t start = ClampedOffset(base_offset_, dir_start_);
  // A file seeks past its end without complaint, so "reachable" also means "inside the source".
  if (dir_start_ < 0 || source_->Seek(start, SeekOrigin::kBegin) != start ||
      start > source_->Size()) {
    Fail(kIncompleteText);
  }
  // Seeks again after the checks, so the source sits at start whatever the checks did to it.
  source_->Seek(start, SeekOrigin::kBegin);
  auto window = std::make_unique<TSelectiveStream>(source_.get(), start,
                                                   ClampedOffset(base_offset_, dir_end_));
  // The directory has no declared entry size, so 0 is passed.
  return Decompress(std::move(window), dir_compression_, 0);
}

void TINFSCustomReader::ReadDirectory(const ReaderOptions& options) {
  StreamPtr directory = OpenDirectory();
  // The whole directory is hashed before any of it is parsed. Seek(0) then rewinds it, which
  // restarts the decompressor when the directory is compressed.
  if (DigestOfStream(*directory) != dir_digest_) Fail(kTableDigestText);
  directory->Seek(0, SeekOrigin::kBegin);
  // Numbering starts at 1, so the progress callback receives counts such as 3 of 10.
  for (int32_t number = 1; number <= entry_count_; ++number) {
    uint8_t signature[4];
    if (directory->Read(signature, sizeof signature) != sizeof signature ||
        !MatchesSignature(signature, kEntrySignature)) {
      Fail(kTableInvalidText);
    }
    INFS_FileEntryRecord record;
    record.name = ReadTextValue(*directory);
    record.size = ReadInt64Value(*directory);
    record.number = ReadIntegerValue(*directory);
    record.data_start = ReadInt64Value(*directory);
    record.data_end = ReadInt64Value(*directory);
    // The narrowing casts keep only the low 8 bits of each stored integer.
    record.compression = static_cast<uint8_t>(ReadIntegerValue(*directory));
    record.pack_option = static_cast<uint8_t>(ReadIntegerValue(*directory));
    directory->ReadBuffer(record.digest.data(), record.digest.size());
    record.text = ReadTextValue(*directory);
    record.value = ReadIntegerValue(*directory);
    AddEntry(std::move(record), options.unique_names);
    // The progress callback sees the record as stored, after any renaming.
    if (options.progress) options.progress(*this, entries_.back(), entry_count_, number);
  }
}

void TINFSCustomReader::AddEntry(INFS_FileEntryRecord record, bool unique_names) {
  // Duplicates get ".1", ".2" and so on. If "a.txt" and "a.txt.1" both exist, the new entry
  // becomes "a.txt.2".
  if (unique_names && EntryExists(record.name)) {
    const std::string base = record.name;
    for (int suffix = 1; EntryExists(record.name); ++suffix) {
      record.name = base + "." + std::to_string(suffix);
    }
  }
  // Sizes come from the file: wrap rather than overflow on absurd values.
  total_size_ =
      static_cast<int64_t>(static_cast<uint64_t>(total_size_) + static_cast<uint64_t>(record.size));
  // try_emplace keeps the first index for a folded name. Without unique_names, later duplicates
  // can be reached only by index.
  index_by_name_.try_emplace(FoldArchiveName(record.name), static_cast<int>(entries_.size()));
  entries_.push_back(std::move(record));
}

// ---- the reader as a stream: it has no bytes of its own ----

std::size_t TINFSCustomReader::Read(void*, std::size_t) {
  throw EINFSInvalidStreamOperation(
      "TINFSCustomReader.Read error: Can't read directly from this stream. Instead use the "
      "OpenStream method to get the data.");
}

std::size_t TINFSCustomReader::Write(const void*, std::size_t) {
  throw EINFSInvalidStreamOperation(kReadOnlyStreamText);
}

// The reader has no position of its own, so every seek reports 0.
int64_t TINFSCustomReader::Seek(int64_t, SeekOrigin) {
  return 0;
}

// ---- entries ----

int TINFSCustomReader::FindEntry(std::string_view name) const {
  // An unknown name gives -1, which OpenStream turns into the "does not exist" error.
  const auto found = index_by_name_.find(FoldArchiveName(name));
  return found == index_by_name_.end() ? -1 : found->second;
}

StreamPtr TINFSCustomReader::OpenStream(std::string_view name, int64_t* entry_size) {
  return OpenStream(FindEntry(name), entry_size);
}

StreamPtr TINFSCustomReader::OpenStream(int index, int64_t* entry_size) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) {
    throw EINFSException(kNoStreamText);
  }
  const INFS_FileEntryRecord& entry = entries_[index];
  // The size is reported before the stream is built, so the caller gets it even if building the
  // stream then fails.
  if (entry_size != nullptr) *entry_size = entry.size;
  const int64_t start = ClampedOffset(base_offset_, entry.data_start);
  const int64_t end = ClampedOffset(base_offset_, entry.data_end);
  bool windowed = false;
  // A fresh source per entry leaves the reader's own source and other open entries unaffected.
  // When the subclass does not set windowed, the result is limited to start..end.
  StreamPtr window = CreateSourceStream(start, end, windowed);
  if (!windowed) window = std::make_unique<TSelectiveStream>(std::move(window), start, end);
  return Decompress(std::move(window), entry.compression, entry.size);
}

// ---- extraction ----

ExtractResult TINFSCustomReader::ExtractEntry(std::string_view name,
                                              const ExtractOptions& options) {
  return ExtractEntry(FindEntry(name), options);
}

ExtractResult TINFSCustomReader::ExtractEntry(int index, const ExtractOptions& options) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) {
    if (options.raise_on_error) throw EINFSException(kNoStreamText);
    return kExtractNoEntry;
  }
  // verify_only turns off file output even when to_file is set. The entry is then only read and
  // checked.
  const bool to_file = options.to_file && !options.verify_only;
  const bool has_destination =
      options.to_file ? !options.destination_path.empty() : options.destination != nullptr;
  // With to_file and an empty path, the result is kExtractBadDestination, or an EFOpenError naming
  // that empty path.
  if (!options.verify_only && !has_destination) {
    if (options.raise_on_error) throw EFOpenError("Cannot open file " + options.destination_path);
    return kExtractBadDestination;
  }
  std::unique_ptr<TStream> file;
  if (to_file) {
    try {
      const std::string folder = ParentFolder(options.destination_path);
      // The result of ForceDirectories is ignored. A missing folder shows up when the file
      // creation fails.
      if (!folder.empty()) ForceDirectories(folder);
      file = std::make_unique<TFileStream>(options.destination_path, TFileStream::Mode::kCreate);
    } catch (const EStreamError&) {
      if (options.raise_on_error) throw;
      return kExtractBadDestination;
    }
  }
  // A null destination makes CopyEntry hash the data without writing it.
  TStream* destination = options.verify_only ? nullptr : to_file ? file.get() : options.destination;
  return CopyEntry(index, options, destination);
}

ExtractResult TINFSCustomReader::CopyEntry(int index, const ExtractOptions& options,
                                           TStream* destination) {
  const INFS_FileEntryRecord& entry = entries_[index];
  // Each failure either raises (the caller asked for it) or becomes its result code.
  auto fail = [&options](ExtractResult code) {
    // A bare throw rethrows the exception being handled. fail must therefore be called only inside
    // a catch block, as each call below is.
    if (options.raise_on_error) throw;
    return code;
  };
  StreamPtr stream;
  try {
    stream = OpenStream(index);
  } catch (const std::exception&) {
    return fail(kExtractNoEntry);
  }
  // Allocation failure is turned into a result code rather than an exception unless raise_on_error
  // is set.
  std::unique_ptr<uint8_t[]> chunk(new (std::nothrow) uint8_t[kChunkSize]);
  if (chunk == nullptr) {
    if (options.raise_on_error) throw std::bad_alloc();
    return kExtractNoMemory;
  }
  Md5 md5;
  int64_t done = 0;
  std::size_t n = 0;
  // Stops after the first short read. A size that is an exact multiple of the chunk size ends with
  // one zero-byte read, which the progress callback also sees.
  do {
    try {
      n = stream->Read(chunk.get(), kChunkSize);
    } catch (const std::exception&) {
      return fail(kExtractReadFailed);
    }
    try {
      if (destination != nullptr) destination->WriteBuffer(chunk.get(), n);
    } catch (const std::exception&) {
      return fail(kExtractWriteFailed);
    }
    md5.Update(chunk.get(), n);
    done += static_cast<int64_t>(n);
    if (options.progress) {
      bool cancel = false;
      options.progress(*this, cancel, entry.name, options.destination_path, static_cast<int64_t>(n),
                       entry.size, done);
      // Cancelling returns before the digest check, so the destination may hold only part of the
      // entry.
      if (cancel) return kExtractCancelled;
    }
  } while (n == kChunkSize);
  // The digest covers every byte read, so truncated or corrupt data shows up only here, after the
  // whole copy.
  if (md5.Finish() != entry.digest) {
    if (options.raise_on_error) {
      throw EINFSException(Format(kEntryDigestText, options.destination_path, entry.name));
    }
    return kExtractDigestMismatch;
  }
  return kExtractOk;
}

// ---- concrete readers ----

TINFSFileReader::TINFSFileReader(const std::string& path, ReaderOptions options)
    : TINFSCustomReader(std::make_unique<TFileStream>(path, TFileStream::Mode::kReadDenyWrite),
                        path, std::move(options)) {}

StreamPtr TINFSFileReader::CreateSourceStream(int64_t, int64_t, bool& windowed) {
  windowed = false;
  // Each entry gets its own read-only handle on the archive file. On Windows, read sharing lets
  // several such handles be open at once.
  return std::make_unique<TFileStream>(file_name(), TFileStream::Mode::kReadDenyWrite);
}

TINFSMemoryReader::TINFSMemoryReader(std::span<const uint8_t> bytes, ReaderOptions options)
    : TINFSCustomReader(std::make_unique<TMemoryViewStream>(bytes), std::string(),
                        std::move(options)),
      bytes_(bytes) {}

StreamPtr TINFSMemoryReader::CreateSourceStream(int64_t, int64_t, bool& windowed) {
  windowed = false;
  // Each entry gets its own view over the same caller-owned bytes, which must outlive every stream
  // opened from them.
  return std::make_unique<TMemoryViewStream>(bytes_);
}

}  // namespace infs
