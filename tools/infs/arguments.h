// Command-line arguments of one command: options with a value, switches and the rest.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace infs::tool {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Arguments {
  std::map<std::string, std::string> options;  // "--base" -> "4096"
  std::set<std::string> switches;              // "--json"
  std::vector<std::string> positional;

  std::optional<std::string> Option(const std::string& name) const;
  bool Has(const std::string& name) const { return switches.count(name) != 0; }
};

// "--help" or "-h": the arguments ask for the help text.
bool AsksForHelp(const std::string& argument);

// Splits `args`; `with_value` lists the options that take a value. Raises UsageError for an
// unknown option or a missing value.
Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::set<std::string>& with_value,
                         const std::set<std::string>& switches);

}  // namespace infs::tool
