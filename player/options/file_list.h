// The file list left after the switches: names and their three forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct MovieName {
  enum class Form { kPlain, kExe, kFileOffset };
  Form form = Form::kPlain;
  std::string name;    // as written
  std::string file;    // the file to open; empty for kExe
  int32_t offset = 0;  // byte offset of the movie for kExe and kFileOffset
  std::string title;   // the window title while it plays
};

std::vector<MovieName> ParseFileList(const std::string& text);

// The name's form, file, offset and title.
MovieName ClassifyName(const std::string& name);

}  // namespace vx
