/*
 * Decides which audio tracks of a movie go to which WAV files, then writes each one through
 * WriteAudioTrackWav. With --track it makes one job for the given index and path. Otherwise
 * PlayableTrackJobs lists every playable track, and TrackWavPath names the files only when there
 * is more than one. Each job is tried even after an earlier one fails.
 */
#include "tools/vxa/decode_wav.h"

#include <cstdio>
#include <vector>

#include "tools/vxa/audio_track_decode.h"

namespace vx {
namespace {

bool EndsWithWav(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  // The extension test ignores ASCII case, so "OUT.WAV" counts as a WAV path.
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == ".wav";
}

// The track index given to --track, or false when it is not a plain number.
bool ParseTrackIndex(const std::string& text, uint32_t* index) {
  // Nine digits at most keeps value * 10 within 32 bits, so 999,999,999 is the largest index
  // accepted.
  if (text.empty() || text.size() > 9) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + uint32_t(c - '0');
  }
  *index = value;
  return true;
}

struct WavJob {
  uint32_t track;
  std::string path;
};

std::vector<WavJob> PlayableTrackJobs(const MovieContainer& movie, const std::string& path) {
  std::vector<uint32_t> playable;
  for (uint32_t i = 0; i < movie.tracks().size(); ++i) {
    if (movie.tracks()[i].playable()) playable.push_back(i);
  }
  std::vector<WavJob> jobs;
  for (uint32_t track : playable) {
    // The numbers in the file names are table positions, so gaps appear wherever tracks in between
    // are not playable.
    jobs.push_back({track, playable.size() == 1 ? path : TrackWavPath(path, track)});
  }
  return jobs;
}

}  // namespace

std::string TrackWavPath(const std::string& path, uint32_t track_index) {
  const std::string index = "." + std::to_string(track_index);
  if (EndsWithWav(path))
    return path.substr(0, path.size() - 4) + index + path.substr(path.size() - 4);
  return path + index + ".wav";
}

int DecodeWavOutputs(const MovieContainer& movie, const ParsedOptions& options) {
  const std::string& path = options.values.at("--wav");
  std::vector<WavJob> jobs;
  if (options.values.count("--track") != 0) {
    uint32_t track = 0;
    if (!ParseTrackIndex(options.values.at("--track"), &track)) {
      std::fprintf(stderr, "vxa decode: --track takes a track index (0, 1, ...)\n");
      return 2;
    }
    // The given index is not checked against the movie's track table here.
    jobs.push_back({track, path});
  } else {
    jobs = PlayableTrackJobs(movie, path);
    if (jobs.empty()) {
      std::fprintf(stderr, "vxa decode: the movie has no playable audio track\n");
      return 1;
    }
  }
  // A track that fails does not keep the others from being written.
  int status = 0;
  for (const WavJob& job : jobs) {
    std::string error;
    if (!WriteAudioTrackWav(movie, job.track, job.path, &error)) {
      std::fprintf(stderr, "vxa decode: %s\n", error.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace vx
