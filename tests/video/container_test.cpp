/*
 * Tests MovieContainer (opening, header checks, frame index, peak data rate, audio track table and
 * reading from a file region) on movies built by MovieWriter, then FrameWalker's split of one
 * frame into audio packets and video. Most tests build a valid movie and overwrite one
 * little-endian 32-bit word with PutWord. They then compare the open result or its message. The
 * offsets used are 0 signature, 4 size, 8 frame count, 12 largest frame, 16 index capacity, 20
 * width, 24 height, 28 and 32 the rate's two parts, 40 track count and 44 the start of the frame
 * index.
 */
#include "player/runtime/container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "player/runtime/frame_walker.h"
#include "player/encoder/movie_writer.h"

namespace vx {
namespace {

// Overwrites in place; offset + 4 must lie within bytes.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = uint8_t(value >> (8 * i));
}

uint32_t GetWord(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t(bytes[offset + i]) << (8 * i);
  return value;
}

std::vector<uint8_t> FrameOfSize(size_t size, uint8_t fill) {
  return std::vector<uint8_t>(size, fill);
}

// Three frames of 100, 60 and 40 bytes at 2/1 frames per second, no audio.
std::vector<uint8_t> SmallMovie(char version = 'i') {
  MovieWriter writer(version, 320, 240, 2, 1);
  writer.AddFrame(FrameOfSize(100, 1), true);
  writer.AddFrame(FrameOfSize(60, 2), false);
  writer.AddFrame(FrameOfSize(40, 3), true);
  return writer.Finish();
}

ContainerError OpenBytes(const std::vector<uint8_t>& bytes, MovieContainer* movie) {
  return movie->Open(std::make_unique<MemoryByteSource>(bytes.data(), bytes.size()));
}

// A successful open gives the empty string, which the cases that expect "" rely on.
std::string OpenMessage(const std::vector<uint8_t>& bytes) {
  MovieContainer movie;
  return ContainerErrorText(OpenBytes(bytes, &movie));
}

TEST(Container, OpensAMovieAndLocatesItsFrames) {
  const std::vector<uint8_t> bytes = SmallMovie();
  MovieContainer movie;
  ASSERT_EQ(OpenBytes(bytes, &movie), ContainerError::kNone);
  EXPECT_EQ(movie.header().frame_count, 3u);
  // The size field leaves out the first 8 bytes of the file.
  EXPECT_EQ(movie.header().size + 8, bytes.size());
  EXPECT_EQ(movie.header().largest_frame, 100u);
  EXPECT_EQ(movie.version_letter(), 'i');
  EXPECT_FALSE(movie.summary().all_key_frames);

  // The first frame follows the 44-byte header and an index of four words: a capacity of 3 plus
  // one closing entry, as the six entries for Finish(5) further down also show.
  const uint32_t first = 44 + 4 * 4;
  FrameLocation frame;
  ASSERT_TRUE(movie.Locate(0, &frame));  // frame 0 reads frame 1
  EXPECT_EQ(frame.start, first);
  EXPECT_EQ(frame.length, 100u);
  EXPECT_TRUE(frame.key);
  // Numbers run from 1, so 2 is the 60-byte frame, which was added without the key flag.
  ASSERT_TRUE(movie.Locate(2, &frame));
  EXPECT_EQ(frame.start, first + 100);
  EXPECT_EQ(frame.length, 60u);
  EXPECT_FALSE(frame.key);
  ASSERT_TRUE(movie.Locate(3, &frame));
  EXPECT_EQ(frame.length, 40u);
  // Three frames were written, so 4 is past the last.
  EXPECT_FALSE(movie.Locate(4, &frame));

  // The 0xEE fill shows that ReadFrame writes zeros into the padding after the frame's 40 bytes.
  std::vector<uint8_t> buffer(frame.length + kFramePadding, 0xEE);
  ASSERT_TRUE(movie.ReadFrame(frame, buffer.data()));
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(buffer[39], 3);
  EXPECT_EQ(GetWord(buffer, 40), 0u);  // the padding is zeroed
}

TEST(Container, VersionLettersAddTheirOpenFlags) {
  const struct {
    char letter;
    uint32_t flags;
  } cases[] = {{'f', 0x18000}, {'g', 0x18000}, {'h', 0x8000}, {'i', 0}};
  for (const auto& c : cases) {
    MovieContainer movie;
    ASSERT_EQ(OpenBytes(SmallMovie(c.letter), &movie), ContainerError::kNone) << c.letter;
    EXPECT_EQ(movie.open_flags(), c.flags) << c.letter;
  }
}

TEST(Container, HeaderChecksGiveTheirMessagesInOrder) {
  const std::string not_vexa = "Not a Vexa file.";
  const std::string no_frames = "The file doesn't contain any compressed frames yet.";
  const std::string corrupt = "The file has a corrupt header.";
  const struct {
    const char* what;
    size_t offset;
    uint32_t value;
    std::string message;
  } cases[] = {
      {"version e", 0, 0x65415856, not_vexa},
      {"version j", 0, 0x6A415856, not_vexa},
      {"version I", 0, 0x49415856, not_vexa},
      {"no frames", 8, 0, no_frames},
      {"capacity below count", 16, 2, corrupt},
      {"capacity above a million", 16, 1000001, corrupt},
      {"largest frame above size", 12, 100000, corrupt},
      {"257 tracks", 40, 257, corrupt},
      {"width 32767", 20, 32767, ""},
      {"width 32768", 20, 32768, corrupt},
      {"height 32768", 24, 32768, corrupt},
      {"numerator 0", 28, 0, corrupt},
      {"denominator 0", 32, 0, corrupt},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = SmallMovie();
    PutWord(bytes, c.offset, c.value);
    EXPECT_EQ(OpenMessage(bytes), c.message) << c.what;
  }
}

// Three faults at once still report no frames, so the frame-count check runs before the rate and
// width checks.
TEST(Container, NoFramesComesBeforeAnyOtherHeaderFault) {
  std::vector<uint8_t> bytes = SmallMovie();
  PutWord(bytes, 8, 0);
  PutWord(bytes, 28, 0);
  PutWord(bytes, 20, 40000);
  EXPECT_EQ(OpenMessage(bytes), "The file doesn't contain any compressed frames yet.");
}

TEST(Container, SizeMustHoldTheIndexOfEveryTrack) {
  std::vector<uint8_t> bytes = SmallMovie();
  // (tracks + 1) x capacity x 4 = 12 with no tracks and capacity 3.
  PutWord(bytes, 12, 11);
  PutWord(bytes, 4, 12);
  EXPECT_EQ(OpenMessage(bytes), "");
  // One byte short of the 12-byte index fails.
  PutWord(bytes, 4, 11);
  EXPECT_EQ(OpenMessage(bytes), "The file has a corrupt header.");
}

TEST(Container, ShortReadsGiveTheReadMessages) {
  const std::vector<uint8_t> bytes = SmallMovie();
  // 43 bytes are one short of the 44-byte header, and a short header reads as not a Vexa file.
  EXPECT_EQ(OpenMessage(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 43)),
            "Not a Vexa file.");
  // The header is whole but the index is cut short.
  EXPECT_EQ(OpenMessage(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 50)),
            "Error reading Vexa header.");
}

