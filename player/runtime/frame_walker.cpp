/*
 * Walks a frame laid out as one packet per track, each a 4-byte little-endian length followed by
 * that many bytes, with the video data after the last packet. NextPacket moves offset_ past each
 * packet it hands out. video() and video_size() first walk any packets not yet taken, so the
 * offset ends at the video data.
 */
#include "player/runtime/frame_walker.h"

namespace vx {

namespace {

uint32_t LoadLittleEndian32(const uint8_t* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

}  // namespace

uint32_t AudioPacket::decoded_size() const {
  // A packet too short to hold the count decodes to nothing.
  return size < 4 ? 0 : LoadLittleEndian32(data);
}

bool FrameWalker::NextPacket(AudioPacket* packet) {
  if (overran_ || next_track_ >= track_count_) return false;
  const size_t left = size_ - offset_;
  // The length is compared with left - 4 rather than having 4 added to it, so a huge length cannot
  // wrap. For example, 10 bytes left allows a packet of at most 6 bytes.
  if (left < 4 || LoadLittleEndian32(frame_ + offset_) > left - 4) {
    overran_ = true;
    return false;
  }
  packet->track = next_track_++;
  packet->size = LoadLittleEndian32(frame_ + offset_);
  packet->data = frame_ + offset_ + 4;
  offset_ += 4 + size_t(packet->size);
  return true;
}

void FrameWalker::WalkRemainingPackets() {
  AudioPacket packet;
  while (NextPacket(&packet)) {
  }
}

const uint8_t* FrameWalker::video() {
  WalkRemainingPackets();
  return frame_ + offset_;
}

size_t FrameWalker::video_size() {
  WalkRemainingPackets();
  return overran_ ? 0 : size_ - offset_;
}

}  // namespace vx
