/*
 * Splits one command's arguments into valued options, switches and positional arguments, which are
 * later queried through Option and Has.
 */
#include "tools/infs/arguments.h"

namespace infs::tool {

std::optional<std::string> Arguments::Option(const std::string& name) const {
  const auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::set<std::string>& with_value,
                         const std::set<std::string>& switches) {
  Arguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A valued option always takes the next argument, even one starting with "-". When the option
    // is repeated, the last value wins.
    if (with_value.count(arg) != 0) {
      if (i + 1 == args.size()) throw UsageError("option " + arg + " needs a value");
      parsed.options[arg] = args[++i];
    } else if (switches.count(arg) != 0) {
      parsed.switches.insert(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else {
      parsed.positional.push_back(arg);
    }
  }
  return parsed;
}

}  // namespace infs::tool
