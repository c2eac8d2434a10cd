/*
 * Decodes one frame's video data into the planes of a picture. VideoDecoder sets aside the bundle
 * buffers once, sized by ComputeBundleSizes, and each DecodeFrame builds a short-lived
 * FrameDecoder over them. FrameDecoder first picks the reference and destination pictures. It then
 * reads the optional alpha part and the positions of the luma and chroma parts, and hands each
 * plane to DecodePlane as a PlaneJob. One plane's end position becomes the next plane's start, and
 * any position at or past end_limit_ ends the chain.
 */
#include "player/codec/video_decoder.h"

#include <algorithm>

#include "player/codec/bit_reader.h"
#include "player/codec/plane_decoder.h"

namespace vx {

namespace {

// Every buffer offset and the storage base are rounded to this, so each bundle buffer starts on a
// 16-byte boundary.
constexpr size_t kBufferAlignment = 16;
// Stale values are taken from byte 4 on, so every buffer holds at least this much.
constexpr uint32_t kSmallestBuffer = 16;

// Reads the 32 bits starting at byte `offset` through a BitReader bounded by `size`.
uint32_t LoadWordAt(const uint8_t* data, size_t size, size_t offset) {
  BitReader reader(data, size, offset);
  return reader.Read(32);
}

// Keeps the smallest scaled unchanged-block count over the planes decoded. `any` stays false until
// a plane has been added, so a frame where no plane was decoded reports 0.
struct PlaneCounts {
  bool any = false;
  uint32_t fewest_unchanged = 0;

  // Chroma blocks cover four times the area of luma blocks.
  void Add(uint32_t unchanged, uint32_t scale) {
    const uint32_t scaled = unchanged * scale;
    // Example: luma with 300 unchanged blocks, then chroma with 70 scaled to 280, leaves 280.
    fewest_unchanged = any ? std::min(fewest_unchanged, scaled) : scaled;
    any = true;
  }
};

class FrameDecoder {
 public:
  // end_limit_ lies four bytes past the data. A start position at or beyond it means the part is
  // absent or the plane before it failed.
  FrameDecoder(const BundleBuffers& buffers, FrameBufferSet& pictures, ChangedCellMap map,
               const uint8_t* video, size_t video_size, uint32_t flags, FrameStatistics* statistics)
      : statistics_(statistics),
        buffers_(buffers),
        pictures_(pictures),
        map_(map),
        video_(video),
        size_(video_size),
        end_limit_(video_size + 4),
        flags_(flags) {}

  int Decode(uint32_t movie_flags) {
    ChoosePictures();
    size_t luma_start = 0;
    if (movie_flags & kVideoHasAlphaPart) {
      // With an alpha part the first word gives the luma part's offset, and the alpha stream
      // starts right after that word, at byte 4.
      luma_start = LoadWordAt(video_, size_, 0);
      if (flags_ & kDecodeAlpha) Plane(kAlphaPlane, 4);
    }
    if (luma_start < end_limit_) DecodeLumaAndChroma(luma_start);
    return ChangedShare();
  }

 private:
  void ChoosePictures() {
    // Only bit 0 of current_picture selects one of the two pictures.
    const uint32_t current = pictures_.current_picture & 1;
    const uint32_t other = current ^ 1;
    reference_ = &pictures_.pictures[current];
    destination_ = reference_;
    // A second picture with luma samples becomes the destination. Without one, the decoder writes
    // over the reference in place.
    if (pictures_.pictures[other].planes[kLumaPlane].samples != nullptr) {
      destination_ = &pictures_.pictures[other];
      if (!(flags_ & kDecodeKeepCurrentPicture)) pictures_.current_picture = other;
    }
  }

  void DecodeLumaAndChroma(size_t luma_start) {
    const bool older = (flags_ & kDecodeOlderBitstream) != 0;
    // Without the older layout a length word leads the luma part and locates chroma.
    size_t chroma_start = older ? end_limit_ : luma_start + LoadWordAt(video_, size_, luma_start);
    // Example without the older layout: luma_start 0 and a length word of 1200 put the luma stream
    // at byte 4 and chroma at byte 1200.
    const size_t luma_stream = older ? luma_start : luma_start + 4;
    if (!(flags_ & kDecodeSkipLuma)) {
      const size_t luma_end = Plane(kLumaPlane, luma_stream);
      if (older) chroma_start = luma_end;
    }
    // In the older layout only the luma plane's reader can find the chroma start:
    // with luma skipped the chroma planes are left alone.
    if ((flags_ & kDecodeSkipChroma) || chroma_start >= end_limit_) return;
    // The second chroma plane starts where the first one's reader stopped. A failed first plane
    // returns end_limit_, so the second is skipped too.
    const size_t second_start = Plane(kFirstChromaPlane, chroma_start);
    if (second_start < end_limit_) Plane(kSecondChromaPlane, second_start);
  }

