// The vxa subcommands on movies made by the writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "player/codec/cpu_features.h"
#include "tests/video/picture_fixture.h"
#include "player/encoder/movie_writer.h"
#include "player/encoder/plane_writer.h"
#include "player/encoder/video_frame_writer.h"
#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

// TempDir ends in a path separator, so plain concatenation names a file inside it.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + name;
}

// A failed ASSERT here only returns from this helper, and the calling test goes on.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// An unopenable file gives an empty vector, so a missing output shows up as a mismatch instead of
// a crash.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(file);
  return bytes;
}

// A 20 x 10 movie (planes 24 x 16 and 16 x 8) of two frames, one audio track; the
// second frame moves the luma and keeps the chroma.
struct SmallMovie {
  // Must stay declared before the writers, because members are initialised in declaration order
  // and the writers take these options.
  PlaneWriterOptions options;
  PlaneWriter luma0, first0, second0;
  std::vector<uint8_t> bytes;

  static PlaneWriterOptions OptionsFor(char version) {
    PlaneWriterOptions options;
    options.older_colours = version != 'i';
    return options;
  }

  // Only version 'i' uses the newer colours. The 24 x 16 luma plane holds six 8 x 8 blocks filled
  // with 5, 21, 37, 53, 69 and 85, and each 16 x 8 chroma plane holds two blocks.
  explicit SmallMovie(char version)
      : options(OptionsFor(version)),
        luma0(24, 16, {}, options),
        first0(16, 8, {}, options),
        second0(16, 8, {}, options) {
    for (int i = 0; i < 6; ++i) luma0.Draw(FillContent{uint8_t(16 * i + 5)});
    first0.Draw(FillContent{0x11});
    first0.Draw(FillContent{0x22});
    second0.Draw(FillContent{0x33});
    second0.Draw(FillContent{0x44});
    const bool older = version != 'i';
    VideoFrameParts key{false, {}, older, luma0.Finish(), first0.Finish(), second0.Finish()};
    PlaneWriter luma1(24, 16, {}, options, luma0.picture());
    // Block 0 keeps its place and every other block takes the vector (-8, 0), which is what
    // DecodeWrites checks with its shift of 8.
    for (int i = 0; i < 6; ++i) luma1.Motion(i == 0 ? 0 : -8, 0);
    PlaneWriter first1(16, 8, {}, options), second1(16, 8, {}, options);
    // Both chroma planes of the second frame skip both of their blocks, so they keep the first
    // frame's values.
    for (PlaneWriter* chroma : {&first1, &second1}) {
      chroma->Skip();
      chroma->Skip();
    }
    VideoFrameParts inter{false, {}, older, luma1.Finish(), first1.Finish(), second1.Finish()};
    MovieWriter writer(version, 20, 10, 30000, 1001);
    writer.AddTrack({4096, 0x80000000 | 0x40000000 | 22050, 42});
    // One key frame and one inter frame, which the info test expects as key_frames 1 and
    // all_key_frames false.
    writer.AddFrame(AssembleFrame({{8, 0, 0, 0, 1, 2}}, AssembleVideoFrame(key)), true);
    writer.AddFrame(AssembleFrame({{}}, AssembleVideoFrame(inter)), false);
    bytes = writer.Finish();
  }
};

