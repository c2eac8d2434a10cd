/*
 * Builds inputs for the archive tests: deterministic pattern bytes, archives packed by the real
 * writer, and hand-assembled archives whose header and directory fields can each be set to wrong
 * values. RawArchive::Build lays out a fixed header, an information block, the concatenated entry
 * data and then the directory. Directory records go through PutText and PutInteger, so a test can
 * pick unusual tag encodings. DataStart repeats Build's choice of information block, so both agree
 * on where entry data begins. ChoppyStream wraps another stream and caps every read, for readers
 * that must cope with short reads.
 */
#include "tests/archive/fixtures.h"

#include <algorithm>

#include "archive/compression_formats.h"
#include "archive/little_endian.h"
#include "archive/typed_value.h"

namespace infs::testing {

void UseTestProjectFormat() {
  // The function-local static runs the registering lambda once per process, so calling this from
  // every test's SetUp never registers the format twice.
  static const bool registered = [] {
    RegisterProjectFormat(kTestProjectId);
    return true;
  }();
  (void)registered;
}

std::vector<uint8_t> PatternBytes(std::size_t size, uint32_t seed) {
  // Runs of repeated bytes between noise: compressible, but not trivially.
  std::vector<uint8_t> bytes(size);
  // The state is seeded by multiplying the seed and adding 1. With seed 0 this gives 1.
  uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    // The state takes a linear congruential step only on every 7th index, and index 0 steps first.
    // Indices 0..6 therefore share one byte value, 7..13 the next, and so on.
    if (i % 7 == 0) state = state * 1664525u + 1013904223u;
    // Each byte is the top 8 bits of the current state.
    bytes[i] = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

std::vector<uint8_t> ToBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Appends chunks until Read returns 0, which ends the loop. A read shorter than the buffer does
// not stop it, so a ChoppyStream source still yields everything.
std::string ReadAll(TStream& stream) {
  std::string all;
  char chunk[4096];
  std::size_t n;
  while ((n = stream.Read(chunk, sizeof chunk)) != 0) all.append(chunk, n);
  return all;
}

std::vector<uint8_t> PackArchive(const std::vector<NamedContent>& entries, uint8_t compression,
                                 WriterOptions options) {
  TMemoryStream out;
  TINFSWriter writer(out, std::move(options));
  for (const auto& [name, content] : entries) {
    // The view borrows the string's bytes. The string belongs to the caller's vector and outlives
    // AddEntry.
    TMemoryViewStream data(
        std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size()));
    writer.AddEntry(name, data, compression);
  }
  // Finish runs before the buffer is copied out, so anything the writer completes at the end is in
  // the result.
  writer.Finish();
  return out.bytes();
}

std::vector<uint8_t> CompressBytes(std::span<const uint8_t> bytes, uint8_t id) {
  const INFS_CompressionFormatItem& format = RequireCompressionFormat(id);
  TMemoryStream out;
  // The registered format's own key is passed to its factory.
  CompressorPtr compressor = format.create_compressor(&out, format.key, 6);
  compressor->WriteBuffer(bytes.data(), bytes.size());
  // Finish flushes the compressor's pending output into `out` before its bytes are returned.
  compressor->Finish();
  return out.bytes();
}

// Writes the tag byte, then a length and the body. kTagText8 gets a one-byte length; the cast
// keeps only the low byte, so 300 characters record 44. Any other tag gets a 32-bit length.
void PutText(TMemoryStream& out, uint8_t tag, const std::string& text) {
  WriteLe<uint8_t>(out, tag);
  if (tag == kTagText8) {
    WriteLe<uint8_t>(out, static_cast<uint8_t>(text.size()));
  } else if (tag == kTagUtf16Text) {
    WriteLe<uint32_t>(out, static_cast<uint32_t>(text.size()));
    // The uint8_t cast keeps bytes 0x80..0xFF positive before widening, so 0xE9 becomes 0x00E9.
    // The early return skips the raw byte copy below, since the body is already written.
    for (char c : text) WriteLe<uint16_t>(out, static_cast<uint8_t>(c));  // Latin-1 widened
    return;
  } else {
    WriteLe<uint32_t>(out, static_cast<uint32_t>(text.size()));
  }
  out.WriteBuffer(text.data(), text.size());
}

// Narrows the value to the tag's width, so 300 under kTagInt8 is written as 44. Any tag other than
// the three listed, including unknown ones, gets 8 bytes.
void PutInteger(TMemoryStream& out, uint8_t tag, int64_t value) {
  WriteLe<uint8_t>(out, tag);
  switch (tag) {
    case kTagInt8:
      return WriteLe<int8_t>(out, static_cast<int8_t>(value));
    case kTagInt16:
      return WriteLe<int16_t>(out, static_cast<int16_t>(value));
    case kTagInt32:
      return WriteLe<int32_t>(out, static_cast<int32_t>(value));
    default:
      return WriteLe<int64_t>(out, value);
  }
}

// The entry is stored uncompressed (compression stays 0), with a correct size and MD5. It passes
// the digest check unless a test alters `digest` afterwards.
RawEntry StoredEntry(const std::string& name, const std::string& content) {
  RawEntry entry;
  entry.name = name;
  entry.stored = content;
  entry.size = static_cast<int64_t>(content.size());
  entry.digest = Md5Of(ToBytes(content));
  return entry;
}

std::vector<uint8_t> StandardInfoBlock(const std::string& title) {
  TMemoryStream info;
  // Field order: title, two empty texts, 0, a fixed archive-type text, 0, two empty texts, 0.
  for (const char* text : {title.c_str(), "", ""}) WriteTextValue(info, text);
  WriteIntegerValue(info, 0);
  WriteTextValue(info, "Flarebox SCR");
  WriteIntegerValue(info, 0);
  WriteTextValue(info, "");
  WriteTextValue(info, "");
  WriteIntegerValue(info, 0);
  return info.bytes();
}

int64_t RawArchive::DataStart() const {
  // This must pick the information block exactly as Build does, or tests pointing at DataStart
  // would miss the data.
  return kFixedHeaderSize +
         static_cast<int64_t>(info.empty() ? StandardInfoBlock("Test").size() : info.size());
}

std::vector<uint8_t> RawArchive::Build() const {
  const std::vector<uint8_t> info_block = info.empty() ? StandardInfoBlock("Test") : info;
  // Entry data right after the information block, then the directory.
  int64_t offset = DataStart();
  TMemoryStream data, directory;
  for (const RawEntry& entry : entries) {
    directory.WriteBuffer(entry.signature.data(), 4);
    PutText(directory, entry.name_tag, entry.name);
    PutInteger(directory, entry.size_tag, entry.size);
    // The number field is always 0, written in whatever width `number_tag` selects.
    PutInteger(directory, entry.number_tag, 0);
    PutInteger(directory, kTagInt64, offset);
    const int64_t extent =
        entry.extent >= 0 ? entry.extent : static_cast<int64_t>(entry.stored.size());
    // The end offset uses `extent`, not the stored length. With 10 stored bytes, extent 100 and
    // start 200, the record says 200..300 and the next entry starts at 300, yet only 10 bytes are
    // written: a hole.
    PutInteger(directory, kTagInt64, offset + extent);
    // Compression id, a constant 1, the raw 16 digest bytes, an empty text and 0 close the record.
    WriteIntegerValue(directory, entry.compression);
    WriteIntegerValue(directory, 1);
    directory.WriteBuffer(entry.digest.data(), entry.digest.size());
    WriteTextValue(directory, "");
    WriteIntegerValue(directory, 0);
    data.WriteBuffer(entry.stored.data(), entry.stored.size());
    offset += extent;
  }
  // The digest covers the plain directory even when a compressed form is stored. Spoiling flips
  // the lowest bit of its first byte.
  Md5Digest dir_digest = Md5Of(directory.bytes());
  if (spoil_dir_digest) dir_digest[0] ^= 1;
  std::vector<uint8_t> stored_dir = directory.bytes();
  if (dir_compression != 0) stored_dir = CompressBytes(directory.bytes(), dir_compression);

  TMemoryStream out;
  out.WriteBuffer(signature.data(), 5);
  WriteLe<uint32_t>(out, magic);
  out.WriteBuffer(format.data(), format.size());
  WriteLe<uint8_t>(out, complete);
  // An entry_count of -1 (or any negative value) writes the real number of entries.
  WriteLe<int32_t>(out, entry_count >= 0 ? entry_count : static_cast<int32_t>(entries.size()));
  WriteLe<uint32_t>(out, 0);
  // The directory start is the end of the data plus `dir_start_shift`. The end below ignores the
  // shift, so a nonzero shift leaves start and end inconsistent.
  WriteLe<int64_t>(out, offset + dir_start_shift);
  WriteLe<int64_t>(out, offset + static_cast<int64_t>(stored_dir.size()));
  WriteLe<uint8_t>(out, dir_compression);
  out.WriteBuffer(dir_digest.data(), dir_digest.size());
  WriteLe<uint64_t>(out, 0);
  // The information block follows the header directly, so its offset is the fixed header size.
  WriteLe<int64_t>(out, kFixedHeaderSize);
  out.WriteBuffer(info_block.data(), info_block.size());
  out.WriteBuffer(data.bytes().data(), data.bytes().size());
  // Holes are never written, so the file is shorter than the directory's offsets claim whenever an
  // extent exceeds its stored bytes.
  out.WriteBuffer(stored_dir.data(), stored_dir.size());
  return out.bytes();
}

std::size_t ChoppyStream::Read(void* buffer, std::size_t count) {
  // Every call is counted, including ones that return 0 at the end of the stream.
  ++reads_;
  return inner_.Read(buffer, std::min(count, piece_));
}

}  // namespace infs::testing
