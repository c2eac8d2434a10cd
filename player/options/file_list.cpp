/*
 * Splits the file list into names, each either quoted or ended by a blank, and classifies each by
 * form. A leading colon gives only an offset, and a bar splits file from offset. Any other name is
 * a file, given .vxa when its last component has no dot and titled by that component.
 */
#include "player/options/file_list.h"

#include <limits>

#include "player/options/option_text.h"

namespace vx {

namespace {

constexpr char kTitleSuffix[] = " - Vexa Video Player";
constexpr char kPlainTitle[] = "Vexa Video Player";

bool BlankAt(const std::string& text, size_t i) {
  return i < text.size() && IsBlankOrControl(static_cast<unsigned char>(text[i]));
}

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (BlankAt(text, begin)) ++begin;
  while (end > begin && BlankAt(text, end - 1)) --end;
  return text.substr(begin, end - begin);
}

// Reads digits from i up to the first non-digit; no digits give 0, and larger values stop at
// 2147483647.
int32_t OffsetAt(const std::string& text, size_t i) {
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  int64_t offset = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    offset = offset * 10 + (text[i] - '0');
    if (offset > kLargest) offset = kLargest;
  }
  return static_cast<int32_t>(offset);
}

size_t LastComponentStart(const std::string& name) {
  const size_t separator = name.find_last_of("\\:");
  return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

MovieName ClassifyName(const std::string& name) {
  MovieName movie;
  movie.name = name;
  movie.title = kPlainTitle;
  const size_t bar = name.find('|');
  // The colon is tested first, so :12|x is kExe with offset 12.
  if (!name.empty() && name[0] == ':') {
    movie.form = MovieName::Form::kExe;
    movie.offset = OffsetAt(name, 1);
  } else if (bar != std::string::npos) {
    movie.form = MovieName::Form::kFileOffset;
    movie.file = name.substr(0, bar);
    movie.offset = OffsetAt(name, bar + 1);
  } else {
    movie.file = name;
    const size_t component = LastComponentStart(name);
    // Only the last component is searched: C:movie becomes C:movie.vxa, titled movie.vxa - Vexa
    // Video Player.
    if (name.find('.', component) == std::string::npos) movie.file += ".vxa";
    movie.title = movie.file.substr(component) + kTitleSuffix;
  }
  return movie;
}

std::vector<MovieName> ParseFileList(const std::string& text) {
  std::vector<MovieName> names;
  std::string rest = Trimmed(text);
  while (!rest.empty()) {
    std::string name;
    size_t next = 0;
    if (rest[0] == '"') {
      const size_t close = rest.find('"', 1);
      name = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      next = close == std::string::npos ? rest.size() : close + 1;
    } else {
      while (next < rest.size() && !BlankAt(rest, next)) ++next;
      name = rest.substr(0, next);
    }
    while (BlankAt(rest, next)) ++next;
    // A comma is skipped only after a quoted name or a blank: "x y",z gives x y and z, while in
    // a,b the comma stays in the name.
    if (next < rest.size() && rest[next] == ',') ++next;
    name = Trimmed(name);
    if (!name.empty()) names.push_back(ClassifyName(name));
    rest = Trimmed(rest.substr(next));
  }
  return names;
}

}  // namespace vx
