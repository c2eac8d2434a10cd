/*
 * Decodes one audio packet: a little-endian 32-bit count of PCM bytes, followed by frames decoded
 * one after another. Frame positions are offsets from the first byte after the count word.
 */
#include "player/codec/audio_packet.h"

#include <algorithm>
#include <bit>

namespace vx {

size_t DecodeAudioPacket(AudioDecoder& decoder, const uint8_t* packet, size_t size, PcmSink& sink) {
  static_assert(std::endian::native == std::endian::little, "PCM bytes are the samples' own");
  if (size < 4) return 0;
  const size_t count = size_t{packet[0]} | size_t{packet[1]} << 8 | size_t{packet[2]} << 16 |
                       size_t{packet[3]} << 24;
  const uint8_t* data = packet + 4;
  const size_t end = size - 4;
  size_t owed = count;
  size_t position = 0;
  while (position < end && owed > 0) {
    const AudioFrameOutput frame = decoder.DecodeFrame(data, end, position);
    // The last frame is cut to what is still owed, so the sink never receives more than the
    // packet's count.
    const size_t kept = std::min(frame.valid_bytes, owed);
    sink.Write(reinterpret_cast<const uint8_t*>(frame.samples), kept);
    owed -= kept;
    position = frame.next_position;
  }
  return count - owed;
}

}  // namespace vx
