/*
 * Collects figures while a movie is encoded and prints them on stderr, and optionally as CSV.
 * Frame is called once per frame with consecutive indices from 0, and Finish once at the end.
 * Frame adds to running totals and keeps a ring of recent frame sizes to find the fullest
 * one-second window. With progress on, each frame redraws a one-line bar; per-frame lines clear
 * that bar first. Finish prints totals, overall and mean PSNR per plane, and wall-clock and
 * processor speeds.
 */
#include "tools/vxa/encode_report.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr const char* kPlaneNames[kSourcePlaneCount] = {"Y", "Cb", "Cr", "A"};

// The totals go into slot 0, the luma slot, so FrameQuality's PSNR formula serves for any plane's
// totals.
double Psnr(double squared_error, uint64_t samples) {
  FrameQuality quality;
  quality.squared_error[0] = squared_error;
  quality.samples[0] = samples;
  return quality.Psnr(kSourceLuma);
}

std::string Clock(double seconds) {
  // Negative times show as 0; 3725.4 seconds rounds to 3725 and prints as 1:02:05.
  const long total = std::lround(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

}  // namespace

EncodeReport::EncodeReport(uint32_t total_frames, double frames_per_second, bool progress,
                           bool per_frame)
    : total_frames_(total_frames),
      frames_per_second_(frames_per_second),
      progress_(progress),
      per_frame_(per_frame),
      start_(std::chrono::steady_clock::now()),
      processor_start_(std::clock()),
      second_(std::max<size_t>(1, size_t(std::lround(frames_per_second))), 0) {}

EncodeReport::~EncodeReport() {
  if (stats_ != nullptr) std::fclose(stats_);
}

std::string EncodeReport::OpenStats(const std::string& path) {
  stats_ = std::fopen(path.c_str(), "w");
  if (stats_ == nullptr) return "cannot create " + path;
  std::fprintf(stats_, "frame,key,scene_cut,bytes,quantiser,psnr_y,psnr_cb,psnr_cr,psnr_a");
  for (int k = 0; k < kBlockKindCount; ++k) {
    const char* name = BlockKindName(BlockKind(k));
    std::fprintf(stats_, ",%s_blocks,%s_bits,%s_error", name, name, name);
  }
  std::fprintf(stats_, "\n");
  return "";
}

double EncodeReport::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void EncodeReport::Frame(uint32_t index, const EncodedFrame& frame, size_t bytes) {
  ++frames_;
  key_frames_ += frame.key;
  scene_cuts_ += frame.scene_cut;
  frame_bytes_ += bytes;
  // This slot holds the size from one window back (0 at first). The unsigned subtraction may wrap,
  // yet the sum stays right: with 3 slots and sizes 100, 200, 300 and 50, the fourth frame turns
  // 600 into 550.
  uint64_t& oldest = second_[index % second_.size()];
  second_bytes_ += bytes - oldest;
  oldest = bytes;
  // busiest_end_ is the last frame of that window; Finish works out its first.
  if (second_bytes_ > busiest_second_) busiest_second_ = second_bytes_, busiest_end_ = index;
  double psnr[kSourcePlaneCount];
  for (int p = 0; p < kSourcePlaneCount; ++p) {
    squared_error_[p] += frame.quality.squared_error[p];
    samples_[p] += frame.quality.samples[p];
    psnr[p] = frame.quality.Psnr(SourcePlane(p));
    psnr_sum_[p] += psnr[p];
  }
  if (stats_ != nullptr) {
    std::fprintf(stats_, "%u,%d,%d,%zu,%u,%.3f,%.3f,%.3f,%.3f", index, frame.key, frame.scene_cut,
                 bytes, frame.quantiser, psnr[0], psnr[1], psnr[2], psnr[3]);
    for (const BlockKindFigures& figures : frame.blocks) {
      std::fprintf(stats_, ",%u,%.0f,%.0f", figures.blocks, figures.bits, figures.squared_error);
    }
    std::fprintf(stats_, "\n");
  }
  if (per_frame_) {
    if (progress_) std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "frame %u%s: %zu bytes, q %u, PSNR Y %.2f Cb %.2f Cr %.2f\n", index,
                 frame.key ? (frame.scene_cut ? " (key, scene cut)" : " (key)") : "", bytes,
                 frame.quantiser, psnr[0], psnr[1], psnr[2]);
  }
  if (progress_) ShowProgress(index + 1);
}

void EncodeReport::ShowProgress(uint32_t done) {
  constexpr int kWidth = 30;
  const double share = total_frames_ ? double(done) / total_frames_ : 1;
  const double seconds = Seconds();
  const double speed = seconds > 0 ? done / seconds : 0;
  const double left = speed > 0 ? (total_frames_ - done) / speed : 0;
  // Average bytes per frame times the frame rate; the max keeps the division defined.
  const double rate = frame_bytes_ * frames_per_second_ / std::max(done, 1u);
  char bar[kWidth + 1];
  // A share of 0.5 fills 15 of the 30 cells.
  for (int i = 0; i < kWidth; ++i) bar[i] = i < int(share * kWidth) ? '#' : '.';
  bar[kWidth] = 0;
  std::fprintf(stderr, "\r[%s] %3.0f%% %u/%u  %.1f fps  %.0f B/s  PSNR-Y %.2f  ETA %s ", bar,
               100 * share, done, total_frames_, speed, rate, Psnr(squared_error_[0], samples_[0]),
               Clock(left).c_str());
  std::fflush(stderr);
}

void EncodeReport::Finish(uint64_t movie_bytes) {
  if (progress_) std::fprintf(stderr, "\n");
  const double seconds = Seconds();
  const double duration = frames_ / frames_per_second_;
  std::fprintf(stderr, "%u frames (%u key, %u at scene cuts), %llu bytes, %.0f bytes/s\n", frames_,
               key_frames_, scene_cuts_, (unsigned long long)movie_bytes,
               duration > 0 ? movie_bytes / duration : 0.0);
  const uint32_t window = uint32_t(second_.size());
  // The first frame is busiest_end_ + 1 - window, clamped to 0 while fewer frames came before: an
  // end of 40 with 30 slots gives frames 11-40.
  std::fprintf(stderr, "fullest second: %llu bytes (frames %u-%u)\n",
               (unsigned long long)busiest_second_,
               busiest_end_ + 1 >= window ? busiest_end_ + 1 - window : 0, busiest_end_);
  std::fprintf(stderr, "PSNR overall");
  for (int p = 0; p < kSourcePlaneCount; ++p) {
    // Planes with no samples are left out, such as alpha in a movie without one.
    if (samples_[p] == 0) continue;
    std::fprintf(stderr, " %s %.2f", kPlaneNames[p], Psnr(squared_error_[p], samples_[p]));
  }
  std::fprintf(stderr, " dB; mean of frames");
  for (int p = 0; p < kSourcePlaneCount; ++p) {
    if (samples_[p] == 0) continue;
    // The mean of per-frame PSNR values, as opposed to the pooled figure printed just above.
    std::fprintf(stderr, " %s %.2f", kPlaneNames[p], psnr_sum_[p] / std::max(frames_, 1u));
  }
  // On a shared machine the processor time tells the encoder's own speed.
  const double processor = double(std::clock() - processor_start_) / CLOCKS_PER_SEC;
  std::fprintf(stderr, " dB\nencoded at %.2f frames/s (%.1f s; %.2f frames per processor second)\n",
               seconds > 0 ? frames_ / seconds : 0.0, seconds,
               processor > 0 ? frames_ / processor : 0.0);
}

}  // namespace vx