// Entries hold a frame's start with the key flag in bit 0, and the rise is checked on whole words.
// Both frames here start at 60, so 60 then 61 rises while 60 then 60 or 58 fails.
TEST(Container, FrameIndexMustRiseOnRawWords) {
  const size_t index = 44;
  const struct {
    const char* what;
    uint32_t entry1;
    bool ok;
  } cases[] = {
      {"equal entries", 60, false},  // frame 0 starts at 60 | key bit
      {"same offset, second flagged", 61, true},
      {"falling", 58, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = SmallMovie();
    PutWord(bytes, index, 60);  // frame 0 without its key bit
    PutWord(bytes, index + 4, c.entry1);
    MovieContainer movie;
    EXPECT_EQ(OpenBytes(bytes, &movie) == ContainerError::kNone, c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(OpenMessage(bytes), "This file has bad frame size data.") << c.what;
    }
  }
}

// Finish(5) reserves five slots for one frame. Slots 2 to 5 lie past the closing entry and hold 7,
// below the frame start, yet the open succeeds and all six entries stay in the index.
TEST(Container, UnusedIndexSlotsAreNotChecked) {
  MovieWriter writer('i', 16, 16, 25, 1);
  writer.AddFrame(FrameOfSize(10, 0), true);
  std::vector<uint8_t> bytes = writer.Finish(5);
  for (size_t slot = 2; slot <= 5; ++slot) PutWord(bytes, 44 + 4 * slot, 7);
  MovieContainer movie;
  ASSERT_EQ(OpenBytes(bytes, &movie), ContainerError::kNone);
  EXPECT_EQ(movie.frame_index().size(), 6u);
  // The single frame was added as a key frame, which is enough for all_key_frames.
  EXPECT_TRUE(movie.summary().all_key_frames);
}

TEST(Container, PeakDataRate) {
  {
    // One frame at 10/1 has no one-second window: (entry 1 - entry 0) x 10.
    MovieWriter writer('i', 16, 16, 10, 1);
    writer.AddFrame(FrameOfSize(300, 0), true);
    MovieContainer movie;
    const std::vector<uint8_t> bytes = writer.Finish();
    ASSERT_EQ(OpenBytes(bytes, &movie), ContainerError::kNone);
    // The expected value comes from the raw index words, key bits included, not from the 300 bytes
    // added.
    EXPECT_EQ(movie.summary().peak_data_rate,
              uint64_t(GetWord(bytes, 48) - GetWord(bytes, 44)) * 10);
    EXPECT_EQ(movie.summary().peak_frame, 0u);
  }
  {
    // 3 frames at 2/1: windows start at frame 0 only (entry 2 - entry 0).
    MovieContainer movie;
    const std::vector<uint8_t> bytes = SmallMovie();
    ASSERT_EQ(OpenBytes(bytes, &movie), ContainerError::kNone);
    // No multiplier is applied: two frames at two per second span exactly one second.
    EXPECT_EQ(movie.summary().peak_data_rate, GetWord(bytes, 52) - GetWord(bytes, 44));
  }
  {
    // 30000/1001 rounds to 30; five frames give no window.
    MovieWriter writer('i', 16, 16, 30000, 1001);
    for (int i = 0; i < 5; ++i) writer.AddFrame(FrameOfSize(10, 0), true);
    MovieContainer movie;
    const std::vector<uint8_t> bytes = writer.Finish();
    ASSERT_EQ(OpenBytes(bytes, &movie), ContainerError::kNone);
    // Five frames fall short of a 30-frame window, so the whole movie's bytes are scaled by 30 / 5
    // to a per-second rate.
    EXPECT_EQ(movie.summary().peak_data_rate,
              uint64_t(GetWord(bytes, 64) - GetWord(bytes, 44)) * 30 / 5);
  }
  {
    // Rate 1: the first largest one-frame window is the peak.
    MovieWriter writer('i', 16, 16, 1, 1);
    // Only the 10-byte frame is a key frame. The two 50-byte frames tie and the earlier one, frame
    // 1, is reported.
    for (size_t size : {10, 50, 20, 50, 5}) writer.AddFrame(FrameOfSize(size, 0), size == 10);
    MovieContainer movie;
    ASSERT_EQ(OpenBytes(writer.Finish(), &movie), ContainerError::kNone);
    EXPECT_EQ(movie.summary().peak_frame, 1u);
    EXPECT_EQ(movie.summary().peak_data_rate, 50u);
  }
}

TEST(Container, AudioTrackTableIsThreeArrays) {
  MovieWriter writer('i', 16, 16, 25, 1);
  // The arguments are the decode buffer size, a word of flag bits and sample rate, and an
  // identifier, as the expectations below read them back.
  writer.AddTrack({1000, 0x10000000 | 0x20000000 | 22050, 7});
  writer.AddTrack({2000, 0x80000000 | 0x40000000 | 44100, 9});
  writer.AddTrack({3000, 8000, 11});
  // One empty packet per track comes before the three video bytes.
  writer.AddFrame(AssembleFrame({{}, {}, {}}, {1, 2, 3}), true);
  MovieContainer movie;
  ASSERT_EQ(OpenBytes(writer.Finish(), &movie), ContainerError::kNone);
  const auto& tracks = movie.tracks();
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[1].decode_buffer_size, 2000u);
  EXPECT_EQ(tracks[2].identifier, 11u);
  EXPECT_TRUE(tracks[0].playable() && tracks[0].dct_variant());
  EXPECT_EQ(tracks[0].channels(), 2u);
  EXPECT_EQ(tracks[0].bits_per_sample(), 8u);
  // Of these three words, 0x10000000 | 0x20000000 reads as playable DCT stereo 8-bit, 0x80000000 |
  // 0x40000000 as playable non-DCT 16-bit, and neither as unplayable.
  EXPECT_TRUE(tracks[1].playable() && !tracks[1].dct_variant());
  EXPECT_EQ(tracks[1].sample_rate(), 44100u);
  EXPECT_EQ(tracks[1].bits_per_sample(), 16u);
  EXPECT_FALSE(tracks[2].playable());
  FrameLocation frame;
  ASSERT_TRUE(movie.Locate(1, &frame));
  // 36 is three arrays of three 4-byte track words and 8 is the index's two words, so the frame
  // starts at 88.
  EXPECT_EQ(frame.start, 44u + 36 + 8);
}

