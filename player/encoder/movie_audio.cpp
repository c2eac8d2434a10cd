/*
 * Reads a WAV file into memory, makes one audio encoder over all its values, and cuts packets by
 * how many sample frames are due by the end of each video frame; Track and seconds describe the
 * result.
 */
#include "player/encoder/movie_audio.h"

#include <algorithm>

namespace vx {

std::string MovieAudioTrack::Open(const AudioTrackSettings& settings) {
  settings_ = settings;
  if (std::string error = ReadWav(settings.wav_path, &sound_); !error.empty()) return error;
  AudioEncoderOptions options;
  options.snr_db = settings.snr_db;
  encoder_ = std::make_unique<AudioTrackEncoder>(sound_.values, sound_.sample_rate, sound_.channels,
                                                 settings.variant, options);
  return "";
}

std::vector<uint8_t> MovieAudioTrack::Packet(uint64_t frame, uint32_t rate_numerator,
                                             uint32_t rate_denominator, bool last) {
  // Sample frames due by the end of video frame `frame`, rounded up: at 30/1 frames per second and
  // 44100 Hz, frame 0 gives ceil(1 x 1 x 44100 / 30) = 1470.
  const uint64_t frames_due =
      ((frame + 1) * rate_denominator * sound_.sample_rate + rate_numerator - 1) / rate_numerator;
  const size_t values =
      last ? sound_.values.size()
           : size_t(std::min<uint64_t>(frames_due * sound_.channels, sound_.values.size()));
  return encoder_->NextPacket(values);
}

AudioTrack MovieAudioTrack::Track() const {
  AudioTrack track;
  track.decode_buffer_size = encoder_->largest_count();
  track.format = sound_.sample_rate | kAudio16Bit | (sound_.channels == 2 ? kAudioStereo : 0) |
                 (settings_.variant == AudioVariant::kDct ? kAudioPlayableDct : kAudioPlayable);
  track.identifier = settings_.identifier;
  return track;
}

double MovieAudioTrack::seconds() const {
  return sound_.sample_rate == 0
             ? 0
             : double(sound_.values.size()) / sound_.channels / sound_.sample_rate;
}

}  // namespace vx
