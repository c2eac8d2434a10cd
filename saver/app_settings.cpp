/*
 * Keeps the project's settings as raw text lines and looks values up by a joined name. Load reads
 * a whole stream into text, SetText splits it into lines, and Get scans them in order, comparing
 * the part before the first "=" with "section-key" through the archive's name comparison.
 * GetSetting reads through the one process-wide instance, which stays empty until something loads
 * it.
 */
#include "saver/app_settings.h"

#include "archive/archive_names.h"

namespace stub {

void TProjectSettings::SetText(std::string_view text) {
  lines_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(start));
      break;
    }
    lines_.emplace_back(text.substr(start, end - start));
    // A CR directly followed by LF counts as one ending, so "a\r\n\nb" gives "a", "" and "b", and
    // a trailing ending adds no empty line.
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    start = end + (crlf ? 2 : 1);
  }
}

void TProjectSettings::Load(infs::TStream& stream) {
  std::string text;
  char chunk[4096];
  std::size_t n;
  while ((n = stream.Read(chunk, sizeof chunk)) != 0) text.append(chunk, n);
  SetText(text);
}

std::string TProjectSettings::Get(std::string_view section, std::string_view key) const {
  std::string name(section);
  name += '-';
  name += key;
  for (const std::string& line : lines_) {
    const std::size_t equals = line.find('=');
    // A line without "=" has no name and never matches.
    if (equals != std::string::npos &&
        infs::SameArchiveName(std::string_view(line).substr(0, equals), name)) {
      // The first matching line wins, so a later duplicate name is never read.
      return line.substr(equals + 1);
    }
  }
  return {};
}

TProjectSettings& ProjectSettings() {
  static TProjectSettings settings;
  return settings;
}

std::string GetSetting(std::string_view section, std::string_view key) {
  return ProjectSettings().Get(section, key);
}

}  // namespace stub
