// One audio track of a movie being encoded: the sound of a WAV file coded by the
// audio encoder and cut into one packet per video frame, each carrying the sound due
// by the end of its frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/encoder/audio_encoder.h"
#include "player/encoder/wav_reader.h"
#include "player/runtime/container.h"

namespace vx {

struct AudioTrackSettings {
  std::string wav_path;
  uint32_t identifier = 0;
  AudioVariant variant = AudioVariant::kRdft;
  double snr_db = 40;
};

class MovieAudioTrack {
 public:
  // Returns the error message, empty on success.
  std::string Open(const AudioTrackSettings& settings);

  // The packet of video frame `frame` (from 0) at the given frame rate; the last frame's
  // packet takes whatever sound is left.
  std::vector<uint8_t> Packet(uint64_t frame, uint32_t rate_numerator, uint32_t rate_denominator,
                              bool last);
  // The track table entry: format word, decode-buffer size (the largest packet's count
  // so far) and identifier.
  AudioTrack Track() const;
  double seconds() const;

 private:
  AudioTrackSettings settings_;
  WavSound sound_;
  std::unique_ptr<AudioTrackEncoder> encoder_;
};

}  // namespace vx
