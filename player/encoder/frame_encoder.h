// Codes the pictures of a movie one after another into the video data of its
// frames: the planes padded to their stored sizes, each coded by a PlaneEncoder
// that keeps its reconstruction as the next frame's reference.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "player/encoder/plane_encoder.h"
#include "player/encoder/video_frame_writer.h"

namespace vx {

struct VideoFormat {
  uint32_t width = 0, height = 0;
  char version = 'i';  // 'f', 'g', 'h' or 'i'
  bool gray = false;
  bool alpha = false;

  uint32_t movie_flags() const;
  bool older_bitstream() const { return version != 'i'; }
  // 'f' and 'g' store Cb before Cr.
  bool cb_first() const { return version == 'f' || version == 'g'; }
};

// Planes of one input picture at its own size: luma and alpha width x height, chroma
// ((width + 1) / 2) x ((height + 1) / 2), rows without padding. Unused planes null.
struct SourcePicture {
  const uint8_t* luma = nullptr;
  const uint8_t* cb = nullptr;
  const uint8_t* cr = nullptr;
  const uint8_t* alpha = nullptr;
};

enum SourcePlane : int { kSourceLuma, kSourceCb, kSourceCr, kSourceAlpha, kSourcePlaneCount };

// Squared error and sample count per plane (visible samples only).
struct FrameQuality {
  double squared_error[kSourcePlaneCount] = {};
  uint64_t samples[kSourcePlaneCount] = {};
  double Psnr(SourcePlane plane) const;
};

class FrameEncoder {
 public:
  explicit FrameEncoder(const VideoFormat& format);

  // The video data of the next frame, coded against the pictures last kept: a frame
  // can be coded again at other settings until Keep() makes its pictures the reference.
  std::vector<uint8_t> Encode(const SourcePicture& picture, const PlaneCoding& coding,
                              FrameQuality* quality);
  void Keep();
  // The blocks of the last coding of every plane, by kind.
  BlockTally tally() const;
  // The size of a frame whose blocks are all SKIP, the smallest a frame can take.
  size_t skip_frame_bytes() const { return skip_frame_bytes_; }
  // A plane's reconstruction at its stored size (rows of stored_width), or null when the
  // movie has no such plane.
  const PlaneEncoder* plane(SourcePlane plane) const;

 private:
  struct Plane {
    PlaneEncoder encoder;
    uint32_t visible_width, visible_height;
    std::vector<uint8_t> padded;
  };

  const std::vector<uint8_t>& EncodePlane(Plane& plane, const uint8_t* source,
                                          const PlaneCoding& coding, double* squared_error);

  VideoFormat format_;
  std::optional<Plane> planes_[kSourcePlaneCount];
  VideoFrameParts parts_;  // kept so that its buffers are reused
  size_t skip_frame_bytes_ = 0;
};

}  // namespace vx
