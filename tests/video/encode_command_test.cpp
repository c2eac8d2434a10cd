// vxa encode from files: the header, index and track table it writes, the figures it
// reports, and its answers to bad command lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player/encoder/audio_synth.h"
#include "player/encoder/wav_reader.h"
#include "tools/vxa/movie_session.h"
#include "tools/vxa/subcommands.h"
#include "tools/vxa/wav_writer.h"

namespace vx {
namespace {

// Neither size is a multiple of 8, so the stored planes are padded: 48x32 for luma and alpha,
// 24x16 for each chroma plane, which the block count below relies on.
constexpr uint32_t kWidth = 45, kHeight = 30, kFrames = 10;

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + name;
}

// Gives the source luma and later serves as the reference for the decoded error. It is 60 plus a
// value below 120, so 60 to 179, and the pattern moves 3 columns a frame; at x=1, y=1, t=0 it is
// 60 + (9 ^ 7) = 74.
uint8_t LumaAt(uint32_t x, uint32_t y, uint32_t t) {
  return uint8_t(60 + ((x + 3 * t) * 9 ^ y * 7) % 120);
}

// Writes a 4:2:0 clip and a monochrome alpha clip of the same size. The alpha is 255 wherever x <
// 20 + t, so its edge moves one column a frame.
void WriteClip(const std::string& path, const std::string& alpha_path) {
  std::ofstream out(path, std::ios::binary), alpha(alpha_path, std::ios::binary);
  out << "YUV4MPEG2 W" << kWidth << " H" << kHeight << " F25:1 Ip C420jpeg\n";
  alpha << "YUV4MPEG2 W" << kWidth << " H" << kHeight << " F25:1 Ip Cmono\n";
  // Odd dimensions round up: 23 x 15 = 345 samples per chroma plane.
  const uint32_t chroma = ((kWidth + 1) / 2) * ((kHeight + 1) / 2);
  for (uint32_t t = 0; t < kFrames; ++t) {
    out << "FRAME\n";
    alpha << "FRAME\n";
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        out.put(char(LumaAt(x, y, t)));
        alpha.put(char(x < 20 + t ? 255 : 0));
      }
    }
    // The first chroma plane carries values 110 to 116, and the second is flat at 140.
    for (uint32_t i = 0; i < 2 * chroma; ++i) out.put(char(i < chroma ? 110 + i % 7 : 140));
  }
}

// Skips the header row and parses every comma-separated field as a double; std::stod throws on a
// field that is not a number.
std::vector<std::vector<double>> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // the column names
  std::vector<std::vector<double>> rows;
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, ',');) row.push_back(std::stod(field));
    rows.push_back(row);
  }
  return rows;
}

