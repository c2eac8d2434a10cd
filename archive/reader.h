// The INFS archive reader.
//
// Opening an archive and streaming one entry:
//
//   infs::ReaderOptions options;
//   options.base_offset = archive_base;           // where ".INFS" begins in the file
//   infs::TINFSFileReader reader(path, options);  // raises EINFSException & co. on a bad archive
//   int64_t size = 0;
//   infs::StreamPtr entry = reader.OpenStream("data\\movie.swf", &size);
//   entry->Read(buffer, count);                   // decompressed (and descrambled) bytes
//   entry->Seek(offset, infs::SeekOrigin::kBegin);
//
// Names compare without regard to the case of A-Z. The caller owns each stream OpenStream
// returns; destroying it frees its whole chain (decompressor, window, its own file handle), so
// any number of entries, or one entry several times, can be open and read independently.
// Entries in format 10 need RegisterProjectFormat(project id) (compression_formats.h) first.
// Streams of compressed entries seek forward cheaply; a backward seek re-inflates from the
// entry's first byte, and Size() inflates the entry to its end once.
//
// Every live reader is listed in TINFS_ActiveReaders. Readers and their streams are used from one
// thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/archive_format.h"
#include "archive/extra_info.h"
#include "archive/md5.h"
#include "archive/stream.h"

namespace infs {

// One directory entry as loaded.
struct INFS_FileEntryRecord {
  std::string name;
  int64_t size = 0;  // uncompressed bytes (EntrySize)
  int32_t number = 0;
  int64_t data_start = 0;  // stored bytes [data_start, data_end), relative to the archive base
  int64_t data_end = 0;
  uint8_t compression = 0;
  uint8_t pack_option = 0;
  Md5Digest digest{};  // MD5 of the uncompressed bytes
  std::string text;
  int32_t value = 0;
};
using TINFS_FileEntrys = std::vector<INFS_FileEntryRecord>;

// The eight values of the information block.
struct INFS_InfoBlock {
  std::string project_title;
  std::string text2;
  std::string text3;
  int32_t number1 = 0;
  std::string archive_type;
  int32_t number2 = 0;
  std::string text4;
  std::string text5;
};

class TINFSCustomReader;

// Answers whether an archive with an unexpected format identifier is supported.
using FormatQuery = std::function<bool(TINFSCustomReader& reader, const FormatGuid& found)>;
// Called for each directory record while loading (record number counts from 1).
using LoadProgressEvent =
    std::function<void(TINFSCustomReader& reader, const INFS_FileEntryRecord& record,
                       int32_t entry_count, int32_t record_number)>;
// Called after each chunk ExtractEntry copies; setting `cancel` stops it with kExtractCancelled.
using ExtractProgressEvent = std::function<void(
    TINFSCustomReader& reader, bool& cancel, const std::string& entry_name,
    const std::string& destination, int64_t chunk_bytes, int64_t entry_size, int64_t done_bytes)>;

struct ReaderOptions {
  int64_t base_offset = 0;    // ArchiveBase: where the header begins in the source
  bool unique_names = false;  // rename duplicate names X, X.1, X.2, ... while loading
  LoadProgressEvent progress;
  FormatQuery format_query;                   // none: every format is supported
  std::optional<FormatGuid> expected_format;  // none: all zero
};

enum ExtractResult : int {
  kExtractOk = 0,
  kExtractNoMemory = 11,
  kExtractDigestMismatch = 13,
  kExtractNoEntry = 15,
  kExtractBadDestination = 16,
  kExtractReadFailed = 18,
  kExtractWriteFailed = 19,
  kExtractCancelled = 21,
};

struct ExtractOptions {
  bool to_file = true;  // write to `destination_path`...
  std::string destination_path;
  TStream* destination = nullptr;  // ...or to this stream (not freed)
  bool verify_only = false;        // read and check the digest only
  bool raise_on_error = false;     // raise on every failure instead of returning its code
  ExtractProgressEvent progress;
};

class TINFSCustomReader : public TStream {
 public:
  ~TINFSCustomReader() override;

