// The sound side of a movie: opening its tracks, pumping them, switching the devices
// off and on, pausing.
#include <algorithm>
#include <new>

#include "player/runtime/movie.h"
#include "player/runtime/runtime_memory.h"

namespace vx {
namespace movie_internal {
namespace {

// Opens the sound tracks a movie asked for, maps file tracks to played slots, and drives the
// tracks during play. OpenSoundTracks resolves each requested identifier with FindTrack, then
// OpenTrack sizes a ring, makes a decoder and hands the track to the installed opener. A track
// that fails is dropped. PumpSound, SwitchSound and PauseSound all act under sound_lock, and
// PumpSound acts only when it gets the lock at once.
constexpr uint64_t kMaxOutputRate = 256000;

// The track's rate moved by a frame-rate override, so that the sound keeps pace with
// the pictures; a rate with a zero part keeps the track's own.
uint32_t OutputRate(const Movie& movie, uint32_t sample_rate) {
  if (!(movie.flags & kOpenRateOverride) || movie.rate_numerator == 0 ||
      movie.rate_denominator == 0) {
    return sample_rate;
  }
  // The sample rate is scaled by the playback rate over the file rate: 44100 Hz at a file rate of
  // 25/1 played at 30/1 becomes 44100 * 30 / 25 = 52920, capped at 256000.
  const double rate = double(sample_rate) * movie.movie_rate_denominator * movie.rate_numerator /
                      (double(movie.movie_rate_numerator) * movie.rate_denominator);
  return uint32_t(std::min(rate + 0.5, double(kMaxOutputRate)));
}

// Index of the first file track with the identifier, or -1.
int FindTrack(const Movie& movie, uint32_t identifier) {
  for (uint32_t i = 0; i < movie.file_track_count; ++i) {
    if (movie.track_identifiers[i] == identifier) return int(i);
  }
  return -1;
}

bool OpenTrack(Movie& movie, SoundTrack& track, uint32_t file_track, SoundTrackOpener opener) {
  const AudioTrack info{movie.track_buffer_sizes[file_track], movie.track_formats[file_track],
                        movie.track_identifiers[file_track]};
  if (!info.playable()) return false;
  const uint32_t ring_size = SoundRingSize(info.decode_buffer_size);
  // A track is rejected when its ring, less 16 bytes, would hold more than two seconds of sound;
  // 44100 Hz, two channels and 16 bits give 352,800 bytes.
  const uint64_t two_seconds =
      uint64_t(info.channels()) * info.bits_per_sample() * info.sample_rate() * 2 / 8;
  if (ring_size - 16 > two_seconds) return false;
  track.ring = static_cast<uint8_t*>(RuntimeAllocate(ring_size));
  track.decoder = AudioDecoder::Create(info.sample_rate(), info.channels(),
                                       info.dct_variant() ? AudioVariant::kDct : AudioVariant::kRdft);
  if (!track.ring || !track.decoder) return false;
  track.ring_size = ring_size;
  track.sample_rate = info.sample_rate();
  track.output_rate = OutputRate(movie, info.sample_rate());
  track.channels = info.channels();
  track.output_bits = info.bits_per_sample();
  // tail_frame marks the last three quarters of a second: at 30/1 it is 3 * 30 / 4 = 22 frames
  // before the end, never below 0.
  const uint64_t tail_frames =
      uint64_t(3) * movie.movie_rate_numerator / (uint64_t(4) * movie.movie_rate_denominator);
  track.tail_frame = uint32_t(movie.frame_count - std::min<uint64_t>(movie.frame_count, tail_frames));
  const SoundMovieInfo about{movie.frame_count, movie.rate_numerator, movie.rate_denominator};
  if (!opener(track, track.output_rate, track.output_bits, track.channels, movie.flags, about)) {
    return false;
  }
  // A track is counted only once the opener succeeds; ReleaseTrack uncounts it only when ops is
  // set.
  CountSoundTrack(+1);
  if (track.eight_bit_output) track.output_bits = 8;
  track.preroll_bytes = PrerollBytes(track.output_rate, track.channels, track.latency_ms, ring_size);
  track.sound_timing = true;
  movie.memory_bytes += ring_size;
  return true;
}

void ReleaseTrack(SoundTrack& track) {
  if (track.ops) {
    track.ops->close(track);
    CountSoundTrack(-1);
  }
  RuntimeFree(track.ring);
  track.~SoundTrack();
}

}  // namespace

bool SoundPlaying(const Movie& movie) { return movie.track_count > 0; }

bool SoundTiming(const Movie& movie) {
  return movie.track_count > 0 && movie.tracks[0].sound_timing;
}

bool OpenSoundTracks(Movie& movie, const uint32_t* identifiers, uint32_t count) {
  // played_track_of maps each file track to its played slot, or -1 when it is not played.
  std::fill(movie.played_track_of, movie.played_track_of + movie.file_track_count, -1);
  const SoundTrackOpener opener = InstalledSoundOpener();
  // Without an installed opener the movie plays silent and the open still succeeds.
  if (!opener) return true;
  for (uint32_t i = 0; i < count; ++i) {
    const int file_track = FindTrack(movie, identifiers[i]);
    // Unknown identifiers and repeats of a file track already being played are skipped.
    if (file_track < 0 || movie.played_track_of[file_track] >= 0) continue;
    // The slot at track_count is built here and reused by the next try if this track fails.
    SoundTrack* track = new (&movie.tracks[movie.track_count]) SoundTrack;
    if (!OpenTrack(movie, *track, uint32_t(file_track), opener)) {
      ReleaseTrack(*track);  // dropped: the movie plays without it
      continue;
    }
    movie.played_track_of[file_track] = int32_t(movie.track_count++);
  }
  return true;
}

void CloseSoundTracks(Movie& movie) {
  for (uint32_t i = 0; i < movie.track_count; ++i) ReleaseTrack(movie.tracks[i]);
  movie.track_count = 0;
}

void PumpSound(Movie& movie) {
  // TryLock lets the service thread skip a pump instead of waiting while a switch or pause holds
  // the lock.
  if (movie.track_count == 0 || !movie.pump_allowed.load() || !movie.sound_lock.TryLock()) return;
  const uint32_t frame = movie.pump_frame.load();
  for (uint32_t i = 0; i < movie.track_count; ++i) PumpSoundTrack(movie.tracks[i], frame);
  movie.sound_lock.Unlock();
}

void SwitchSound(Movie& movie, bool on) {
  movie.sound_lock.Lock();
  // When frame 1 is current and still needs decoding, tracks being switched off are emptied with
  // false instead of true.
  const bool frame1_undecoded = movie.current_frame == 1 && movie.needs_decode;
  bool restart = false;
  for (uint32_t i = 0; i < movie.track_count; ++i) {
    SoundTrack& track = movie.tracks[i];
    track.ops->device_on(track, on);
    if (on && !track.sound_timing) {
      track.sound_timing = true;
      restart = true;
    } else if (!on && track.sound_timing) {
      track.Empty(!frame1_undecoded);
      track.sound_timing = false;
    }
  }
  // Timing restarts once if any track regained sound timing.
  if (restart) StartTimingRun(movie);
  movie.sound_lock.Unlock();
}

void PauseSound(Movie& movie, bool pause) {
  movie.sound_lock.Lock();
  for (uint32_t i = 0; i < movie.track_count; ++i) {
    movie.tracks[i].ops->pause(movie.tracks[i], pause);
  }
  movie.sound_lock.Unlock();
}

}  // namespace movie_internal
}  // namespace vx
