#include "Common/code_page.h"
#include "tools/infs/command_list.h"
#include "tools/infs/commands.h"

namespace infs::tool {
namespace {

constexpr const char* kUsage =
    "usage: infs list FILE [--base N] [--project-id ID] [--json]\n"
    "       infs cat FILE NAME [--base N] [--project-id ID]\n"
    "       infs extract FILE [NAME...] [-C DIR] [--base N] [--project-id ID]\n"
    "       infs verify FILE [--base N] [--project-id ID]\n"
    "       infs pack -o OUT [--project-id ID] [--title TEXT] [--format 0|1|10] INPUT...\n"
    "FILE is an archive, or a screensaver executable or \".dat\" file that carries one.\n";

int Dispatch(const std::string& command, const std::vector<std::string>& rest, std::ostream& out,
             std::ostream& err) {
  const std::set<std::string> reading = {"--base", "--project-id"};
  if (command == "list") return ListCommand(ParseArguments(rest, reading, {"--json"}), out);
  if (command == "cat") return CatCommand(ParseArguments(rest, reading, {}), out);
  if (command == "verify") return VerifyCommand(ParseArguments(rest, reading, {}), out);
  if (command == "extract") {
    return ExtractCommand(ParseArguments(rest, {"--base", "--project-id", "-C"}, {}), out, err);
  }
  if (command == "pack") {
    return PackCommand(ParseArguments(rest, {"-o", "--project-id", "--title", "--format"}, {}),
                       out);
  }
  throw UsageError("unknown command " + command);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    if (args.empty()) throw UsageError("no command");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
      out << kUsage;
      return 0;
    }
    return Dispatch(args[0], std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  } catch (const UsageError& error) {
    err << "infs: " << error.what() << '\n' << kUsage;
    return 2;
  } catch (const std::exception& error) {
    err << common::AnsiToNative(error.what()) << '\n';
    return 1;
  }
}

}  // namespace infs::tool
