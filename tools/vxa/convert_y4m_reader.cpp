#include "tools/vxa/convert_y4m_reader.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace vx {
namespace {

constexpr size_t kLongestLine = 4096;
constexpr uint32_t kLargestSide = 16384;

// One header or frame line, without its newline; false when none ends in time.
bool ReadLine(std::istream& in, std::string* line) {
  line->clear();
  for (int c; (c = in.get()) != EOF;) {
    if (c == '\n') return true;
    if (line->size() == kLongestLine) return false;
    line->push_back(static_cast<char>(c));
  }
  return false;
}

bool ParseSide(const std::string& token, uint32_t* side) {
  const char* end = token.data() + token.size();
  const auto [rest, error] = std::from_chars(token.data() + 1, end, *side);
  return error == std::errc() && rest == end && *side > 0 && *side <= kLargestSide;
}

struct StreamHeader {
  uint32_t width = 0, height = 0;
  bool mono = false;
};

std::string ParseHeader(const std::string& line, StreamHeader* header) {
  std::istringstream tokens(line);
  std::string token;
  if (!(tokens >> token) || token != "YUV4MPEG2") return "not a YUV4MPEG2 stream";
  while (tokens >> token) {
    if (token[0] == 'W' && !ParseSide(token, &header->width)) return "bad width " + token;
    if (token[0] == 'H' && !ParseSide(token, &header->height)) return "bad height " + token;
    if (token[0] == 'C') {
      if (token == "Cmono") {
        header->mono = true;
      } else if (token.compare(0, 4, "C420") != 0) {
        return "unsupported colour space " + token + " (4:2:0 or mono only)";
      }
    }
  }
  if (header->width == 0 || header->height == 0) return "the header gives no size";
  return "";
}

// Grows the plane as the bytes arrive, so that a header's size alone claims no memory.
bool ReadPlane(std::istream& in, std::vector<uint8_t>* plane, size_t size) {
  constexpr size_t kPiece = size_t{1} << 20;
  plane->clear();
  while (plane->size() < size) {
    const size_t at = plane->size();
    plane->resize(at + std::min(kPiece, size - at));
    if (!in.read(reinterpret_cast<char*>(plane->data() + at),
                 std::streamsize(plane->size() - at))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ReadY4mPicture(std::istream& in, uint32_t index, Y4mPicture* picture) {
  std::string line;
  StreamHeader header;
  if (!ReadLine(in, &line)) return "not a YUV4MPEG2 stream";
  if (std::string error = ParseHeader(line, &header); !error.empty()) return error;
  const size_t luma_size = size_t{header.width} * header.height;
  const size_t chroma_size = size_t{(header.width + 1) / 2} * ((header.height + 1) / 2);
  const size_t frame_size = luma_size + (header.mono ? 0 : 2 * chroma_size);
  for (uint32_t frame = 0;; ++frame) {
    if (!ReadLine(in, &line) || line.compare(0, 5, "FRAME") != 0) {
      return "the stream has no picture " + std::to_string(index);
    }
    if (frame == index) break;
    if (!in.ignore(std::streamsize(frame_size)) || size_t(in.gcount()) != frame_size) {
      return "the stream has no picture " + std::to_string(index);
    }
  }
  picture->width = header.width;
  picture->height = header.height;
  bool complete = ReadPlane(in, &picture->luma, luma_size);
  if (header.mono) {
    picture->cb.assign(chroma_size, 128);
    picture->cr.assign(chroma_size, 128);
  } else {
    complete = complete && ReadPlane(in, &picture->cb, chroma_size) &&
               ReadPlane(in, &picture->cr, chroma_size);
  }
  return complete ? "" : "picture " + std::to_string(index) + " is cut short";
}

}  // namespace vx
