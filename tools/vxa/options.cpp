/*
 * Parses a subcommand's arguments into one movie, its flags and its valued options, reports
 * problems on stderr, and handles --cpu, whose level ForcedCpuLevel sets for its lifetime.
 */
#include "tools/vxa/options.h"

#include <cstdio>

namespace vx {

ParsedOptions ParseOptions(const Arguments& arguments, const std::set<std::string>& flags,
                           const std::set<std::string>& valued) {
  ParsedOptions parsed;
  // Parsing stops at the first error. A valued option takes the next argument even when it starts
  // with '-', a repeated valued option keeps its last value, and a lone "-" counts as the movie.
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (flags.count(argument) != 0) {
      parsed.flags.insert(argument);
    } else if (valued.count(argument) != 0) {
      if (i + 1 == arguments.size()) {
        parsed.error = argument + " needs a value";
        return parsed;
      }
      parsed.values[argument] = arguments[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      parsed.error = "unknown option " + argument;
      return parsed;
    } else if (parsed.movie.empty()) {
      parsed.movie = argument;
    } else {
      parsed.error = "more than one movie given";
      return parsed;
    }
  }
  // "no movie given" is reported only when no earlier error was found.
  if (parsed.movie.empty() && parsed.error.empty()) parsed.error = "no movie given";
  return parsed;
}

bool OptionsUnderstood(const char* subcommand, const ParsedOptions& options) {
  if (options.error.empty()) return true;
  std::fprintf(stderr, "vxa %s: %s\n", subcommand, options.error.c_str());
  return false;
}

bool MovieOpened(const std::string& message) {
  if (message.empty()) return true;
  std::fprintf(stderr, "%s\n", message.c_str());
  return false;
}

std::string ParseCpuOption(const ParsedOptions& options, std::optional<CpuLevel>* level) {
  const auto it = options.values.find("--cpu");
  if (it == options.values.end()) return "";
  *level = CpuLevelNamed(it->second);
  if (!*level) return "--cpu is plain, mmx or sse2";
  // Levels are compared by order, so --cpu sse2 on a processor that offers only MMX is refused.
  if (**level > DetectedCpuLevel()) return "this processor has no " + it->second;
  return "";
}

ForcedCpuLevel::ForcedCpuLevel(std::optional<CpuLevel> level) : forced_(level.has_value()) {
  if (forced_) SetCpuLevel(*level);
}

ForcedCpuLevel::~ForcedCpuLevel() {
  // Restores the detected level rather than the level in force before construction.
  if (forced_) SetCpuLevel(DetectedCpuLevel());
}

}  // namespace vx
