/*
 * Formats what vxa play reports. PrintPlayLine gives one line with frame counts and the rate.
 * PrintPlaybackSummary prints one labelled line per PlaybackSummary field, with labels padded to
 * 20 columns. PrintSoundOutput prints one line per sound track.
 */
#include "tools/vxa/play_summary.h"

namespace vx {

void PrintPlayLine(std::FILE* out, const PlaybackSummary& summary, uint64_t shown, uint64_t skipped,
                   int workers) {
  // The rate is frames_played divided by playback seconds: 300 frames in 10000 ms prints 30.00
  // frames/s. When playback_ms is 0, the rate prints as 0 instead of dividing by zero.
  const double seconds = summary.playback_ms / 1000.0;
  std::fprintf(
      out, "played %u frames (%llu shown, %llu skipped) in %.3f s: %.2f frames/s, %d worker%s\n",
      summary.frames_played, static_cast<unsigned long long>(shown),
      static_cast<unsigned long long>(skipped), seconds,
      seconds > 0 ? summary.frames_played / seconds : 0.0, workers, workers == 1 ? "" : "s");
}

void PrintSoundOutput(std::FILE* out, const Movie& movie) {
  for (uint32_t i = 0; i < movie.track_count; ++i) {
    const SoundTrack& track = movie.tracks[i];
    // Reports the format the track's device was opened with, which can differ from the movie's own
    // sound format.
    std::fprintf(out, "sound output        %u Hz, %u channel%s, %u bits\n", track.output_rate,
                 track.channels, track.channels == 1 ? "" : "s", track.output_bits);
  }
}

void PrintPlaybackSummary(std::FILE* out, const PlaybackSummary& s) {
  std::fprintf(out, "display size        %u x %u\n", s.display_width, s.display_height);
  std::fprintf(out, "playback time       %u ms\n", s.playback_ms);
  std::fprintf(out, "movie rate          %u/%u\n", s.movie_rate_numerator,
               s.movie_rate_denominator);
  std::fprintf(out, "playback rate       %u/%u\n", s.rate_numerator, s.rate_denominator);
  std::fprintf(out, "open time           %u ms\n", s.open_ms);
  std::fprintf(out, "frames              %u played of %u\n", s.frames_played, s.frame_count);
  std::fprintf(out, "skipped blits       %u\n", s.skipped_blits);
  std::fprintf(out, "sound resyncs       %u\n", s.sound_resyncs);
  // The labels must stay in the index order of totals_ms, since entry i is printed beside
  // kTotals[i].
  static const char* const kTotals[kTotalCount] = {"video decoding",     "audio decoding",
                                                   "blitting",           "reading",
                                                   "reading while idle", "background reading"};
  for (int i = 0; i < kTotalCount; ++i) {
    // %-20s pads each label to the same column as the fixed labels above.
    std::fprintf(out, "%-20s%u ms\n", kTotals[i], s.totals_ms[i]);
  }
  std::fprintf(out, "device speed        %u bytes/s\n", s.device_speed);
  std::fprintf(out, "slowest frame       %u ms (frame %u)\n", s.slowest_ms, s.slowest_frame);
  std::fprintf(out, "second slowest      %u ms (frame %u)\n", s.second_slowest_ms,
               s.second_slowest_frame);
  std::fprintf(out, "average data rate   %u bytes/s\n", s.average_data_rate);
  std::fprintf(out, "average frame size  %u bytes\n", s.average_frame_size);
  std::fprintf(out, "peak data rate      %u bytes/s (frame %u)\n", s.peak_data_rate, s.peak_frame);
  std::fprintf(out, "memory              %u bytes\n", s.memory_bytes);
  std::fprintf(out, "input memory        %u bytes (highest %u)\n", s.input_memory,
               s.input_memory_highest);
}

}  // namespace vx
