// Walks one audio packet: a 4-byte count of the PCM bytes it decodes to, then frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/codec/audio_decoder.h"

namespace vx {

// Receives decoded 16-bit PCM (little-endian bytes), in order.
class PcmSink {
 public:
  virtual void Write(const uint8_t* bytes, size_t count) = 0;

 protected:
  ~PcmSink() = default;
};

// Decodes frames while the position is before the end of the packet and bytes are still
// owed, passing on at most the owed bytes of each frame. A packet shorter than its count
// word, or with a count of 0, decodes nothing. Returns the bytes written to the sink.
size_t DecodeAudioPacket(AudioDecoder& decoder, const uint8_t* packet, size_t size, PcmSink& sink);

}  // namespace vx
