// vxa convert: one picture of a YUV4MPEG2 stream copied into a destination buffer by
// the player's frame copy and pixel converters, written out raw.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/vxa/convert_picture.h"
#include "tools/vxa/options.h"
#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

// Runtime failures exit 1, while option errors exit 2 through OptionsUnderstood.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vxa convert: %s\n", message.c_str());
  return 1;
}

// The whole text must be a number: from_chars stops at the first non-digit, so "12x" leaves `rest`
// at "x" and fails. An empty text, a leading space or "+", and a value out of range for Number all
// fail too.
template <class Number>
bool ParseNumber(const std::string& text, Number* value) {
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc() && rest == end;
}

// For example, "10,20,64,48" gives x 10, y 20, width 64, height 48.
bool ParseArea(const std::string& text, CopyArea* area) {
  int* parts[4] = {&area->x, &area->y, &area->width, &area->height};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The first three parts end at a comma and the last runs to the end. Too few commas give npos
    // and fail, and a fifth field leaves "4,5" as the last part, which fails to parse.
    const size_t comma = i < 3 ? text.find(',', start) : text.size();
    if (comma == std::string::npos || !ParseNumber(text.substr(start, comma - start), parts[i])) {
      return false;
    }
    start = comma + 1;
  }
  return true;
}

// The request from the options; the error message when one is not understood.
std::string ReadRequest(const ParsedOptions& options, ConvertRequest* request) {
  const auto& values = options.values;
  // --format is the only required value here; its range 0-15 is checked later, in CheckRequest.
  if (!values.count("--format") || !ParseNumber(values.at("--format"), &request->format)) {
    return "--format N (0-15) is required";
  }
  if (values.count("--path")) {
    const std::string& path = values.at("--path");
    if (path != "mmx" && path != "plain") return "--path is mmx or plain";
    // Without --path, mmx stays unset and the processor's own feature set decides.
    request->mmx = path == "mmx";
  }
  if (values.count("--mode") && !ParseNumber(values.at("--mode"), &request->mode)) {
    return "--mode needs a number";
  }
  // emplace gives the optional a value for ParseNumber to write into; if parsing fails, the error
  // stops the run before the value is used.
  if (values.count("--pitch") && !ParseNumber(values.at("--pitch"), &request->pitch.emplace())) {
    return "--pitch needs a number of bytes";
  }
  if (values.count("--dest-height") &&
      !ParseNumber(values.at("--dest-height"), &request->dest_height.emplace())) {
    return "--dest-height needs a number of rows";
  }
  if (values.count("--area") && !ParseArea(values.at("--area"), &request->area.emplace())) {
    return "--area is x,y,w,h";
  }
  // Flags count only by their presence.
  request->grayscale = options.flags.count("--gray") != 0;
  request->show_alpha = options.flags.count("--show-alpha") != 0;
  request->swap_chroma = options.flags.count("--swap-chroma") != 0;
  return "";
}

std::string ReadPicture(const std::string& path, uint32_t index, Y4mPicture* picture) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path;
  const std::string error = ReadY4mPicture(in, index, picture);
  return error.empty() ? "" : path + ": " + error;
}

}  // namespace

int RunConvert(const Arguments& arguments) {
  ParsedOptions options = ParseOptions(arguments, {"--gray", "--show-alpha", "--swap-chroma"},
                                       {"--format", "--path", "--mode", "--alpha", "--pitch",
                                        "--dest-height", "--area", "--frame", "-o"});
  // Each check runs only while no error has been found, so the first problem is the one reported.
  if (options.error.empty() && !options.values.count("-o"))
    options.error = "-o OUT.raw is required";
  ConvertRequest request;
  if (options.error.empty()) options.error = ReadRequest(options, &request);
  uint32_t frame = 0;
  if (options.error.empty() && options.values.count("--frame") &&
      !ParseNumber(options.values.at("--frame"), &frame)) {
    options.error = "--frame needs a picture number (from 0)";
  }
  // Any error collected above makes this report and return 2 before any file is read.
  if (!OptionsUnderstood("convert", options)) return 2;

  Y4mPicture picture, alpha;
  // Without --frame, picture 0, the first, is used.
  if (std::string error = ReadPicture(options.movie, frame, &picture); !error.empty()) {
    return Fail(error);
  }
  const bool has_alpha = options.values.count("--alpha") != 0;
  // The alpha stream is read at the same picture index as the picture.
  if (has_alpha) {
    if (std::string error = ReadPicture(options.values.at("--alpha"), frame, &alpha);
        !error.empty()) {
      return Fail(error);
    }
  }
  std::vector<uint8_t> buffer;
  // A null alpha pointer when --alpha was not given.
  if (std::string error = ConvertPicture(picture, has_alpha ? &alpha : nullptr, request, &buffer);
      !error.empty()) {
    return Fail(error);
  }
  const std::string& out_path = options.values.at("-o");
  // The buffer is written raw, with no header.
  std::ofstream out(out_path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(buffer.data()), std::streamsize(buffer.size()));
  out.close();
  // close flushes the stream, so a failed write shows in its state.
  return out ? 0 : Fail("cannot write " + out_path);
}

}  // namespace vx
