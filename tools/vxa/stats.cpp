// vxa stats: per frame and plane, how many blocks of each type and the changed share.
#include <cstdio>
#include <string>

#include "tools/vxa/movie_session.h"
#include "tools/vxa/options.h"
#include "tools/vxa/subcommands.h"

namespace vx {

namespace {

// Names for type_counts indexes 0 to 9, in index order.
constexpr const char* kTypeNames[10] = {"skip",  "scaled", "motion", "run",     "residue",
                                        "intra", "fill",   "inter",  "pattern", "raw"};
// Names for statistics.planes, in index order.
constexpr const char* kPlaneNames[4] = {"luma", "chroma1", "chroma2", "alpha"};

// Sums type_counts indexes 10 to 15, the types without a name, so that array needs at least 16
// entries.
uint32_t OtherTypes(const PlaneStatistics& plane) {
  uint32_t other = 0;
  for (int type = 10; type < 16; ++type) other += plane.type_counts[type];
  return other;
}

// Prints one header line for the frame and one line per decoded plane; planes that were not
// decoded are left out.
void PrintTextFrame(uint32_t n, bool key, int changed, const FrameStatistics& statistics) {
  std::printf("frame %u%s: changed %d%%\n", n, key ? " (key)" : "", changed);
  for (int p = 0; p < 4; ++p) {
    const PlaneStatistics& plane = statistics.planes[p];
    if (!plane.decoded) continue;
    std::printf("  %s:", kPlaneNames[p]);
    for (int type = 0; type < 10; ++type) {
      std::printf(" %s %u", kTypeNames[type], plane.type_counts[type]);
    }
    std::printf(" other %u unchanged %u\n", OtherTypes(plane), plane.unchanged_blocks);
  }
}

void PrintJsonFrame(uint32_t n, bool key, int changed, const FrameStatistics& statistics) {
  // A separator is printed before every frame except frame 1, so commas fall only between array
  // elements.
  std::printf("%s{\"frame\": %u, \"key\": %s, \"changed\": %d, \"planes\": {", n == 1 ? "" : ",\n",
              n, key ? "true" : "false", changed);
  bool first = true;
  for (int p = 0; p < 4; ++p) {
    const PlaneStatistics& plane = statistics.planes[p];
    if (!plane.decoded) continue;
    std::printf("%s\"%s\": {", first ? "" : ", ", kPlaneNames[p]);
    first = false;
    for (int type = 0; type < 10; ++type) {
      std::printf("\"%s\": %u, ", kTypeNames[type], plane.type_counts[type]);
    }
    std::printf("\"other\": %u, \"unchanged\": %u}", OtherTypes(plane), plane.unchanged_blocks);
  }
  std::printf("}}");
}

}  // namespace

// Decodes frames 1 to frame_count in order, with alpha, and prints each one as text or JSON. Exit
// codes are 2 for bad options, 1 when the movie cannot be opened or a frame cannot be read, and 0
// otherwise.
int RunStats(const Arguments& arguments) {
  const ParsedOptions options = ParseOptions(arguments, {"--json"}, {});
  if (!OptionsUnderstood("stats", options)) return 2;
  MovieSession session;
  if (!MovieOpened(session.Open(options.movie))) return 1;
  const bool json = options.flags.count("--json") != 0;
  if (json) std::printf("{\"frames\": [\n");
  const uint32_t frames = session.movie().header().frame_count;
  for (uint32_t n = 1; n <= frames; ++n) {
    FrameStatistics statistics;
    int changed = 0;
    if (!session.DecodeFrame(n, kDecodeAlpha, &statistics, &changed)) {
      std::fprintf(stderr, "vxa stats: frame %u cannot be read\n", n);
      return 1;
    }
    FrameLocation location;
    session.movie().Locate(n, &location);
    (json ? PrintJsonFrame : PrintTextFrame)(n, location.key, changed, statistics);
  }
  if (json) std::printf("\n]}\n");
  return 0;
}

}  // namespace vx
