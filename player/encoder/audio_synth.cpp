/*
 * Builds the same music-like sound for the same seed. A note starts every 0.15 s, up to twelve
 * semitones either side of 440 Hz and panned at random. Each note sums six harmonics at 1/h
 * amplitude with vibrato. The mixes are scaled by 5000, given Gaussian noise of standard deviation
 * 3 and clamped to 16 bits.
 */
#include "player/encoder/audio_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vx {
namespace {

struct Note {
  double start;      // seconds
  double frequency;  // Hz
  double pan;        // 0 = left .. 1 = right
};

constexpr double kNoteSeconds = 0.6;
constexpr int kHarmonics = 6;

double NoteValue(const Note& note, double time, uint32_t sample_rate) {
  const double age = time - note.start;
  if (age < 0 || age > kNoteSeconds) return 0;
  // Rises linearly over the first 10 ms, then decays as exp(-4 x age), to about 0.09 at the note's
  // 0.6 s end.
  const double envelope = std::min(1.0, age / 0.01) * std::exp(-4 * age);
  const double vibrato = 0.002 * std::sin(2 * std::numbers::pi * 5 * age);
  double value = 0;
  for (int h = 1; h <= kHarmonics; ++h) {
    const double frequency = note.frequency * h;
    // Harmonics at or past half the sample rate are dropped: an 880 Hz note at 8000 Hz keeps h =
    // 1..4 and stops at 4400 Hz.
    if (frequency >= sample_rate / 2.0) break;
    value += std::sin(2 * std::numbers::pi * frequency * age * (1 + vibrato)) / h;
  }
  return envelope * value;
}

}  // namespace

std::vector<int16_t> SynthesiseMusic(uint32_t sample_rate, uint32_t channels, double seconds,
                                     uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> semitone(-12, 12);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Note> notes;
  for (double start = 0; start < seconds; start += 0.15) {
    notes.push_back({start, 440 * std::pow(2.0, semitone(random) / 12.0), unit(random)});
  }
  std::normal_distribution<double> noise(0, 3);
  const size_t frames = static_cast<size_t>(seconds * sample_rate);
  std::vector<int16_t> pcm(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    const double time = double(i) / sample_rate;
    double left = 0, right = 0;
    for (const Note& note : notes) {
      if (time < note.start || time > note.start + kNoteSeconds) continue;
      const double value = NoteValue(note, time, sample_rate);
      left += value * (1 - note.pan);
      right += value * note.pan;
    }
    const double mono = (left + right) / 2;
    // A single channel gets the average of the two mixes.
    const double sides[2] = {channels == 1 ? mono : left, right};
    for (uint32_t c = 0; c < channels; ++c) {
      pcm[i * channels + c] = static_cast<int16_t>(
          std::lround(std::clamp(5000 * sides[c] + noise(random), -32768.0, 32767.0)));
    }
  }
  return pcm;
}

}  // namespace vx
