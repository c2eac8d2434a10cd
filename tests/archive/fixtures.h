// Archive fixtures for the tests: packed archives, hand-built (damaged) archives and streams
// that misbehave on purpose.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_format.h"
#include "archive/md5.h"
#include "archive/memory_stream.h"
#include "archive/stream.h"
#include "archive/writer.h"

namespace infs::testing {

inline constexpr const char* kTestProjectId = "{6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}";
// Registers format 10 with the key of kTestProjectId (once per process).
void UseTestProjectFormat();

std::vector<uint8_t> PatternBytes(std::size_t size, uint32_t seed);
std::vector<uint8_t> ToBytes(const std::string& text);
std::string ReadAll(TStream& stream);

using NamedContent = std::pair<std::string, std::string>;
// Packs the entries with TINFSWriter, all in format `compression`.
std::vector<uint8_t> PackArchive(const std::vector<NamedContent>& entries, uint8_t compression,
                                 WriterOptions options = {});

// The stored form of `bytes` in a registered format.
std::vector<uint8_t> CompressBytes(std::span<const uint8_t> bytes, uint8_t id);

// Typed values with a chosen tag, for directories a normal writer would not produce.
void PutText(TMemoryStream& out, uint8_t tag, const std::string& text);
void PutInteger(TMemoryStream& out, uint8_t tag, int64_t value);

// One directory record; `name_tag` and `size_tag` pick the encodings of name and size.
struct RawEntry {
  std::string name;
  std::string stored;   // stored bytes (format `compression`)
  int64_t extent = -1;  // bytes the entry occupies; beyond `stored` they are left out (a hole)
  int64_t size = 0;
  uint8_t compression = 0;
  Md5Digest digest{};
  uint8_t name_tag = 6;
  uint8_t size_tag = 19;
  uint8_t number_tag = 2;
  std::string signature = "INFS";
};
RawEntry StoredEntry(const std::string& name, const std::string& content);

// A hand-built archive; every header field can be spoiled.
struct RawArchive {
  std::string signature = ".INFS";
  uint32_t magic = kHeaderMagic;
  FormatGuid format{};
  uint8_t complete = 1;
  std::vector<RawEntry> entries;
  int32_t entry_count = -1;  // -1: entries.size()
  uint8_t dir_compression = 0;
  bool spoil_dir_digest = false;
  int64_t dir_start_shift = 0;
  std::vector<uint8_t> info;  // empty: the usual information block without extra information

  std::vector<uint8_t> Build() const;
  // Where the first entry's data begins.
  int64_t DataStart() const;
};

std::vector<uint8_t> StandardInfoBlock(const std::string& title);

// Passes reads through in pieces of at most `piece` bytes and counts them.
class ChoppyStream final : public TStream {
 public:
  ChoppyStream(TStream& inner, std::size_t piece) : inner_(inner), piece_(piece) {}
  std::size_t Read(void* buffer, std::size_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_.Seek(offset, origin); }
  int reads() const { return reads_; }

 private:
  TStream& inner_;
  std::size_t piece_;
  int reads_ = 0;
};

}  // namespace infs::testing
