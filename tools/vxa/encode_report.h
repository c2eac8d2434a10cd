// What `vxa encode` tells while it works: a progress bar with the time left (on a
// terminal), a line per frame (--verbose), per-frame figures as CSV (--stats), and
// the totals at the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "player/encoder/movie_encoder.h"

namespace vx {

class EncodeReport {
 public:
  EncodeReport(uint32_t total_frames, double frames_per_second, bool progress, bool per_frame);
  ~EncodeReport();

  // Starts the CSV file; returns the error message, empty on success.
  std::string OpenStats(const std::string& path);
  // After frame `index` (from 0), which took `bytes` in the movie (audio included).
  void Frame(uint32_t index, const EncodedFrame& frame, size_t bytes);
  // The totals, for a movie of `movie_bytes`.
  void Finish(uint64_t movie_bytes);
  // The most bytes one second of frames took.
  uint64_t fullest_second() const { return busiest_second_; }

 private:
  void ShowProgress(uint32_t done);
  double Seconds() const;

  uint32_t total_frames_;
  double frames_per_second_;
  bool progress_, per_frame_;
  std::FILE* stats_ = nullptr;
  std::chrono::steady_clock::time_point start_;
  std::clock_t processor_start_;
  uint32_t frames_ = 0, key_frames_ = 0, scene_cuts_ = 0;
  uint64_t frame_bytes_ = 0;
  // The sizes of the last second's frames (a ring) and the fullest second so far.
  std::vector<uint64_t> second_;
  uint64_t second_bytes_ = 0, busiest_second_ = 0;
  uint32_t busiest_end_ = 0;
  double squared_error_[kSourcePlaneCount] = {};
  uint64_t samples_[kSourcePlaneCount] = {};
  double psnr_sum_[kSourcePlaneCount] = {};
};

}  // namespace vx
