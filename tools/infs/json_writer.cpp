/*
 * Writes indented JSON by hand. first_ decides whether a comma precedes the next member, and
 * depth_ sets two spaces of indent per level. Each Begin call must be paired with its End, and the
 * root object is written at depth 0 without a key.
 */
#include "tools/infs/json_writer.h"

#include <cstdio>

namespace infs::tool {

void JsonWriter::Key(std::string_view key) {
  // A comma goes before every member except the first in its container.
  if (!first_) out_ << ',';
  out_ << '\n' << std::string(2 * depth_, ' ');
  first_ = false;
  // An empty key marks an array element. Nested objects always pass "", so objects appear only as
  // the root or inside arrays.
  if (!key.empty()) {
    String(key);
    out_ << ": ";
  }
}

void JsonWriter::String(std::string_view text) {
  out_ << '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ << '\\' << c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out_ << escaped;
    } else {
      out_ << c;
    }
  }
  out_ << '"';
}

void JsonWriter::BeginObject() {
  if (depth_ > 0) Key("");
  out_ << '{';
  ++depth_;
  first_ = true;
}

void JsonWriter::EndObject() {
  --depth_;
  out_ << '\n' << std::string(2 * depth_, ' ') << '}';
  first_ = false;
  // Only the root object's close ends with a newline.
  if (depth_ == 0) out_ << '\n';
}

void JsonWriter::BeginArray(std::string_view key) {
  Key(key);
  out_ << '[';
  ++depth_;
  first_ = true;
}

void JsonWriter::EndArray() {
  --depth_;
  out_ << '\n' << std::string(2 * depth_, ' ') << ']';
  first_ = false;
}

void JsonWriter::Field(std::string_view key, std::string_view utf8_text) {
  Key(key);
  String(utf8_text);
}

void JsonWriter::Field(std::string_view key, int64_t number) {
  Key(key);
  out_ << number;
}

void JsonWriter::Field(std::string_view key, double number) {
  Key(key);
  char text[32];
  // %.17g prints enough digits for the double to read back to the same value.
  std::snprintf(text, sizeof text, "%.17g", number);
  out_ << text;
}

}  // namespace infs::tool
