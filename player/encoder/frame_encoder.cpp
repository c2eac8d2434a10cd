/*
 * Codes one movie frame plane by plane: each visible plane is padded to a multiple of 8 by
 * repeating its edge samples, coded by its PlaneEncoder, measured against the source over visible
 * samples only, and the streams are assembled into one frame. Luma always exists, chroma unless
 * gray and alpha when asked; the size of an all-SKIP frame is measured once at construction.
 * Encode may run several times for one picture, then Keep commits every plane's reconstruction as
 * the reference, and tally reads the last coding.
 */
#include "player/encoder/frame_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/runtime/container.h"

namespace vx {

namespace {

uint32_t Stored(uint32_t size) {
  // Rounds up to a multiple of 8: 13 gives 16, 16 stays 16.
  return (size + 7) & ~7u;
}

// The visible samples with the last column and row repeated out to the stored size.
void Pad(const uint8_t* source, uint32_t width, uint32_t height, uint32_t stored_width,
         uint32_t stored_height, uint8_t* padded) {
  for (uint32_t row = 0; row < stored_height; ++row) {
    // Rows at or beyond the visible height all copy row height - 1, so a plane of at least one row
    // and column is assumed.
    const uint8_t* from = source + size_t(std::min(row, height - 1)) * width;
    uint8_t* to = padded + size_t(row) * stored_width;
    std::memcpy(to, from, width);
    std::fill(to + width, to + stored_width, from[width - 1]);
  }
}

double SquaredError(const uint8_t* source, uint32_t width, uint32_t height, const uint8_t* rebuilt,
                    uint32_t stored_width) {
  uint64_t sum = 0;
  // Only the visible area is compared, so padding does not count; the reconstruction's rows lie
  // stored_width apart.
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* a = source + size_t(row) * width;
    const uint8_t* b = rebuilt + size_t(row) * stored_width;
    for (uint32_t column = 0; column < width; ++column) {
      const int d = a[column] - b[column];
      sum += uint64_t(d * d);
    }
  }
  return double(sum);
}

// The stream of a plane whose blocks are all SKIP.
std::vector<uint8_t> SkipPlane(uint32_t width, uint32_t height) {
  PlaneWriter writer(width, height);
  PlaneWriterOptions options;
  options.choose_trees = true;
  writer.Restart(options);
  // One Skip per 8x8 block of the stored plane, whose sides are multiples of 8.
  for (size_t k = size_t(width / 8) * (height / 8); k > 0; --k) writer.Skip();
  return writer.Finish();
}

}  // namespace

uint32_t VideoFormat::movie_flags() const {
  return (gray ? kMovieGrayscale : 0) | (alpha ? kMovieHasAlpha : 0);
}

double FrameQuality::Psnr(SourcePlane plane) const {
  // No samples give 0 and a zero mean error the cap of 99; a mean of 65.025 gives 10 log10(1000) =
  // 30 dB.
  if (samples[plane] == 0) return 0;
  const double mean = squared_error[plane] / double(samples[plane]);
  return mean <= 0 ? 99.0 : std::min(99.0, 10 * std::log10(255.0 * 255.0 / mean));
}

FrameEncoder::FrameEncoder(const VideoFormat& format) : format_(format) {
  auto make = [](uint32_t width, uint32_t height) {
    return Plane{PlaneEncoder(Stored(width), Stored(height)), width, height,
                 std::vector<uint8_t>(size_t(Stored(width)) * Stored(height))};
  };
  planes_[kSourceLuma].emplace(make(format.width, format.height));
  if (!format.gray) {
    // Chroma is half size rounded up: a width of 13 gives 7, stored as 8.
    const uint32_t chroma_width = (format.width + 1) / 2, chroma_height = (format.height + 1) / 2;
    planes_[kSourceCb].emplace(make(chroma_width, chroma_height));
    planes_[kSourceCr].emplace(make(chroma_width, chroma_height));
  }
  if (format.alpha) planes_[kSourceAlpha].emplace(make(format.width, format.height));

  VideoFrameParts skipped;
  skipped.has_alpha = format.alpha;
  skipped.older_layout = format.older_bitstream();
  const PlaneEncoder& luma = planes_[kSourceLuma]->encoder;
  skipped.luma = SkipPlane(luma.width(), luma.height());
  // Alpha has the luma size and the two chroma planes share one size, so their all-SKIP streams
  // are copies.
  if (format.alpha) skipped.alpha = skipped.luma;
  if (!format.gray) {
    const PlaneEncoder& chroma = planes_[kSourceCb]->encoder;
    skipped.first_chroma = SkipPlane(chroma.width(), chroma.height());
    skipped.second_chroma = skipped.first_chroma;
  }
  skip_frame_bytes_ = AssembleVideoFrame(skipped).size();
}

const PlaneEncoder* FrameEncoder::plane(SourcePlane plane) const {
  return planes_[plane] ? &planes_[plane]->encoder : nullptr;
}

const std::vector<uint8_t>& FrameEncoder::EncodePlane(Plane& plane, const uint8_t* source,
                                                      const PlaneCoding& coding,
                                                      double* squared_error) {
  const uint32_t stored_width = plane.encoder.width();
  Pad(source, plane.visible_width, plane.visible_height, stored_width, plane.encoder.height(),
      plane.padded.data());
  const std::vector<uint8_t>& stream = plane.encoder.Encode(plane.padded.data(), coding);
  *squared_error = SquaredError(source, plane.visible_width, plane.visible_height,
                                plane.encoder.reconstruction().data(), stored_width);
  return stream;
}

std::vector<uint8_t> FrameEncoder::Encode(const SourcePicture& picture, const PlaneCoding& wanted,
                                          FrameQuality* quality) {
  PlaneCoding coding = wanted;
  // The caller's older_colours is overridden by the movie's version.
  coding.older_colours = format_.older_bitstream();
  const uint8_t* sources[kSourcePlaneCount] = {picture.luma, picture.cb, picture.cr, picture.alpha};
  const bool cb_first = format_.cb_first();
  // Versions that store Cb first route the Cb plane to first_chroma; the others swap, so source
  // order stays fixed while stream order changes.
  std::vector<uint8_t>* streams[kSourcePlaneCount] = {
      &parts_.luma, cb_first ? &parts_.first_chroma : &parts_.second_chroma,
      cb_first ? &parts_.second_chroma : &parts_.first_chroma, &parts_.alpha};
  *quality = FrameQuality();
  for (int k = 0; k < kSourcePlaneCount; ++k) {
    // An absent plane keeps zero error and zero samples, whose Psnr is 0.
    if (!planes_[k]) continue;
    Plane& plane = *planes_[k];
    *streams[k] = EncodePlane(plane, sources[k], coding, &quality->squared_error[k]);
    quality->samples[k] = uint64_t(plane.visible_width) * plane.visible_height;
  }
  parts_.has_alpha = format_.alpha;
  parts_.older_layout = format_.older_bitstream();
  return AssembleVideoFrame(parts_);
}

BlockTally FrameEncoder::tally() const {
  BlockTally sum;
  for (const std::optional<Plane>& plane : planes_) {
    // Tally is given the padded buffer, which holds the picture of the last Encode.
    if (plane) AddTally(plane->encoder.Tally(plane->padded.data()), &sum);
  }
  return sum;
}

void FrameEncoder::Keep() {
  for (std::optional<Plane>& plane : planes_) {
    if (plane) plane->encoder.Keep();
  }
}

}  // namespace vx
