// Sound track rings and the pump: free space, 8-bit output, whole chunks outside the
// tail, priming, and the sizes derived at open.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "player/sound/sound_levels.h"
#include "player/sound/sound_track.h"
#include "tests/runtime/fake_sound.h"

namespace vx {
namespace {

class SoundTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSound().received.clear();
    FakeSound().ready = true;
  }
  void Open(uint32_t ring_size, uint32_t channels, uint32_t bits, uint32_t device_chunk) {
    ring_.assign(ring_size, 0xEE);
    track_.ring = ring_.data();
    track_.ring_size = ring_size;
    track_.channels = channels;
    FakeSound().chunk_bytes = device_chunk;
    ASSERT_TRUE(InstallFakeSound()(track_, 22050, bits, channels, 0, {}));
    track_.tail_frame = 100;
  }
  void WriteSamples(const std::vector<int16_t>& samples) {
    track_.Write(reinterpret_cast<const uint8_t*>(samples.data()), samples.size() * 2);
  }

  std::vector<uint8_t> ring_;
  SoundTrack track_;
};

TEST_F(SoundTrackTest, RingNeverFillsCompletely) {
  Open(272, 2, 16, 64);
  EXPECT_EQ(track_.Free(), 256u);
  WriteSamples(std::vector<int16_t>(150, 7));  // 300 bytes: only 256 fit
  EXPECT_EQ(track_.Used(), 256u);
  EXPECT_EQ(track_.Free(), 0u);  // 16 bytes stay unused, so the ring cannot read as empty
  WriteSamples({1, 2});
  EXPECT_EQ(track_.Used(), 256u);
}

TEST_F(SoundTrackTest, WritesAreCutToWholeSampleFrames) {
  Open(1024 + 16, 2, 16, 64);
  const uint8_t bytes[7] = {1, 2, 3, 4, 5, 6, 7};
  track_.Write(bytes, 7);
  EXPECT_EQ(track_.Used(), 4u);
}

TEST_F(SoundTrackTest, EightBitOutputTakesTheHighBytePlus128) {
  Open(1024 + 16, 1, 8, 8);  // 8 device bytes = 16 ring bytes per chunk
  std::vector<int16_t> samples;
  for (int i = 0; i < 20; ++i) samples.push_back(int16_t(i * 3000 - 30000));
  WriteSamples(samples);
  PumpSoundTrack(track_, 1);  // outside the tail: whole chunks only
  ASSERT_EQ(FakeSound().received.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(FakeSound().received[i], uint8_t((samples[i] >> 8) + 128)) << i;
  }
  PumpSoundTrack(track_, 100);  // in the tail the rest is flushed
  EXPECT_EQ(FakeSound().received.size(), 20u);
  EXPECT_EQ(track_.Used(), 0u);
}

TEST_F(SoundTrackTest, PumpWrapsAroundTheRingEnd) {
  Open(64 + 16, 1, 16, 16);
  std::vector<int16_t> samples(36);
  for (int i = 0; i < 36; ++i) samples[i] = int16_t(i + 1);
  WriteSamples(std::vector<int16_t>(samples.begin(), samples.begin() + 30));
  PumpSoundTrack(track_, 100);
  WriteSamples(std::vector<int16_t>(samples.begin() + 30, samples.end()));
  PumpSoundTrack(track_, 100);
  ASSERT_EQ(FakeSound().received.size(), 72u);
  EXPECT_EQ(0, std::memcmp(FakeSound().received.data(), samples.data(), 72));
}

TEST_F(SoundTrackTest, PrimingLeavesThePrerollOfSilence) {
  Open(SoundRingSize(100000), 2, 16, 64);
  track_.preroll_bytes = PrerollBytes(22050, 2, 0, track_.ring_size);
  WriteSamples(std::vector<int16_t>(1000, 5));
  track_.Empty(true);
  EXPECT_EQ(track_.Used(), track_.preroll_bytes);
  const uint32_t read = track_.read_position.load();
  for (uint32_t i = 0; i < track_.preroll_bytes; ++i) ASSERT_EQ(ring_[read + i], 0) << i;
  track_.Empty(false);
  EXPECT_EQ(track_.Used(), 0u);
}

TEST(SoundSizesTest, RingPrerollAndWholeMovie) {
  EXPECT_EQ(SoundRingSize(1000), 1280u + 16);  // 1250 rounded up to 256, plus 16
  EXPECT_EQ(PrerollBytes(22050, 2, 0, 1 << 20), 66148u);  // 750 ms, a multiple of 4
  EXPECT_EQ(PrerollBytes(22050, 2, 0, 1296), 1280u);      // at most the ring less 16
  EXPECT_EQ(PrerollBytes(22050, 2, 800, 1 << 20), 0u);
  EXPECT_EQ(WholeMovieAudioBytes({250, 25, 1}, 88200), 882000u);
  EXPECT_EQ(WholeMovieAudioBytes({250, 0, 0}, 88200), 0u);  // fast mode: no cap
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

TEST(SoundLevelsTest, DirectSoundDecibelsAndPan) {
  EXPECT_EQ(DirectSoundVolume(0), -10000);
  EXPECT_EQ(DirectSoundVolume(0x10000), 0);
  EXPECT_EQ(DirectSoundVolume(0x8000), -1003);  // level 16383 of 32767: about -10 dB
  EXPECT_EQ(DirectSoundVolume(1), -10000);       // below the floor
  EXPECT_EQ(DirectSoundSpeakerVolume(0x8000), -602);
  EXPECT_EQ(DirectSoundPan(0), -10000);
  EXPECT_EQ(DirectSoundPan(0x8000), 0);
  EXPECT_EQ(DirectSoundPan(0x10000), 10000);
}

TEST(SoundLevelsTest, WaveOutWordCarriesLeftLowAndRightHigh) {
  EXPECT_EQ(WaveOutVolumeWord(0x10000, 0x7FFF), 0x7FFF7FFFu);
  EXPECT_EQ(WaveOutVolumeWord(0x10000, 0x8000), 32766u | 0x7FFFu << 16);
  EXPECT_EQ(WaveOutVolumeWord(0x10000, 0), 0x7FFFu);             // right silent
  EXPECT_EQ(WaveOutVolumeWord(0x10000, 0x10000), 0x7FFFu << 16);  // left silent
  EXPECT_EQ(WaveOutVolumeWord(0, 0x4000), 0u);
}

}  // namespace
}  // namespace vx
