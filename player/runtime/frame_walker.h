// Splits one frame into its audio packets (one per track of the movie, in track
// order) and the video data that follows them.
//
//   FrameWalker walker(frame, frame_length, movie.header().audio_track_count);
//   AudioPacket packet;
//   while (walker.NextPacket(&packet)) { ...packet.track, packet.audio()... }
//   const uint8_t* video = walker.video(); size_t video_size = walker.video_size();
//
// A packet whose length runs past the end of the frame ends the walk: it is not
// handed out, and the frame is left without video data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

struct AudioPacket {
  uint32_t track = 0;
  const uint8_t* data = nullptr;  // the packet, after its 4-byte length
  uint32_t size = 0;              // 0: the packet carries no audio

  // Bytes of audio the packet decodes to (0: nothing to decode).
  uint32_t decoded_size() const;
  // The audio bitstream after the decoded-size word.
  const uint8_t* bitstream() const { return data + 4; }
  uint32_t bitstream_size() const { return size < 4 ? 0 : size - 4; }
};

class FrameWalker {
 public:
  FrameWalker(const uint8_t* frame, size_t size, uint32_t track_count)
      : frame_(frame), size_(size), track_count_(track_count) {}

  // The next track's packet; false once every track was walked or a packet overran.
  bool NextPacket(AudioPacket* packet);

  // The video data; walks the remaining packets first. Empty after an overrun.
  const uint8_t* video();
  size_t video_size();

  bool overran() const { return overran_; }

 private:
  void WalkRemainingPackets();

  const uint8_t* frame_;
  size_t size_;
  uint32_t track_count_;
  uint32_t next_track_ = 0;
  size_t offset_ = 0;
  bool overran_ = false;
};

}  // namespace vx
