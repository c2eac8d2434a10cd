// vxa: looks into movies. `vxa <subcommand> ...`; `vxa` alone lists the subcommands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "Common/version.h"
#include "tools/vxa/encode_options.h"
#include "tools/vxa/subcommands.h"

namespace {

// Each entry is the name, the usage line, the help text and the function to run; main takes the
// first entry whose name matches exactly, and PrintUsage lists them in this order. Help texts end
// in a newline because they are printed right after the usage line.
constexpr vx::Subcommand kSubcommands[] = {
    {"info", "MOVIE [--json]",
     "Prints the movie's header (version, size, dimensions, rate, frame count, flags), its\n"
     "audio tracks and its key frames.\n"
     "  --json             one JSON object instead of text\n",
     vx::RunInfo},
    {"stats", "MOVIE [--json]",
     "Decodes every frame and prints, per frame and plane, how many blocks of each type it\n"
     "holds and how much of the picture changed.\n"
     "  --json             one JSON object instead of text\n",
     vx::RunStats},
    {"decode",
     "MOVIE [-o OUT.y4m [--alpha OUT_ALPHA.y4m] [--frames N]] [--png DIR] "
     "[--wav OUT.wav [--track INDEX]] [--cpu plain|mmx|sse2]",
     "Decodes the movie's pictures and sound.\n"
     "  -o OUT.y4m         the pictures as a YUV4MPEG2 stream (4:2:0, or mono when grey)\n"
     "  --alpha A.y4m      the alpha plane as a second, grey stream\n"
     "  --frames N         only the first N pictures\n"
     "  --png DIR          each picture as DIR/frame_NNNNN.png, as the player shows it\n"
     "  --wav OUT.wav      the audio tracks as WAV; without --track every playable track,\n"
     "                     several of them to OUT.INDEX.wav\n"
     "  --track INDEX      only this track (counted from 0 as `vxa info` lists them)\n"
     "  --cpu LEVEL        run the decoder and converters as plain code, MMX or SSE2\n"
     "                     (default: the best the processor has)\n",
     vx::RunDecode},
    {"convert",
     "IN.y4m --format N -o OUT.raw [--path mmx|plain] [--mode M] [--gray] [--alpha A.y4m] "
     "[--show-alpha] [--swap-chroma] [--pitch P] [--dest-height H] [--area x,y,w,h] [--frame K]",
     "Copies one picture through the player's frame copy and pixel converters into a\n"
     "display buffer and writes the buffer raw.\n"
     "  --format N         the display's pixel format code, 0-15\n"
     "  -o OUT.raw         the buffer to write\n"
     "  --path mmx|plain   force the converters' path (default: what the processor offers)\n"
     "  --mode M           display scaling mode 0-7\n"
     "  --gray             grey only\n"
     "  --alpha A.y4m      an alpha plane to go with the picture\n"
     "  --show-alpha       show the alpha plane instead of the picture\n"
     "  --swap-chroma      frame buffers hold Cb first, as older movies do (same output)\n"
     "  --pitch P          bytes per buffer row (default: the row, tightly; YV12: even)\n"
     "  --dest-height H    rows in the buffer (default: the display height)\n"
     "  --area x,y,w,h     copy only this part of the display\n"
     "  --frame K          the picture to take, from 0 (default 0)\n",
     vx::RunConvert},
    {"encode", vx::kEncodeUsage, vx::kEncodeHelp, vx::RunEncode},
    {"play",
     "MOVIE [--fast] [--loops N] [--wav-out FILE | --sound DEVICE] [--workers 1|2] [--summary] "
     "[--cpu plain|mmx|sse2]",
     "Plays the movie through the player's runtime (read-ahead, decode workers, clock,\n"
     "sound) into a display kept in memory.\n"
     "  --fast             as fast as possible, not at the movie's rate\n"
     "  --loops N          play N times (default 1)\n"
     "  --wav-out FILE     what the sound device was given, as WAV\n"
     "  --sound DEVICE     null (default), or on Windows waveout or dsound\n"
     "  --workers 1|2      decode workers (default: 2 on a machine with two processors)\n"
     "  --summary          print the playback summary at the end\n"
     "  --cpu LEVEL        run the decoder and converters as plain code, MMX or SSE2\n"
     "                     (default: the best the processor has)\n",
     vx::RunPlay},
    {"options",
     "[--module NAME] [--resource TEXT] [--winini TEXT] [--screen WxH] -- PROGRAM ARGS...",
     "Prints, as JSON, what the player would do with the command line PROGRAM ARGS.\n"
     "  --module NAME      the player's own file name: one ending in scr runs it as a\n"
     "                     screensaver (default: none)\n"
     "  --resource TEXT    the option string built into the player (string resource 16)\n"
     "  --winini TEXT      the win.ini defaults that /! appends\n"
     "  --screen WxH       the screen size, for centring and /w-1 (default 0x0)\n",
     vx::RunPlayerOptions},
    {"attach", "--player vexaplay.exe MOVIE -o PLAYER.exe",
     "Writes PLAYER.exe: the player with MOVIE appended, which it plays on its own.\n"
     "  --player FILE      the player to start from\n"
     "  -o PLAYER.exe      the player to write\n",
     vx::RunAttach},
};

// Writes to stdout when help was asked for and to stderr when the command line was wrong, so the
// same text serves both.
void PrintUsage(std::FILE* stream) {
  std::fprintf(stream, "usage: vxa <subcommand> ...\n");
  for (const vx::Subcommand& subcommand : kSubcommands) {
    std::fprintf(stream, "  vxa %s %s\n", subcommand.name, subcommand.usage);
  }
  std::fprintf(stream,
               "MOVIE is a file, or FILE|OFFSET for a movie inside another file.\n"
               "`vxa SUBCOMMAND --help` tells more about one subcommand.\n");
}

// Exit code 2 marks a command line that was not understood, the same code the subcommands return
// for bad options.
int Usage() {
  PrintUsage(stderr);
  return 2;
}

// Both spellings count, as the first argument or inside a subcommand's arguments.
bool AsksForHelp(const std::string& argument) {
  return argument == "--help" || argument == "-h";
}

// `vxa SUBCOMMAND ... --help`: anywhere before a "--", after which the arguments are
// another program's.
bool SubcommandAsksForHelp(const vx::Arguments& arguments) {
  // Only the arguments before the first "--" are searched, so `vxa options -- PROGRAM --help` runs
  // the subcommand with --help as the other program's argument instead of printing help.
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  return std::find_if(arguments.begin(), end, AsksForHelp) != end;
}

}  // namespace

// The checks run in order: no arguments prints usage to stderr and exits with 2; help, -h or
// --help prints usage to stdout; --version prints the version; then the subcommands are matched by
// name.
int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (AsksForHelp(argv[1]) || std::strcmp(argv[1], "help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("vxa %s\n", vx::VersionText());
    return 0;
  }
  for (const vx::Subcommand& subcommand : kSubcommands) {
    if (std::strcmp(argv[1], subcommand.name) != 0) continue;
    // The subcommand sees only what follows its name; the program name and the subcommand itself
    // are dropped.
    const vx::Arguments arguments(argv + 2, argv + argc);
    // Help is checked before the subcommand runs, so `vxa info --help` needs no movie and never
    // reaches option parsing.
    if (SubcommandAsksForHelp(arguments)) {
      std::printf("usage: vxa %s %s\n%s", subcommand.name, subcommand.usage, subcommand.help);
      return 0;
    }
    // The process exits with whatever code the subcommand returns.
    return subcommand.run(arguments);
  }
  // An unknown name is reported and followed by the usage on stderr with exit code 2.
  std::fprintf(stderr, "vxa: unknown subcommand '%s'\n", argv[1]);
  return Usage();
}
