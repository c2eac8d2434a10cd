// A small JSON writer for the tool's machine-readable output.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace infs::tool {

// Streams JSON straight to out_ without building a tree, keeping the nesting state in first_ and
// depth_.
class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray(std::string_view key);
  void EndArray();
  void Field(std::string_view key, std::string_view utf8_text);
  void Field(std::string_view key, int64_t number);
  void Field(std::string_view key, double number);

 private:
  void Key(std::string_view key);
  void String(std::string_view utf8_text);

  std::ostream& out_;
  // This is true right after an opening bracket, so the next member gets no leading comma.
  bool first_ = true;
  // This is the current nesting level, at two spaces of indent each.
  int depth_ = 0;
};

}  // namespace infs::tool
