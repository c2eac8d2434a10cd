// vxa: looks into movies. `vxa <subcommand> ...`; `vxa` alone lists the subcommands.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/vxa/encode_options.h"
#include "tools/vxa/subcommands.h"

namespace {

constexpr vx::Subcommand kSubcommands[] = {
    {"info", "MOVIE [--json]", vx::RunInfo},
    {"stats", "MOVIE [--json]", vx::RunStats},
    {"decode",
     "MOVIE [-o OUT.y4m [--alpha OUT_ALPHA.y4m] [--frames N]] [--png DIR] "
     "[--wav OUT.wav [--track INDEX]]",
     vx::RunDecode},
    {"convert",
     "IN.y4m --format N -o OUT.raw [--path mmx|plain] [--mode M] [--gray] [--alpha A.y4m] "
     "[--show-alpha] [--swap-chroma] [--pitch P] [--dest-height H] [--area x,y,w,h] [--frame K]",
     vx::RunConvert},
    {"encode", vx::kEncodeUsage, vx::RunEncode},
    {"play",
     "MOVIE [--fast] [--loops N] [--wav-out FILE | --sound DEVICE] [--workers 1|2] [--summary]",
     vx::RunPlay},
    {"options",
     "[--module NAME] [--resource TEXT] [--winini TEXT] [--screen WxH] -- PROGRAM ARGS...",
     vx::RunPlayerOptions},
    {"attach", "--player vexaplay.exe MOVIE -o PLAYER.exe", vx::RunAttach},
};

void PrintUsage(std::FILE* stream) {
  std::fprintf(stream, "usage: vxa <subcommand> ...\n");
  for (const vx::Subcommand& subcommand : kSubcommands) {
    std::fprintf(stream, "  vxa %s %s\n", subcommand.name, subcommand.usage);
  }
  std::fprintf(stream, "MOVIE is a file, or FILE|OFFSET for a movie inside another file.\n");
  std::fprintf(stream,
               "--wav without --track writes every playable audio track, several of them to\n"
               "OUT.INDEX.wav; INDEX counts the movie's tracks from 0 as `vxa info` lists them.\n"
               "--swap-chroma copies from frame buffers holding Cb first, as older movies do;\n"
               "the output is the same. A YV12 (--format 15) pitch is even, by default the\n"
               "display width rounded up.\n");
  std::fprintf(stream, "vxa encode options:\n%s", vx::kEncodeHelp);
  std::fprintf(stream, "play --sound: null (the default), or on Windows waveout or dsound.\n");
}

int Usage() {
  PrintUsage(stderr);
  return 2;
}

bool AsksForHelp(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
         std::strcmp(argument, "help") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (AsksForHelp(argv[1])) {
    PrintUsage(stdout);
    return 0;
  }
  for (const vx::Subcommand& subcommand : kSubcommands) {
    if (std::strcmp(argv[1], subcommand.name) == 0) {
      return subcommand.run(vx::Arguments(argv + 2, argv + argc));
    }
  }
  std::fprintf(stderr, "vxa: unknown subcommand '%s'\n", argv[1]);
  return Usage();
}