// The movie sits 1234 bytes into a file after 0x5A filler, so it opens only when the source starts
// at that offset.
TEST(Container, OpensAFileRegionAndClosesItOnFailure) {
  const std::vector<uint8_t> movie_bytes = SmallMovie();
  std::vector<uint8_t> file_bytes(1234 + movie_bytes.size(), 0x5A);
  std::memcpy(file_bytes.data() + 1234, movie_bytes.data(), movie_bytes.size());
  const std::string path = ::testing::TempDir() + "container_region.bin";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(file_bytes.data(), 1, file_bytes.size(), file);
  std::fclose(file);

  MovieContainer movie;
  ASSERT_EQ(movie.Open(FileByteSource::Open(path, 1234)), ContainerError::kNone);
  FrameLocation frame;
  ASSERT_TRUE(movie.Locate(2, &frame));
  std::vector<uint8_t> buffer(frame.length + kFramePadding);
  ASSERT_TRUE(movie.ReadFrame(frame, buffer.data()));
  // Frame 2 was filled with 2s, so the region offset was applied to the frame reads too.
  EXPECT_EQ(buffer[0], 2);

  // The failed open on the same container leaves it closed, although it was open before.
  EXPECT_EQ(movie.Open(FileByteSource::Open(path, 0)), ContainerError::kNotVexa);
  EXPECT_FALSE(movie.is_open());
  EXPECT_EQ(movie.Open(FileByteSource::Open(path + ".missing")), ContainerError::kNotVexa);
  std::remove(path.c_str());
}