TEST(Vxa, InfoPrintsTheHeaderAndRejectsBadMovies) {
  const SmallMovie movie('i');
  // The movie sits after 100 padding bytes of 0xCC, and the "|100" suffix tells RunInfo where it
  // starts.
  std::vector<uint8_t> file(100 + movie.bytes.size(), 0xCC);
  std::copy(movie.bytes.begin(), movie.bytes.end(), file.begin() + 100);
  const std::string path = TempPath("vxa_info.bin");
  WriteFile(path, file);

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunInfo({path + "|100", "--json"}), 0);
  const std::string json = ::testing::internal::GetCapturedStdout();
  for (const char* field :
       {"\"version\": \"VXAi\"", "\"frames\": 2", "\"width\": 20", "\"height\": 10",
        "\"rate_numerator\": 30000", "\"identifier\": 42", "\"rate\": 22050", "\"bits\": 16",
        "\"variant\": \"rdft\"", "\"key_frames\": 1", "\"all_key_frames\": false"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
  ::testing::internal::CaptureStderr();
  // Without the offset the reader meets the padding, so it exits with 1 and this message.
  EXPECT_EQ(RunInfo({path}), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Not a Vexa file.\n");
  std::remove(path.c_str());
}

TEST(Vxa, DecodeWritesY4mWithChromaInItsOrder) {
  for (char version : {'i', 'g'}) {
    const SmallMovie movie(version);
    const std::string path = TempPath("vxa_decode.vxa");
    const std::string out = TempPath("vxa_decode.y4m");
    WriteFile(path, movie.bytes);
    ASSERT_EQ(RunDecode({path, "-o", out}), 0);
    const std::vector<uint8_t> y4m = ReadFile(out);
    const std::string header = "YUV4MPEG2 W20 H10 F30000:1001 Ip A1:1 C420jpeg\n";
    ASSERT_EQ(std::string(y4m.begin(), y4m.begin() + header.size()), header);
    // Each frame is 6 bytes of "FRAME\n", 200 luma bytes and two 10 x 5 chroma planes, which makes
    // 306 bytes.
    const size_t frame_size = 6 + 20 * 10 + 2 * 10 * 5;
    ASSERT_EQ(y4m.size(), header.size() + 2 * frame_size);
    for (int frame = 0; frame < 2; ++frame) {
      const uint8_t* y = y4m.data() + header.size() + frame * frame_size + 6;
      // Frame 1 moves each block of the top row right by one block.
      const int shift = frame == 0 ? 0 : 8;
      // picture() has the 24-wide coded pitch while the output rows are 20 wide, hence 24 on the
      // right and 20 on the left.
      EXPECT_EQ(y[0], movie.luma0.picture()[0]) << version;
      EXPECT_EQ(y[19], movie.luma0.picture()[19 - shift]) << version;
      EXPECT_EQ(y[9 * 20 + 10], movie.luma0.picture()[9 * 24 + 10 - shift]) << version;
      // The output always puts Cb before Cr. The first chroma plane of the movie therefore lands
      // in Cr for 'i' and in Cb for 'g', and x = 9 falls in its second 8-wide block.
      const uint8_t* cb = y + 200;
      const uint8_t* cr = cb + 50;
      // Version 'i' stores Cr first, 'g' Cb first.
      EXPECT_EQ(cr[0], version == 'i' ? 0x11 : 0x33) << version;
      EXPECT_EQ(cb[9], version == 'i' ? 0x44 : 0x22) << version;
    }
    // --frames 1 leaves the header and one frame.
    ASSERT_EQ(RunDecode({path, "-o", out, "--frames", "1"}), 0);
    EXPECT_EQ(ReadFile(out).size(), header.size() + frame_size);
    std::remove(path.c_str());
    std::remove(out.c_str());
  }
}

TEST(Vxa, DecodeAtEveryCpuLevelWritesTheSameStreamAndRestoresTheLevel) {
  const SmallMovie movie('i');
  const std::string path = TempPath("vxa_decode_cpu.vxa");
  const std::string out = TempPath("vxa_decode_cpu.y4m");
  WriteFile(path, movie.bytes);
  ASSERT_EQ(RunDecode({path, "-o", out}), 0);
  const std::vector<uint8_t> expected = ReadFile(out);
  for (CpuLevel level : kCpuLevels) {
    if (level > DetectedCpuLevel()) continue;
    // Every level must give the same bytes as the default run, and each run must put the level
    // back to the detected one.
    ASSERT_EQ(RunDecode({path, "-o", out, "--cpu", CpuLevelName(level)}), 0);
    EXPECT_EQ(ReadFile(out), expected) << CpuLevelName(level);
    EXPECT_EQ(CurrentCpuLevel(), DetectedCpuLevel());
  }
  ::testing::internal::CaptureStderr();
  // An unknown level exits with 2, unlike the 1 that RunInfo returns for a bad movie.
  EXPECT_EQ(RunDecode({path, "-o", out, "--cpu", "avx"}), 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "vxa decode: --cpu is plain, mmx or sse2\n");
  std::remove(path.c_str());
  std::remove(out.c_str());
}

TEST(Vxa, StatsCountBlockTypesPerPlane) {
  const SmallMovie movie('i');
  const std::string path = TempPath("vxa_stats.vxa");
  WriteFile(path, movie.bytes);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunStats({path}), 0);
  const std::string text = ::testing::internal::GetCapturedStdout();
  // The key frame codes all six luma blocks as fills.
  EXPECT_NE(text.find("frame 1 (key): changed 100%"), std::string::npos) << text;
  EXPECT_NE(text.find("luma: skip 0 scaled 0 motion 0 run 0 residue 0 intra 0 fill 6"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("frame 2: changed 100%"), std::string::npos) << text;
  // Both blocks of the second chroma plane are skipped in frame 2.
  EXPECT_NE(text.find("chroma2: skip 2 "), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(Vxa, GrayscaleAndAlphaMoviesWriteGreyStreams) {
  // The 8 x 8 planes are cropped to the 5 x 3 movie, so each output frame holds 15 bytes.
  PlaneWriter luma(8, 8), alpha(8, 8);
  luma.Draw(FillContent{0x60});
  alpha.Draw(FillContent{0xF0});
  VideoFrameParts parts;
  parts.has_alpha = true;
  parts.alpha = alpha.Finish();
  parts.luma = luma.Finish();
  // With the grayscale flag the header says Cmono and no chroma follows the luma.
  MovieWriter writer('i', 5, 3, 10, 1, kMovieGrayscale | kMovieHasAlpha);
  writer.AddFrame(AssembleVideoFrame(parts), true);
  const std::string path = TempPath("vxa_alpha.vxa");
  const std::string out = TempPath("vxa_alpha_y.y4m");
  const std::string out_alpha = TempPath("vxa_alpha_a.y4m");
  WriteFile(path, writer.Finish());
  ASSERT_EQ(RunDecode({path, "-o", out, "--alpha", out_alpha}), 0);
  const std::string header = "YUV4MPEG2 W5 H3 F10:1 Ip A1:1 Cmono\nFRAME\n";
  const std::vector<uint8_t> y = ReadFile(out), a = ReadFile(out_alpha);
  EXPECT_EQ(std::string(y.begin(), y.end()), header + std::string(15, '\x60'));
  EXPECT_EQ(std::string(a.begin(), a.end()), header + std::string(15, '\xF0'));
  // Cleans up the movie and both outputs.
  for (const std::string& file : {path, out, out_alpha}) std::remove(file.c_str());
}

}  // namespace
}  // namespace vx
