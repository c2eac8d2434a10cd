// The video side of the encoder: decides which frames are key frames (at the key
// interval and on scene cuts), sets each frame's quantiser scale from the rate control
// and codes the pictures one at a time.
//
//   MovieEncoder encoder(settings);
//   for each picture: EncodedFrame frame = encoder.Encode(picture, other_bytes);
#pragma once

#include <cstdint>
#include <vector>

#include "player/encoder/encoder_preset.h"
#include "player/encoder/frame_encoder.h"
#include "player/encoder/rate_control.h"
#include "player/encoder/scene_cut.h"

namespace vx {

struct EncoderSettings {
  VideoFormat format;
  double frames_per_second = 25;
  uint64_t frame_count = 0;     // the frames to come, 0 when not known
  double bytes_per_second = 0;  // 0: constant quality
  double quality = 70;          // 0-100, without a data rate
  uint32_t key_interval = 250;  // 1: every frame a key frame
  bool scene_cuts = true;
  EncoderPreset preset;
};

struct EncodedFrame {
  std::vector<uint8_t> video;
  bool key = false;
  bool scene_cut = false;
  unsigned quantiser = 0;
  FrameQuality quality;
  BlockTally blocks;
};

class MovieEncoder {
 public:
  explicit MovieEncoder(const EncoderSettings& settings);

  // `other_bytes`: what the frame holds beside its video (audio packets, their
  // lengths), counted against the data rate with it.
  EncodedFrame Encode(const SourcePicture& picture, size_t other_bytes = 0);
  const FrameEncoder& frames() const { return frames_; }
  // Whether some frame, coded as coarsely as it can be, still took more than its
  // ceiling: the data rate is below what these pictures can be coded in.
  bool overshoot() const { return overshoot_; }

 private:
  PlaneCoding CodingFor(double scale, bool key) const;

  EncoderSettings settings_;
  FrameEncoder frames_;
  RateControl rate_;
  SceneCutDetector cuts_;
  uint64_t frame_number_ = 0;
  uint64_t last_key_ = 0;
  bool overshoot_ = false;
};

}  // namespace vx
