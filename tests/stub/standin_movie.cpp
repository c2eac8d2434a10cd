/*
 * Reads a movie just far enough for tests to check what the stub would see: the frame rectangle,
 * the background colour and the FSCommand calls made by GetURL actions. ParseStandInMovie reads
 * the header and inflates the body when the signature starts with 'C'. It then skips the
 * rectangle, rate and frame count and walks the tags, and ReadTags hands each action tag to
 * ReadActions. Only a header that can't be read gives nullopt. Truncated or malformed input later
 * on stops the walk and returns whatever was found so far.
 */
#include "tests/stub/standin_movie.h"

#include <zlib.h>

#include <cstring>

#include "saver/flash_header.h"
#include "archive/memory_stream.h"

namespace stub::testing {
namespace {

constexpr uint16_t kSetBackgroundColorTag = 9;
constexpr uint16_t kDoActionTag = 12;
constexpr uint8_t kActionGetUrl = 0x83;
constexpr std::string_view kFsCommandPrefix = "FSCommand:";

// Z_BUF_ERROR is accepted, so a truncated stream still yields the bytes produced before it ran
// out; out is trimmed to that length.
std::optional<std::vector<uint8_t>> Inflated(std::span<const uint8_t> compressed, uint32_t size) {
  std::vector<uint8_t> out(size);
  uLongf length = size;
  const int status =
      uncompress(out.data(), &length, compressed.data(), static_cast<uLong>(compressed.size()));
  if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
  out.resize(length);
  return out;
}

// Reads up to a NUL or the end, then steps past the terminator, so at can end one past the size
// when there is no NUL.
std::string CString(std::span<const uint8_t> bytes, std::size_t& at) {
  std::string text;
  while (at < bytes.size() && bytes[at] != 0) text += static_cast<char>(bytes[at++]);
  ++at;
  return text;
}

void ReadActions(std::span<const uint8_t> actions, StandInMovie& movie) {
  std::size_t at = 0;
  while (at < actions.size() && actions[at] != 0) {
    const uint8_t code = actions[at++];
    // Codes below 0x80 have no length field and are skipped one byte at a time.
    if (code < 0x80) continue;
    if (at + 2 > actions.size()) return;
    // Little-endian 16-bit length; each bounds check returns rather than read past the end.
    const std::size_t length = actions[at] | actions[at + 1] << 8;
    at += 2;
    if (at + length > actions.size()) return;
    if (code == kActionGetUrl) {
      const auto body = actions.subspan(at, length);
      std::size_t p = 0;
      const std::string url = CString(body, p);
      const std::string target = p < body.size() ? CString(body, p) : std::string();
      // rfind from position 0 is a starts-with test; the prefix is removed before the command is
      // stored with its target.
      if (url.rfind(kFsCommandPrefix, 0) == 0) {
        movie.fscommands.emplace_back(url.substr(kFsCommandPrefix.size()), target);
      }
    }
    at += length;
  }
}

void ReadTags(std::span<const uint8_t> body, StandInMovie& movie) {
  std::size_t at = 0;
  while (at + 2 <= body.size()) {
    // The little-endian head holds the code in its top 10 bits and a short length in its low 6;
    // the value 0x3F means a 32-bit length follows.
    const uint16_t head = static_cast<uint16_t>(body[at] | body[at + 1] << 8);
    at += 2;
    const uint16_t code = head >> 6;
    std::size_t length = head & 0x3F;
    if (length == 0x3F) {
      if (at + 4 > body.size()) return;
      length = body[at] | body[at + 1] << 8 | body[at + 2] << 16 | std::size_t{body[at + 3]} << 24;
      at += 4;
    }
    // Code 0 ends the list. The length check subtracts rather than adds so a huge length can't
    // overflow; at never exceeds the size here.
    if (code == 0 || length > body.size() - at) return;
    const auto tag = body.subspan(at, length);
    if (code == kSetBackgroundColorTag && length >= 3) {
      // The three bytes are taken in order as red, green and blue into 0xRRGGBB.
      movie.background = uint32_t{tag[0]} << 16 | uint32_t{tag[1]} << 8 | tag[2];
    } else if (code == kDoActionTag) {
      ReadActions(tag, movie);
    }
    at += length;
  }
}

}  // namespace

std::optional<StandInMovie> ParseStandInMovie(std::span<const uint8_t> file) {
  infs::TMemoryViewStream stream(file);
  FlashMovieHeader header;
  try {
    if (!ReadMovieHeader(stream, header)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  StandInMovie movie;
  movie.xmin = header.Xmin;
  movie.xmax = header.Xmax;
  movie.ymin = header.Ymin;
  movie.ymax = header.Ymax;
  // The body starts after the 8-byte file header.
  std::vector<uint8_t> body(file.begin() + 8, file.end());
  if (header.Signature[0] == 'C') {
    // FileLength counts those 8 header bytes, so the inflated size is 8 less.
    auto inflated = Inflated(file.subspan(8), header.FileLength > 8 ? header.FileLength - 8 : 0);
    if (!inflated) return movie;
    body = std::move(*inflated);
  }
  // The tags follow the rectangle (5 + 4 n bits, rounded up to bytes), the rate and the count.
  if (body.empty()) return movie;
  // Worked example: a first byte of 0x78 gives a field size of 15, so 5 + 60 = 65 bits, which is 9
  // bytes, plus 4 puts the first tag at 13.
  const std::size_t bits = 5 + 4 * std::size_t{static_cast<uint8_t>(body[0] >> 3)};
  const std::size_t tags = (bits + 7) / 8 + 4;
  // When the skipped prefix reaches the end of the body, there are no tags and only the header
  // fields are returned.
  if (tags < body.size()) ReadTags(std::span(body).subspan(tags), movie);
  return movie;
}

}  // namespace stub::testing
