/*
 * Builds a small Flash movie byte by byte. The body starts with the frame rectangle, frame rate
 * and frame count, then holds tags for the background colour, optional FSCommand actions and
 * optional padding, and closes with ShowFrame and End tags. The 8-byte header carries the
 * signature, the version and a length counting the header plus the uncompressed body. For CWS only
 * the body after the header goes through zlib.
 */
#include "tests/stub/test_movie.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "tests/stub/msb_bit_writer.h"

namespace stub::testing {
namespace {

constexpr uint16_t kEndTag = 0;
constexpr uint16_t kShowFrameTag = 1;
constexpr uint16_t kSetBackgroundColorTag = 9;
constexpr uint16_t kDoActionTag = 12;
constexpr uint16_t kPaddingTag = 1000;  // no reader knows it: skipped by its length
constexpr uint8_t kActionGetUrl = 0x83;

// Smallest two's-complement width that holds the value, never less than 1. For example, 0 and -1
// need 1 bit, -100 needs 8 (range -128..127), and 11000 needs 15 (range -16384..16383).
int SignedBitsFor(int32_t value) {
  int bits = 1;
  while (value < -(int64_t{1} << (bits - 1)) || value >= (int64_t{1} << (bits - 1))) ++bits;
  return bits;
}

// A 5-bit width comes first, then all four coordinates at the widest width any of them needs,
// written most significant bit first. The defaults give 5 + 4 x 15 = 65 bits.
std::vector<uint8_t> Rectangle(const TestMovie& movie) {
  const int32_t values[] = {movie.xmin, movie.xmax, movie.ymin, movie.ymax};
  int bits = 0;
  for (int32_t v : values) bits = std::max(bits, SignedBitsFor(v));
  MsbBitWriter writer;
  writer.Put(bits, 5);
  for (int32_t v : values) writer.Put(v, bits);
  return writer.bytes();
}

// Writes the low `bytes` bytes of value, least significant first.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A tag header puts the code in the upper ten bits and the length in the lower six. A length of 63
// or more writes 0x3F there and the real length as a following 32-bit word, so a 63-byte body
// already takes the long form. For example, the background tag (code 9, 3 bytes) writes 9 << 6 | 3
// = 0x0243 as 43 02.
void PutTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body) {
  if (body.size() < 0x3F) {
    PutLe(out, static_cast<uint32_t>(code << 6 | body.size()), 2);
  } else {
    PutLe(out, static_cast<uint32_t>(code << 6 | 0x3F), 2);
    PutLe(out, static_cast<uint32_t>(body.size()), 4);
  }
  out.insert(out.end(), body.begin(), body.end());
}

// Each command becomes a GetURL action: its code, a 16-bit length covering both NUL-terminated
// strings, the URL "FSCommand:" plus the command, then the arguments. For example, quit with no
// arguments gives 14 + 1 + 0 + 1 = 16.
std::vector<uint8_t> FsCommandActions(const TestMovie& movie) {
  std::vector<uint8_t> actions;
  for (const auto& [command, args] : movie.fscommands) {
    const std::string url = "FSCommand:" + command;
    actions.push_back(kActionGetUrl);
    PutLe(actions, static_cast<uint32_t>(url.size() + 1 + args.size() + 1), 2);
    actions.insert(actions.end(), url.begin(), url.end());
    actions.push_back(0);
    actions.insert(actions.end(), args.begin(), args.end());
    actions.push_back(0);
  }
  actions.push_back(0);  // end of the actions
  return actions;
}

// Fills with a linear congruential sequence from a fixed seed, taking the top byte of each state,
// so the padding is the same on every run.
std::vector<uint8_t> Padding(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 0x12345678;
  for (uint8_t& b : bytes) {
    state = state * 1664525 + 1013904223;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// The output is sized by compressBound so that compress has room, then cut to the size compress
// reports. Any zlib error throws instead of yielding a short file.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
    throw std::runtime_error("compress failed");
  }
  out.resize(size);
  return out;
}

}  // namespace

std::vector<uint8_t> WriteTestMovie(const TestMovie& movie) {
  std::vector<uint8_t> body = Rectangle(movie);
  PutLe(body, movie.frame_rate, 2);
  PutLe(body, movie.frame_count, 2);
  PutTag(body, kSetBackgroundColorTag,
         {static_cast<uint8_t>(movie.background >> 16), static_cast<uint8_t>(movie.background >> 8),
          static_cast<uint8_t>(movie.background)});
  if (!movie.fscommands.empty()) PutTag(body, kDoActionTag, FsCommandActions(movie));
  if (movie.padding != 0) PutTag(body, kPaddingTag, Padding(movie.padding));
  PutTag(body, kShowFrameTag, {});
  PutTag(body, kEndTag, {});

  // The signature letter alone tells FWS from CWS; the version byte follows "WS".
  std::vector<uint8_t> file = {static_cast<uint8_t>(movie.compressed ? 'C' : 'F'), 'W', 'S',
                               movie.version};
  // The length is taken before compression, so for CWS it still counts the uncompressed body.
  PutLe(file, static_cast<uint32_t>(8 + body.size()), 4);
  const std::vector<uint8_t> rest = movie.compressed ? Compress(body) : body;
  file.insert(file.end(), rest.begin(), rest.end());
  return file;
}

}  // namespace stub::testing