  // Decodes one plane from `start`; returns the reader's end position (past the end
  // limit when the plane could not be decoded).
  size_t Plane(PlaneIndex index, size_t start) {
    const bool chroma = index == kFirstChromaPlane || index == kSecondChromaPlane;
    const PlaneSlot& destination = destination_->planes[index];
    const PlaneSlot& reference = reference_->planes[index];
    PlaneJob job;
    // Sizes are rounded down to whole 8-sample blocks: a width of 321 gives 320.
    job.width = (chroma ? pictures_.chroma_width : pictures_.luma_width) & ~7u;
    job.height = (chroma ? pictures_.chroma_height : pictures_.luma_height) & ~7u;
    // Both pictures need this plane, with equal pitches wide enough for the rounded width.
    // Otherwise the plane is skipped and nothing is counted for it.
    if (destination.samples == nullptr || reference.samples == nullptr ||
        destination.pitch != reference.pitch || destination.pitch < int32_t(job.width)) {
      return end_limit_;
    }
    job.destination = destination.samples;
    job.reference = reference.samples;
    job.pitch = destination.pitch;
    job.data = video_;
    job.data_size = size_;
    job.start = start;
    if (map_.cells != nullptr) {
      job.map = map_.cells;
      job.map_stride = map_.stride;
      job.map_step = chroma ? 2 : 1;
    }
    job.older_bitstream = (flags_ & kDecodeOlderBitstream) != 0;
    PlaneStatistics* statistics = statistics_ ? &statistics_->planes[index] : nullptr;
    if (statistics != nullptr) {
      *statistics = {};
      job.type_counts = statistics->type_counts;
    }
    const PlaneResult result = DecodePlane(job, buffers_);
    if (statistics != nullptr) {
      statistics->decoded = true;
      statistics->unchanged_blocks = result.unchanged_blocks;
    }
    // Only planes that reached DecodePlane are counted.
    counts_.Add(result.unchanged_blocks, chroma ? 4 : 1);
    return result.end_position;
  }

  int ChangedShare() const {
    // The 64-bit product keeps large frames from overflowing; 320x240 gives 1200 blocks of 8x8.
    const uint64_t blocks = uint64_t(pictures_.luma_width) * pictures_.luma_height / 64;
    if (!counts_.any || blocks == 0) return 0;
    // The clamp keeps the share from going negative. Example: 1200 blocks with 300 unchanged gives
    // 900 * 100 / 1200 = 75.
    const uint64_t unchanged = std::min<uint64_t>(counts_.fewest_unchanged, blocks);
    return int((blocks - unchanged) * 100 / blocks);
  }

  FrameStatistics* statistics_;
  const BundleBuffers& buffers_;
  FrameBufferSet& pictures_;
  ChangedCellMap map_;
  const uint8_t* video_;
  size_t size_;
  size_t end_limit_;
  uint32_t flags_;
  // Set by ChoosePictures before any Plane call, which dereferences both.
  const Picture* reference_ = nullptr;
  const Picture* destination_ = nullptr;
  PlaneCounts counts_;
};

}  // namespace

uint32_t BundleSizes::total() const {
  uint32_t sum = 0;
  for (uint32_t s : size) sum += s;
  return sum;
}

BundleSizes ComputeBundleSizes(uint32_t luma_width) {
  // The width is rounded up to 16, and `blocks` counts 8-sample blocks per row. Example for width
  // 320: blocks is 40, block types get (40 + 527) & ~15 = 560, and colours get 40 * 64 + 576 =
  // 3136.
  const uint32_t a = (luma_width + 15) & ~15u;
  const uint32_t blocks = a / 8;
  BundleSizes sizes;
  sizes.size[kBlockTypes] = (blocks + 527) & ~15u;
  sizes.size[kSubBlockTypes] = (a / 16 + 527) & ~15u;
  sizes.size[kColours] = blocks * 64 + 576;
  // Bit 3 is set after the rounding to 16: width 320 gives 832 | 8 = 840.
  sizes.size[kPatterns] = (((a & ~7u) + 527) & ~15u) | 8;
  sizes.size[kXOffsets] = (blocks + 527) & ~15u;
  sizes.size[kYOffsets] = (blocks + 527) & ~15u;
  sizes.size[kIntraBlockDc] = (blocks * 2 + 1039) & ~15u;
  sizes.size[kInterBlockDc] = (blocks * 2 + 1039) & ~15u;
  sizes.size[kRuns] = blocks * 48 + 576;
  return sizes;
}

VideoDecoder::VideoDecoder(const BundleSizes& sizes) {
  size_t offsets[kBundleCount];
  size_t total = 0;
  for (int k = 0; k < kBundleCount; ++k) {
    // Each size is raised to kSmallestBuffer, then padded to a multiple of 16 for the next offset.
    buffers_.size[k] = std::max(sizes.size[k], kSmallestBuffer);
    offsets[k] = total;
    total += (buffers_.size[k] + kBufferAlignment - 1) & ~(kBufferAlignment - 1);
  }
  storage_.resize(total + kBufferAlignment);  // room to align the first buffer
  const size_t misalignment = reinterpret_cast<uintptr_t>(storage_.data()) % kBufferAlignment;
  // Skips ahead to the next 16-byte boundary: a misalignment of 5 skips 11 bytes, and 0 skips
  // none. storage_ must not be resized afterwards, since buffers_ points into it.
  uint8_t* base = storage_.data() + (kBufferAlignment - misalignment) % kBufferAlignment;
  for (int k = 0; k < kBundleCount; ++k) buffers_.data[k] = base + offsets[k];
}

int VideoDecoder::DecodeFrame(FrameBufferSet& pictures, ChangedCellMap map, const uint8_t* video,
                              size_t video_size, uint32_t decode_flags, uint32_t movie_flags,
                              FrameStatistics* statistics) {
  // Cleared whole here, so planes never reached keep decoded false.
  if (statistics != nullptr) *statistics = {};
  return FrameDecoder(buffers_, pictures, map, video, video_size, decode_flags, statistics)
      .Decode(movie_flags);
}

}  // namespace vx
