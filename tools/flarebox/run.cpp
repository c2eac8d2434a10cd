/*
 * Parses the flarebox command line and runs a command. Run answers help, --version and per-command
 * help before any option parsing. It then hands new and build their parsed arguments. A UsageError
 * gives exit code 2 with the usage on err; any other std::exception gives 1 with its message.
 * kCommands feeds both the usage listing and the per-command help.
 */
#include <filesystem>

#include "Common/code_page.h"
#include "Common/version.h"
#include "saver/project_loader.h"
#include "tools/flarebox/build_command.h"
#include "tools/flarebox/commands.h"
#include "tools/flarebox/project_folder.h"
#include "tools/infs/arguments.h"
#include "tools/infs/command_help.h"

namespace flarebox {
namespace {

using infs::tool::Arguments;
using infs::tool::UsageError;

// Each entry holds the command's name, its usage line and its detailed help.
constexpr infs::tool::CommandHelp kCommands[] = {
    {"new", "flarebox new DIR --name NAME --movie FILE",
     "Makes the project folder DIR: cfg/settings.cfg with a fresh project identifier and the\n"
     "reference settings, and the movie copied to data/ as the start movie.\n"
     "  --name NAME   the project's name (Common-ProjName)\n"
     "  --movie FILE  the Flash movie the screensaver plays\n"},
    {"build", "flarebox build DIR -o NAME.scr [--stub PATH] [--dat]",
     "Checks the project in DIR and writes the screensaver NAME.scr: the stub with the\n"
     "project's archive appended.\n"
     "  -o NAME.scr   the screensaver to write\n"
     "  --stub PATH   the screensaver program to start from (default: saverstub.exe beside\n"
     "                this tool, else in ../lib/flarebox/ from it, as the Debian package has it)\n"
     "  --dat         write the stub alone as NAME.scr and the archive as NAME.dat beside it\n"},
};

void PrintUsage(std::ostream& out) {
  infs::tool::PrintUsageLines(kCommands, out);
  out << "`flarebox COMMAND --help` tells more about one command.\n";
}

constexpr const char* kStubName = "saverstub.exe";
constexpr const char* kPackageName = "flarebox";

// The stub when --stub names none: saverstub.exe beside the tool (the Windows package, the
// Windows release tree's bin/), else where the Linux package keeps it (lib/flarebox/ beside
// bin/). When neither is there, the first, which the build then reports missing.
std::string FindStub(const std::string& program_folder) {
  const std::filesystem::path folder(program_folder);
  const std::filesystem::path places[] = {folder / kStubName,
                                          folder / ".." / "lib" / kPackageName / kStubName};
  for (const std::filesystem::path& place : places) {
    // A stub that is found is returned normalised, so the ".." steps are gone; the fallback path
    // is returned as built.
    if (std::filesystem::is_regular_file(place)) return place.lexically_normal().string();
  }
  return places[0].string();
}

int NewCommand(const Arguments& arguments, std::ostream& out) {
  const auto name = arguments.Option("--name");
  const auto movie = arguments.Option("--movie");
  if (arguments.positional.size() != 1 || !name || !movie) {
    throw UsageError("new needs DIR, --name NAME and --movie FILE");
  }
  const std::string folder = arguments.positional[0];
  const std::string project_id = CreateProjectFolder(folder, *name, *movie);
  out << folder << ": new project " << project_id << "\n";
  return 0;
}

int BuildCommand(const Arguments& arguments, const std::string& program_folder, std::ostream& out) {
  const auto output = arguments.Option("-o");
  if (arguments.positional.size() != 1 || !output) throw UsageError("build needs DIR and -o OUT");
  ScreensaverLayout layout;
  // value_or takes its argument eagerly, so FindStub runs even when --stub is given; only its
  // result is dropped.
  layout.stub_path = arguments.Option("--stub").value_or(FindStub(program_folder));
  layout.scr_path = *output;
  layout.beside_in_dat = arguments.Has("--dat");
  out << "building " << layout.scr_path << " from " << arguments.positional[0] << " with the stub "
      << layout.stub_path << "\n";
  // BuildScreensaver writes one progress line per packed file to out.
  const BuiltScreensaver built = BuildScreensaver(arguments.positional[0], layout, out);
  out << built.archive_path << ": archive of " << built.archive_size << " bytes, checksum "
      << std::hex << built.record.checksum << std::dec << " over " << built.record.covered_length
      << " bytes\n";
  return 0;
}

}  // namespace

int Run(const std::vector<std::string>& args, const std::string& program_folder, std::ostream& out,
        std::ostream& err) {
  try {
    // An empty command line is a usage error, so it exits with 2.
    if (args.empty()) throw UsageError("no command");
    if (infs::tool::AsksForHelp(args[0]) || args[0] == "help") {
      PrintUsage(out);
      return 0;
    }
    if (args[0] == "--version") {
      out << "flarebox " << vx::VersionText() << '\n';
      return 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Checked before argument parsing, so `build --help` prints help without needing DIR or -o.
    if (infs::tool::PrintCommandHelp(kCommands, args[0], rest, out)) return 0;
    if (args[0] == "new") {
      // Options that take a value come first, then flags that stand alone.
      return NewCommand(infs::tool::ParseArguments(rest, {"--name", "--movie"}, {}), out);
    }
    if (args[0] == "build") {
      return BuildCommand(infs::tool::ParseArguments(rest, {"-o", "--stub"}, {"--dat"}),
                          program_folder, out);
    }
    throw UsageError("unknown command " + args[0]);
  } catch (const UsageError& error) {
    err << "flarebox: " << error.what() << '\n';
    PrintUsage(err);
    return 2;
  } catch (const std::exception& error) {
    // Error texts go through AnsiToNative before being printed.
    err << "flarebox: " << common::AnsiToNative(error.what()) << '\n';
    return 1;
  }
}

}  // namespace flarebox