  // The reader has no bytes of its own: Read and Write raise EINFSInvalidStreamOperation.
  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  const std::string& file_name() const { return file_name_; }
  int64_t base_offset() const { return base_offset_; }
  const INFS_InfoBlock& info() const { return info_; }
  const TINFSFileExtraInfoList& extra_info() const { return extra_info_; }
  const TINFS_FileEntrys& entries() const { return entries_; }
  int32_t entry_count() const { return entry_count_; }
  int64_t total_size() const { return total_size_; }
  int64_t dir_start() const { return dir_start_; }
  int64_t dir_end() const { return dir_end_; }
  int64_t info_offset() const { return info_offset_; }
  uint8_t dir_compression() const { return dir_compression_; }
  const Md5Digest& dir_digest() const { return dir_digest_; }
  double created_at() const { return created_at_; }

  // Index of the first entry with this name (A-Z folded), or -1.
  int FindEntry(std::string_view name) const;
  bool EntryExists(std::string_view name) const { return FindEntry(name) >= 0; }
  const INFS_FileEntryRecord& Entry(int index) const { return entries_.at(index); }

  // Raises EINFSException "Requested stream can't be opened because it does not exist." for a
  // missing name or an index out of range, EINFSDecompressionError for an unregistered format.
  StreamPtr OpenStream(std::string_view name, int64_t* entry_size = nullptr);
  StreamPtr OpenStream(int index, int64_t* entry_size = nullptr);

  ExtractResult ExtractEntry(std::string_view name, const ExtractOptions& options);
  ExtractResult ExtractEntry(int index, const ExtractOptions& options);

 protected:
  // Loads the archive from `source` (raising on any fault); `file_name` appears in messages.
  TINFSCustomReader(StreamPtr source, std::string file_name, ReaderOptions options);

  // A fresh stream over the archive's file for the bytes [start, end); `windowed` tells whether
  // it is already limited to them.
  virtual StreamPtr CreateSourceStream(int64_t start, int64_t end, bool& windowed) = 0;

 private:
  class Registration {
   public:
    explicit Registration(TINFSCustomReader* reader);
    ~Registration();

   private:
    TINFSCustomReader* reader_;
  };

  [[noreturn]] void Fail(const char* format) const;
  void Load(const ReaderOptions& options);
  void ReadHeader(const ReaderOptions& options);
  // The fields after the signature and magic (format identifier to InfoOffset).
  void ReadHeaderFields(const ReaderOptions& options);
  void ReadInfo();
  void ReadDirectory(const ReaderOptions& options);
  StreamPtr OpenDirectory();
  void AddEntry(INFS_FileEntryRecord record, bool unique_names);
  ExtractResult CopyEntry(int index, const ExtractOptions& options, TStream* destination);

  Registration registration_{this};
  StreamPtr source_;
  std::string file_name_;
  int64_t base_offset_;
  INFS_InfoBlock info_;
  TINFSFileExtraInfoList extra_info_;
  TINFS_FileEntrys entries_;
  std::unordered_map<std::string, int> index_by_name_;  // folded name -> first index
  int32_t entry_count_ = 0;
  int64_t total_size_ = 0;
  int64_t dir_start_ = 0;
  int64_t dir_end_ = 0;
  int64_t info_offset_ = 0;
  uint8_t dir_compression_ = 0;
  Md5Digest dir_digest_{};
  double created_at_ = 0;
};

// A reader over a named file, opened read-only and denying writes to others. Each opened entry
// gets its own further read-only handle on the same path.
class TINFSFileReader final : public TINFSCustomReader {
 public:
  TINFSFileReader(const std::string& path, ReaderOptions options = {});

 protected:
  StreamPtr CreateSourceStream(int64_t start, int64_t end, bool& windowed) override;
};

// A reader over bytes in memory that the caller keeps alive as long as the reader and its streams.
class TINFSMemoryReader final : public TINFSCustomReader {
 public:
  explicit TINFSMemoryReader(std::span<const uint8_t> bytes, ReaderOptions options = {});

 protected:
  StreamPtr CreateSourceStream(int64_t start, int64_t end, bool& windowed) override;

 private:
  std::span<const uint8_t> bytes_;
};

// Every live reader, in creation order.
class TINFS_ActiveReaders {
 public:
  static const std::vector<TINFSCustomReader*>& Readers();
  // For shutdown: deletes the readers still alive, last first. Only for readers created with
  // `new` that no one else will delete.
  static void FreeAll();

 private:
  friend class TINFSCustomReader;
  static std::vector<TINFSCustomReader*>& List();
};

}  // namespace infs
