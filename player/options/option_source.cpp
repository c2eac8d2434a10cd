#include "player/options/option_source.h"

#include "player/options/command_line.h"
#include "player/options/option_cancel.h"

namespace vx {

namespace {

std::string BuiltInText(const std::string& resource) {
  const std::string loaded = resource.substr(0, kResourceTextLimit);
  return loaded.substr(0, loaded.find('~'));
}

bool HasQuickPlaySwitch(const OptionText& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text.at(i) != '/' || !text.Continues(i + 1) || text.at(i + 1) != '!') continue;
    if (!text.Continues(i + 2) || text.at(i + 2) < '0') return true;
  }
  return false;
}

}  // namespace

OptionText AssembleOptionText(const OptionSources& sources) {
  std::string joined = BuiltInText(sources.resource);
  if (!sources.screensaver) {
    joined += ' ' + sources.command_line.substr(ArgumentsStart(sources.command_line));
  }
  // Whether "/!" survives decides whether the defaults come in at all; the defaults
  // may then cancel switches of the text before them like any later switch.
  OptionText without_defaults(joined);
  ApplyCancellations(&without_defaults);
  if (!HasQuickPlaySwitch(without_defaults)) return without_defaults;
  OptionText with_defaults(joined + ' ' + sources.quick_play.substr(0, kQuickPlayLimit));
  ApplyCancellations(&with_defaults);
  return with_defaults;
}

}  // namespace vx
