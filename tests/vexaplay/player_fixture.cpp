// Prepares what the player's Windows tests need in one process, since every program start
// costs many seconds in the emulated machine:
//   player_fixture closing OUT.vxa                 the player's built-in closing image
//   player_fixture vxa SUBCOMMAND ARGS... [";" SUBCOMMAND ARGS...]...
//                                                  vxa subcommands one after another
// Exits with the first failing subcommand's code.
#include <cstdio>
#include <string>

#include "player/app/closing_image.h"
#include "tools/vxa/subcommands.h"

namespace {

constexpr vx::Subcommand kSubcommands[] = {
    {"encode", "", "", vx::RunEncode},
    {"decode", "", "", vx::RunDecode},
    {"convert", "", "", vx::RunConvert},
    {"attach", "", "", vx::RunAttach},
};

int RunOne(const vx::Arguments& command) {
  for (const vx::Subcommand& subcommand : kSubcommands) {
    if (!command.empty() && command[0] == subcommand.name) {
      return subcommand.run(vx::Arguments(command.begin() + 1, command.end()));
    }
  }
  std::fprintf(stderr, "player_fixture: no vxa subcommand '%s' here\n",
               command.empty() ? "" : command[0].c_str());
  return 2;
}

int WriteClosingImage(const char* path) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return 1;
  const bool written = std::fwrite(vx::kClosingImageMovie, 1, vx::kClosingImageMovieSize, out) ==
                       vx::kClosingImageMovieSize;
  return std::fclose(out) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "closing" && argc == 3) return WriteClosingImage(argv[2]);
  if (what != "vxa") {
    std::fprintf(stderr, "usage: player_fixture closing OUT.vxa | vxa SUBCOMMAND ARGS [; ...]\n");
    return 2;
  }
  vx::Arguments command;
  for (int i = 2; i <= argc; ++i) {
    if (i < argc && std::string(argv[i]) != ";") {
      command.push_back(argv[i]);
      continue;
    }
    if (const int status = RunOne(command); status != 0) return status;
    command.clear();
  }
  return 0;
}
