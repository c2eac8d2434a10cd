#include "tools/vxa/audio_track_decode.h"

#include <vector>

#include "player/runtime/frame_walker.h"
#include "tools/vxa/frame_reader.h"
#include "tools/vxa/wav_writer.h"

namespace vx {
namespace {

// The track's packet in the frame, or nothing (an empty packet, or a walk that stopped
// at a packet running past the frame before reaching it).
bool FindPacket(const uint8_t* frame, size_t size, uint32_t track_count, uint32_t track_index,
                AudioPacket* packet) {
  FrameWalker walker(frame, size, track_count);
  while (walker.NextPacket(packet)) {
    if (packet->track == track_index) return packet->size > 0;
  }
  return false;
}

// The track, or null with a message when it is missing or not playable.
const AudioTrack* PlayableTrack(const MovieContainer& movie, uint32_t track_index,
                                std::string* error) {
  const std::vector<AudioTrack>& tracks = movie.tracks();
  if (track_index >= tracks.size()) {
    *error = "the movie has no audio track " + std::to_string(track_index);
    return nullptr;
  }
  if (!tracks[track_index].playable()) {
    *error = "audio track " + std::to_string(track_index) + " is not playable";
    return nullptr;
  }
  return &tracks[track_index];
}

}  // namespace

bool DecodeAudioTrack(const MovieContainer& movie, uint32_t track_index, PcmSink& sink,
                      std::string* error) {
  const AudioTrack* track = PlayableTrack(movie, track_index, error);
  if (!track) return false;
  const AudioVariant variant = track->dct_variant() ? AudioVariant::kDct : AudioVariant::kRdft;
  auto decoder = AudioDecoder::Create(track->sample_rate(), track->channels(), variant);
  if (!decoder) {
    *error = "out of memory";
    return false;
  }
  const MovieHeader& header = movie.header();
  std::vector<uint8_t> frame;
  for (uint32_t n = 1; n <= header.frame_count; ++n) {
    FrameLocation location;
    if (!movie.Locate(n, &location)) break;
    if (!ReadWholeFrame(movie, location, &frame)) {
      *error = "frame " + std::to_string(n) + " cannot be read";
      return false;
    }
    AudioPacket packet;
    if (FindPacket(frame.data(), location.length, header.audio_track_count, track_index, &packet)) {
      DecodeAudioPacket(*decoder, packet.data, packet.size, sink);
    }
  }
  return true;
}

bool WriteAudioTrackWav(const MovieContainer& movie, uint32_t track_index, const std::string& path,
                        std::string* error) {
  const AudioTrack* track = PlayableTrack(movie, track_index, error);
  if (!track) return false;
  WavWriter wav;
  if (!wav.Open(path, track->sample_rate(), track->channels())) {
    *error = "cannot create " + path;
    return false;
  }
  // What was decoded before a frame that cannot be read stays a complete file.
  const bool decoded = DecodeAudioTrack(movie, track_index, wav, error);
  if (!wav.Finish()) {
    *error = "cannot write " + path;
    return false;
  }
  if (!decoded) *error += "; " + path + " holds the sound before it";
  return decoded;
}

}  // namespace vx
