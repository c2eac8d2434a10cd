/*
 * Parses a YUV4MPEG2 stream. Open reads the header line into the reader's size, rate and colour
 * fields. After that, each Next or Skip call consumes one FRAME line and the planes that follow
 * it, in stream order. Both go through StartPicture, which counts the pictures started; error
 * messages use that count as the picture number. ReadY4mPicture opens a fresh reader on a stream
 * and skips forward to one picture by its index.
 */
#include "tools/vxa/convert_y4m_reader.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace vx {
namespace {

// Lines of up to 4096 bytes before the newline are accepted; a 4097th byte makes ReadLine fail.
constexpr size_t kLongestLine = 4096;
// ParseSide refuses any width or height above this; at 16384 x 16384 the luma plane alone is
// 268,435,456 bytes.
constexpr uint32_t kLargestSide = 16384;

// One header or frame line, without its newline; false when none ends in time.
bool ReadLine(std::istream& in, std::string* line) {
  line->clear();
  // Reading byte by byte stops right after the newline, so the stream is left at the first byte of
  // picture data.
  for (int c; (c = in.get()) != EOF;) {
    if (c == '\n') return true;
    if (line->size() == kLongestLine) return false;
    line->push_back(static_cast<char>(c));
  }
  // End of stream before a newline fails even when bytes were read; StartPicture uses the
  // non-empty line to tell a cut-off FRAME line from a clean end.
  return false;
}

bool ParseSide(const std::string& token, uint32_t* side) {
  const char* end = token.data() + token.size();
  // The first character is the field letter, so parsing starts one past it; a bare "W" has no
  // digits and fails, and from_chars takes no sign for an unsigned value.
  const auto [rest, error] = std::from_chars(token.data() + 1, end, *side);
  // Every character must be consumed: "W640x" fails, as do 0 and anything above kLargestSide.
  return error == std::errc() && rest == end && *side > 0 && *side <= kLargestSide;
}

// "F30000:1001": both numbers above 0.
bool ParseRate(const std::string& token, uint32_t* numerator, uint32_t* denominator) {
  const char* end = token.data() + token.size();
  // The numerator parse stops at the first non-digit, which must be the colon, so "F30" with no
  // denominator fails.
  const auto [colon, error] = std::from_chars(token.data() + 1, end, *numerator);
  if (error != std::errc() || colon == end || *colon != ':') return false;
  const auto [rest, error2] = std::from_chars(colon + 1, end, *denominator);
  // "F30000:1001" gives 30000 and 1001; "F25:0" fails on the zero.
  return error2 == std::errc() && rest == end && *numerator > 0 && *denominator > 0;
}

// Grows the plane as the bytes arrive, so that a header's size alone claims no memory.
bool ReadPlane(std::istream& in, std::vector<uint8_t>* plane, size_t size) {
  // Each round adds at most 1 MiB: a 1920 x 1080 luma plane of 2,073,600 bytes takes two reads, of
  // 1,048,576 and then 1,025,024 bytes.
  constexpr size_t kPiece = size_t{1} << 20;
  plane->clear();
  while (plane->size() < size) {
    const size_t at = plane->size();
    plane->resize(at + std::min(kPiece, size - at));
    // On a short read the function returns false at once, and callers take that as a cut-short
    // picture.
    if (!in.read(reinterpret_cast<char*>(plane->data() + at),
                 std::streamsize(plane->size() - at))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string Y4mReader::Open(std::istream& in) {
  // The stream is only pointed to, so it must outlive every later Next or Skip call.
  in_ = &in;
  pictures_ = 0;
  std::string line;
  if (!ReadLine(in, &line)) return "not a YUV4MPEG2 stream";
  // Header fields are separated by spaces, and the first one must be exactly the magic word.
  std::istringstream tokens(line);
  std::string token;
  if (!(tokens >> token) || token != "YUV4MPEG2") return "not a YUV4MPEG2 stream";
  // Tokens starting with any letter other than W, H, F or C are accepted and ignored.
  while (tokens >> token) {
    if (token[0] == 'W' && !ParseSide(token, &width_)) return "bad width " + token;
    if (token[0] == 'H' && !ParseSide(token, &height_)) return "bad height " + token;
    if (token[0] == 'F' && !ParseRate(token, &rate_numerator_, &rate_denominator_)) {
      return "bad frame rate " + token;
    }
    // Any colour space beginning with C420 counts as 4:2:0 and Cmono sets mono; every other C
    // field is refused.
    if (token[0] == 'C') {
      if (token == "Cmono") {
        mono_ = true;
      } else if (token.compare(0, 4, "C420") != 0) {
        return "unsupported colour space " + token + " (4:2:0 or mono only)";
      }
    }
  }
  // W and H are both required, since neither has a default.
  if (width_ == 0 || height_ == 0) return "the header gives no size";
  return "";
}

bool Y4mReader::StartPicture(std::string* error) {
  error->clear();
  std::string line;
  // ReadLine fails both at a clean end (empty line) and on a line that is cut off or too long;
  // only the latter reports an error.
  if (!ReadLine(*in_, &line)) {
    if (!line.empty()) *error = "picture " + std::to_string(pictures_) + " has no FRAME line";
    return false;
  }
  // Only the first five bytes are compared, so any parameters after FRAME are ignored.
  if (line.compare(0, 5, "FRAME") != 0) {
    *error = "picture " + std::to_string(pictures_) + " has no FRAME line";
    return false;
  }
  // pictures_ counts FRAME lines, so from here on the current picture's index is pictures_ - 1,
  // which is the number Next and Skip report.
  ++pictures_;
  return true;
}

bool Y4mReader::Next(Y4mPicture* picture, std::string* error) {
  if (!StartPicture(error)) return false;
  const size_t luma_size = size_t{width_} * height_;
  // Chroma sides round up: a 641 x 481 picture has 321 x 241 = 77,361 chroma samples per plane.
  const size_t chroma_size = size_t{(width_ + 1) / 2} * ((height_ + 1) / 2);
  picture->width = width_;
  picture->height = height_;
  bool complete = ReadPlane(*in_, &picture->luma, luma_size);
  // Mono streams carry no chroma bytes; filling with 128 lets callers treat every picture as
  // 4:2:0.
  if (mono_) {
    picture->cb.assign(chroma_size, 128);
    picture->cr.assign(chroma_size, 128);
  } else {
    // Short-circuiting stops reading after the first plane that comes up short.
    complete = complete && ReadPlane(*in_, &picture->cb, chroma_size) &&
               ReadPlane(*in_, &picture->cr, chroma_size);
  }
  // False with a message marks damage; the clean end returns false through StartPicture with the
  // error left empty.
  if (!complete) *error = "picture " + std::to_string(pictures_ - 1) + " is cut short";
  return complete;
}

bool Y4mReader::Skip(std::string* error) {
  if (!StartPicture(error)) return false;
  const size_t luma_size = size_t{width_} * height_;
  const size_t chroma_size = size_t{(width_ + 1) / 2} * ((height_ + 1) / 2);
  // A mono picture is only its luma bytes, the same amount Next reads.
  const size_t size = luma_size + (mono_ ? 0 : 2 * chroma_size);
  // ignore stops at end of stream without setting failbit, so gcount is compared with the full
  // size as well.
  if (!in_->ignore(std::streamsize(size)) || size_t(in_->gcount()) != size) {
    *error = "picture " + std::to_string(pictures_ - 1) + " is cut short";
    return false;
  }
  return true;
}

std::string ReadY4mPicture(std::istream& in, uint32_t index, Y4mPicture* picture) {
  Y4mReader reader;
  // A new reader is opened on each call, so the stream must be at its start.
  if (std::string error = reader.Open(in); !error.empty()) return error;
  std::string error;
  // Skip keeps no samples, so the pictures before index cost no plane memory.
  for (uint32_t frame = 0; frame < index; ++frame) {
    // Every Skip failure, damage included, is reported as the picture missing.
    if (!reader.Skip(&error)) return "the stream has no picture " + std::to_string(index);
  }
  if (reader.Next(picture, &error)) return "";
  // An empty error (clean end) or one naming FRAME (cut-off FRAME line) means no such picture; a
  // cut-short plane keeps its own message.
  const bool missing = error.empty() || error.find("FRAME") != std::string::npos;
  return missing ? "the stream has no picture " + std::to_string(index) : error;
}

}  // namespace vx