TEST(EncodeCommand, WritesTheMovieItReports) {
  const std::string clip = TempPath("enc_clip.y4m"), alpha = TempPath("enc_alpha.y4m");
  const std::string wav = TempPath("enc_sound.wav"), movie = TempPath("enc_movie.vxa");
  const std::string csv = TempPath("enc_stats.csv"), decoded_wav = TempPath("enc_out.wav");
  WriteClip(clip, alpha);
  const std::vector<int16_t> sound = SynthesiseMusic(22050, 2, 0.5, 5);
  {
    WavWriter writer;
    ASSERT_TRUE(writer.Open(wav, 22050, 2));
    // The writer takes a count of bytes, two per 16-bit value.
    writer.Write(reinterpret_cast<const uint8_t*>(sound.data()), sound.size() * 2);
    ASSERT_TRUE(writer.Finish());
  }
  // A key interval of 4 makes frames 0, 4 and 8 key frames. The --rate 20/1 option overrides the
  // clip's F25:1.
  ASSERT_EQ(RunEncode({clip,   "-o",         movie, "--alpha",         alpha,  "--wav",
                       wav,    "--track-id", "7",   "--audio-variant", "dct",  "--keyint",
                       "4",    "--stats",    csv,   "--rate",          "20/1", "--preset",
                       "fast", "--quality",  "80"}),
            0);

  MovieSession session;
  ASSERT_EQ(session.Open(movie), "");
  const MovieHeader& header = session.movie().header();
  EXPECT_EQ(header.frame_count, kFrames);
  EXPECT_EQ(header.index_capacity, kFrames);
  EXPECT_EQ(header.rate_numerator, 20u);
  EXPECT_EQ(header.rate_denominator, 1u);
  EXPECT_EQ(header.flags, kMovieHasAlpha);
  const std::vector<uint32_t>& index = session.movie().frame_index();
  uint32_t largest = 0;
  for (uint32_t i = 0; i < kFrames; ++i) {
    // The low bit of an entry flags a key frame. Masking that bit off gives a position, and the
    // difference between neighbouring positions is a frame's size.
    EXPECT_EQ(index[i] & 1, i % 4 == 0 ? 1u : 0u) << "frame " << i;
    largest = std::max(largest, (index[i + 1] & ~1u) - (index[i] & ~1u));
  }
  EXPECT_EQ(header.largest_frame, largest);
  EXPECT_EQ(index[kFrames], header.size + 8);
  ASSERT_EQ(session.movie().tracks().size(), 1u);
  const AudioTrack& track = session.movie().tracks()[0];
  // The format word ORs the sample rate with the stereo, 16-bit and DCT flags.
  EXPECT_EQ(track.format, 22050 | kAudioStereo | kAudio16Bit | kAudioPlayableDct);
  EXPECT_EQ(track.identifier, 7u);
  EXPECT_GT(track.decode_buffer_size, 0u);

  // The PSNR the encoder reported is that of what a decoder shows.
  const std::vector<std::vector<double>> rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), kFrames);
  for (uint32_t t = 0; t < kFrames; ++t) {
    int changed = 0;
    // DecodeFrame counts frames from 1.
    ASSERT_TRUE(session.DecodeFrame(t + 1, kDecodeAlpha, nullptr, &changed));
    const PlaneSlot& luma = session.current().planes[kLumaPlane];
    double error = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      for (uint32_t x = 0; x < kWidth; ++x) {
        const double d = luma.samples[y * luma.pitch + x] - LumaAt(x, y, t);
        error += d * d;
      }
    }
    // PSNR over the whole picture: the 1e-9 floor avoids dividing by zero, and the report is
    // capped at 99. A squared error of 1350, one per sample, gives 10 log10(65025), about 48.1 dB.
    const double psnr = 10 * std::log10(255.0 * 255 * kWidth * kHeight / std::max(error, 1e-9));
    EXPECT_NEAR(rows[t][5], std::min(psnr, 99.0), 0.001) << "frame " << t;
    EXPECT_EQ(rows[t][1], t % 4 == 0 ? 1 : 0);
    // Then blocks, bits and error for each of the ten block kinds, skip, motion, residue
    // and inter first: every block of the stored planes (48x32 luma and alpha, 24x16
    // chroma) is of one kind, and a key frame has none of the four that read the
    // previous picture.
    ASSERT_EQ(rows[t].size(), 9u + 3 * 10);
    double blocks = 0, reading_previous = 0;
    for (int kind = 0; kind < 10; ++kind) {
      blocks += rows[t][9 + 3 * kind];
      if (kind < 4) reading_previous += rows[t][9 + 3 * kind];
    }
    // Luma and alpha have 6x4 = 24 blocks each, and each chroma plane has 3x2 = 6.
    EXPECT_EQ(blocks, 2 * 24 + 2 * 6) << "frame " << t;
    if (t % 4 == 0) {
      EXPECT_EQ(reading_previous, 0) << "frame " << t;
    }
  }

  // Every sound value comes back, close to what went in.
  ASSERT_EQ(RunDecode({movie, "--wav", decoded_wav}), 0);
  WavSound decoded;
  ASSERT_EQ(ReadWav(decoded_wav, &decoded), "");
  // The decoded sound may run longer, so only the first sound.size() values are compared.
  ASSERT_GE(decoded.values.size(), sound.size());
  double signal = 0, noise = 0;
  for (size_t i = 0; i < sound.size(); ++i) {
    signal += double(sound[i]) * sound[i];
    noise += double(sound[i] - decoded.values[i]) * (sound[i] - decoded.values[i]);
  }
  // Above 20 dB, the error's energy is under a hundredth of the signal's.
  EXPECT_GT(10 * std::log10(signal / noise), 20);
}

// Status 2 marks a refused command line, 1 an input that cannot be read, and 0 a run or help.
TEST(EncodeCommand, RefusesBadCommandLines) {
  const std::string clip = TempPath("enc_clip2.y4m"), alpha = TempPath("enc_alpha2.y4m");
  WriteClip(clip, alpha);
  const std::string out = TempPath("enc_bad.vxa");
  const std::vector<std::pair<Arguments, int>> cases = {
      {{clip}, 2},
      {{clip, "-o", out, "--quality", "101"}, 2},
      {{clip, "-o", out, "--quality", "50", "--bitrate", "10000"}, 2},
      {{clip, "-o", out, "--track-id", "3"}, 2},
      {{clip, "-o", out, "--version", "j"}, 2},
      {{clip, "-o", out, "--preset", "slow"}, 2},
      {{clip, "-o", out, "--rate", "0/1"}, 2},
      {{TempPath("missing.y4m"), "-o", out}, 1},
      {{clip, "-o", out, "--wav", TempPath("missing.wav")}, 1},
      {{clip, "-o", out, "--alpha", clip}, 0},  // any stream of the same size gives alpha
      {{"--help"}, 0},
  };
  for (const auto& [arguments, status] : cases) {
    EXPECT_EQ(RunEncode(arguments), status) << arguments.size();
  }
}

}  // namespace
}  // namespace vx
