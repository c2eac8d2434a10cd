/*
 * Synthesises 0.8 s of 22,050 Hz stereo music and 0.8 s of 11,025 Hz mono music, and encodes each
 * with its own track encoder. The movie has 20 frames, and each frame holds one packet for each of
 * the two tracks, an empty packet for the third track and 12 filler video bytes. The synthesised
 * samples are kept beside the movie bytes so tests can compare what they decode with them.
 */
#include "tests/audio/audio_test_movie.h"

#include "player/encoder/audio_encoder.h"
#include "player/encoder/audio_synth.h"
#include "player/encoder/movie_writer.h"

namespace vx {

TestMovie BuildTestMovie() {
  constexpr uint32_t kFrames = 20;
  TestMovie movie;
  movie.stereo = SynthesiseMusic(22050, 2, kFrames / 25.0, 3);
  movie.mono = SynthesiseMusic(11025, 1, kFrames / 25.0, 4);
  AudioTrackEncoder stereo(movie.stereo, 22050, 2, AudioVariant::kDct);
  AudioTrackEncoder mono(movie.mono, 11025, 1, AudioVariant::kRdft);
  MovieWriter writer('i', 16, 16, 25, 1);
  writer.AddTrack({200000, 22050 | kAudioPlayableDct | kAudioStereo | kAudio16Bit, 7});
  writer.AddTrack({200000, 11025 | kAudioPlayable, 8});
  // The third track's format word holds only a rate, with no playable flag.
  writer.AddTrack({200000, 22050, 9});
  const std::vector<uint8_t> video(12, 0xAB);
  for (uint32_t n = 1; n <= kFrames; ++n) {
    // NextPacket takes the cumulative value count to reach, so frame n ends at n/20 of each track
    // and frame 20 ends exactly at its last value.
    writer.AddFrame(AssembleFrame({stereo.NextPacket(movie.stereo.size() * n / kFrames),
                                   mono.NextPacket(movie.mono.size() * n / kFrames),
                                   {}},
                                  video),
                    n == 1);
  }
  movie.bytes = writer.Finish();
  return movie;
}

}  // namespace vx
