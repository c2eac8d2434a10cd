// The option string while switches are taken out of it. Taking text out leaves a cut
// where it was: a "/" and a letter, or a switch and its value, never join across a cut,
// so removing one switch cannot make another appear. Names still join across cuts.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vx {

class OptionText {
 public:
  explicit OptionText(std::string chars) : chars_(std::move(chars)), cut_before_(chars_.size()) {}

  size_t size() const { return chars_.size(); }
  unsigned char at(size_t i) const { return static_cast<unsigned char>(chars_[i]); }
  const std::string& chars() const { return chars_; }

  // True when position `i` is readable and joined to the character before it.
  bool Continues(size_t i) const { return i < chars_.size() && !cut_before_[i]; }

  void Remove(size_t begin, size_t end) {
    chars_.erase(begin, end - begin);
    cut_before_.erase(cut_before_.begin() + begin, cut_before_.begin() + end);
    if (begin < cut_before_.size()) cut_before_[begin] = true;
  }

 private:
  std::string chars_;
  std::vector<bool> cut_before_;
};

inline bool IsBlankOrControl(unsigned char c) {
  return c <= ' ';
}

inline char UpperLetter(unsigned char c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

}  // namespace vx
