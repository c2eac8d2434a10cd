// The project settings: the lines of the archive's "cfg\settings.cfg", each "Section-Key=Value".
// A name matches without regard to the case of A-Z; the value is everything after the first "=",
// untrimmed; a missing name reads as "". A switch is on only when its value is exactly "1".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "archive/stream.h"

namespace stub {

class TProjectSettings {
 public:
  // Replaces the lines with those of `text` (lines end with CR LF, LF or CR).
  void SetText(std::string_view text);
  // Reads the stream to its end and takes its lines.
  void Load(infs::TStream& stream);

  // The value of the first line named `section`-`key`, or "".
  std::string Get(std::string_view section, std::string_view key) const;
  bool IsOn(std::string_view section, std::string_view key) const {
    return Get(section, key) == "1";
  }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The process-wide settings, empty until the project is loaded.
TProjectSettings& ProjectSettings();
std::string GetSetting(std::string_view section, std::string_view key);

}  // namespace stub