// Each packet is a 4-byte length and its bytes, and the first four bytes of a packet give its
// decoded size. The walker takes one packet per track (three here), and whatever follows is video.
TEST(FrameWalker, SplitsPacketsAndVideo) {
  const std::vector<uint8_t> frame =
      AssembleFrame({{}, {5, 0, 0, 0, 0xAA, 0xBB}, {1, 2}}, {9, 8, 7});
  FrameWalker walker(frame.data(), frame.size(), 3);
  AudioPacket packet;
  ASSERT_TRUE(walker.NextPacket(&packet));
  EXPECT_EQ(packet.size, 0u);
  EXPECT_EQ(packet.decoded_size(), 0u);
  ASSERT_TRUE(walker.NextPacket(&packet));
  EXPECT_EQ(packet.track, 1u);
  EXPECT_EQ(packet.decoded_size(), 5u);
  // Six packet bytes less the 4-byte count leave two bytes of bitstream.
  EXPECT_EQ(packet.bitstream_size(), 2u);
  EXPECT_EQ(packet.bitstream()[1], 0xBB);
  ASSERT_TRUE(walker.NextPacket(&packet));
  EXPECT_EQ(packet.decoded_size(), 0u);  // too short to hold the count
  EXPECT_FALSE(walker.NextPacket(&packet));
  ASSERT_EQ(walker.video_size(), 3u);
  EXPECT_EQ(walker.video()[0], 9);
}

// An overrunning packet gives no video at all, not the bytes that happen to follow.
TEST(FrameWalker, APacketPastTheEndLeavesNoVideo) {
  std::vector<uint8_t> frame = AssembleFrame({{1, 2, 3}, {4, 5}}, {9, 9, 9, 9});
  PutWord(frame, 7, 7);  // second packet claims 7 bytes, only 6 follow
  FrameWalker walker(frame.data(), frame.size(), 2);
  AudioPacket packet;
  EXPECT_TRUE(walker.NextPacket(&packet));
  EXPECT_FALSE(walker.NextPacket(&packet));
  EXPECT_TRUE(walker.overran());
  EXPECT_EQ(walker.video_size(), 0u);

  // A length word that is itself cut off.
  const std::vector<uint8_t> stub = {3, 0};
  // Two bytes cannot hold the 4-byte length word of the one expected packet.
  FrameWalker cut(stub.data(), stub.size(), 1);
  EXPECT_EQ(cut.video_size(), 0u);
  EXPECT_TRUE(cut.overran());
}

}  // namespace
}  // namespace vx
