/*
 * Run is the entry point of the infs tool. It takes the arguments after the program name and
 * answers global help and --version itself. It then tries per-command help, and otherwise passes
 * the command and its remaining arguments to Dispatch, which parses the options that command
 * accepts and calls it. A UsageError raised anywhere on that path is caught in Run, printed with
 * the usage text, and gives exit code 2. Any other std::exception prints its message converted
 * through AnsiToNative and gives exit code 1.
 */
#include "Common/code_page.h"
#include "Common/version.h"
#include "tools/infs/command_help.h"
#include "tools/infs/command_list.h"
#include "tools/infs/commands.h"

namespace infs::tool {
namespace {

// Appended only to the help of commands other than pack, the ones that read an existing archive.
constexpr const char* kReadingOptions =
    "  --base N          the archive starts at byte N of FILE (else it is found: at the\n"
    "                    start, or through the locator record of a screensaver or .dat)\n"
    "  --project-id ID   the project identifier that unlocks format 10 entries (else\n"
    "                    Common-ProjID of the archive's cfg\\settings.cfg)\n";

// Each entry holds the command name, its synopsis and its description, and both the usage lines
// and per-command help read from this table. A new command needs an entry here as well as a branch
// in Dispatch.
constexpr CommandHelp kCommands[] = {
    {"list", "infs list FILE [--base N] [--project-id ID] [--json]",
     "Prints the archive's title, type, creation time and base offset, whether the\n"
     "executable's checksum holds (for a screensaver or .dat), and one line per entry: its\n"
     "size, its stored size, its compression format and its name.\n"
     "  --json            one JSON object instead of the table\n"},
    {"cat", "infs cat FILE NAME [--base N] [--project-id ID]",
     "Writes the entry NAME, unpacked, to standard output.\n"},
    {"extract", "infs extract FILE [NAME...] [-C DIR] [--base N] [--project-id ID]",
     "Writes the named entries (all without NAME) as files under DIR, by their archive paths.\n"
     "  -C DIR            the folder to write into (default: the current one)\n"},
    {"verify", "infs verify FILE [--base N] [--project-id ID]",
     "Unpacks every entry and checks it (and the executable's checksum, for a screensaver);\n"
     "exits 1 when anything is bad.\n"},
    {"pack", "infs pack -o OUT [--project-id ID] [--title TEXT] [--format 0|1|10] INPUT...",
     "Writes the archive OUT from the INPUT files (under their names) and folders (their\n"
     "files, under their paths inside the folder).\n"
     "  -o OUT            the archive to write\n"
     "  --format F        0 stored, 1 zlib (default), 10 zlib locked by the project identifier\n"
     "  --project-id ID   the identifier for format 10 (else Common-ProjID of the inputs'\n"
     "                    cfg\\settings.cfg)\n"
     "  --title TEXT      the project title in the header (else Common-ProjName)\n"},
};

void PrintUsage(std::ostream& out) {
  PrintUsageLines(kCommands, out);
  out << "FILE is an archive, or a screensaver executable or \".dat\" file that carries one.\n"
         "`infs COMMAND --help` tells more about one command.\n";
}

// `infs COMMAND --help`: the commands that read an archive share its options.
bool PrintInfsCommandHelp(const std::string& name, const std::vector<std::string>& rest,
                          std::ostream& out) {
  // When this returns false, nothing was printed and Run goes on to Dispatch.
  if (!PrintCommandHelp(kCommands, name, rest, out)) return false;
  if (name != "pack") out << kReadingOptions;
  return true;
}

int Dispatch(const std::string& command, const std::vector<std::string>& rest, std::ostream& out,
             std::ostream& err) {
  // Value options shared by every command that reads an archive; the last argument of
  // ParseArguments lists the flags, which take no value.
  const std::set<std::string> reading = {"--base", "--project-id"};
  if (command == "list") return ListCommand(ParseArguments(rest, reading, {"--json"}), out);
  if (command == "cat") return CatCommand(ParseArguments(rest, reading, {}), out);
  if (command == "verify") return VerifyCommand(ParseArguments(rest, reading, {}), out);
  if (command == "extract") {
    // extract also takes -C, so its value options are spelled out instead of using `reading`.
    return ExtractCommand(ParseArguments(rest, {"--base", "--project-id", "-C"}, {}), out, err);
  }
  if (command == "pack") {
    return PackCommand(ParseArguments(rest, {"-o", "--project-id", "--title", "--format"}, {}),
                       out);
  }
  // A UsageError, so Run prints the usage text and exits with 2.
  throw UsageError("unknown command " + command);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    // With no arguments, the usage goes to `err` and the exit code is 2.
    if (args.empty()) throw UsageError("no command");
    // Asked-for help goes to `out` and exits 0, unlike the error case.
    if (AsksForHelp(args[0]) || args[0] == "help") {
      PrintUsage(out);
      return 0;
    }
    if (args[0] == "--version") {
      out << "infs " << vx::VersionText() << '\n';
      return 0;
    }
    // The command name is dropped, so each command sees only its own arguments.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Help is checked before dispatch, so `infs list --help` prints help instead of failing for
    // want of a FILE.
    if (PrintInfsCommandHelp(args[0], rest, out)) return 0;
    return Dispatch(args[0], rest, out, err);
  } catch (const UsageError& error) {
    err << "infs: " << error.what() << '\n';
    PrintUsage(err);
    return 2;
  } catch (const std::exception& error) {
    // Non-usage errors print only the message, converted from the ANSI code page, with no usage
    // text.
    err << common::AnsiToNative(error.what()) << '\n';
    return 1;
  }
}

}  // namespace infs::tool
