// Decodes one audio track of a movie, frame by frame, the way the player hears it:
// every packet of the track through one decoder, in frame order.
#pragma once

#include <cstdint>
#include <string>

#include "player/codec/audio_packet.h"
#include "player/runtime/container.h"

namespace vx {

// False, with a message, when the track does not exist, is not playable, or a frame
// cannot be read; `sink` then holds everything decoded before that frame.
bool DecodeAudioTrack(const MovieContainer& movie, uint32_t track_index, PcmSink& sink,
                      std::string* error);

// Decodes the track into a 16-bit PCM WAV file of the track's rate and channels. When a
// frame cannot be read the file still becomes a valid WAV of the sound before it, and the
// result is false.
bool WriteAudioTrackWav(const MovieContainer& movie, uint32_t track_index, const std::string& path,
                        std::string* error);

}  // namespace vx
