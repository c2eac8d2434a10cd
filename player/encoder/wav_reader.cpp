/*
 * Walks the RIFF chunks of a WAVE file: the fmt chunk sets and checks the format, other chunks are
 * skipped, and the first data chunk after it is read into `sound`, which ends the call. Each
 * failure returns a message naming the path, and unique_ptr closes the file on every return.
 */
#include "player/encoder/wav_reader.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace vx {

namespace {

uint32_t Word(const uint8_t* at) {
  // The top byte is widened before its 24-bit shift so that a byte above 0x7F does not reach the
  // sign bit of int.
  return at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24;
}
uint16_t Half(const uint8_t* at) {
  return uint16_t(at[0] | at[1] << 8);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string ReadWav(const std::string& path, WavSound* sound) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return "cannot open " + path;
  uint8_t riff[12];
  if (std::fread(riff, 1, 12, file.get()) != 12 || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return path + " is not a WAV file";
  }
  bool have_format = false;
  for (uint8_t chunk[8]; std::fread(chunk, 1, 8, file.get()) == 8;) {
    const uint32_t size = Word(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t format[16];
      if (size < 16 || std::fread(format, 1, 16, file.get()) != 16)
        return path + ": short fmt chunk";
      const uint16_t tag = Half(format), channels = Half(format + 2), bits = Half(format + 14);
      // Rate and channels are stored before the checks below, so a refused file can leave them
      // set.
      sound->sample_rate = Word(format + 4);
      sound->channels = channels;
      // 0xFFFE (extensible) carries plain PCM as well when the bits say 16.
      if ((tag != 1 && tag != 0xFFFE) || bits != 16) return path + ": only 16-bit PCM is taken";
      if (channels != 1 && channels != 2) return path + ": only mono or stereo is taken";
      if (sound->sample_rate == 0 || sound->sample_rate > 0xFFFF) {
        return path + ": sample rate must be 1 to 65535 Hz";
      }
      have_format = true;
      // Skips the fmt bytes past 16 plus RIFF's pad byte after an odd size: size 18 skips 2, size
      // 19 skips 4.
      if (std::fseek(file.get(), long(size - 16 + size % 2), SEEK_CUR) != 0) {
        return path + ": damaged";
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return path + ": data before the format";
      sound->values.clear();
      constexpr size_t kPiece = 1 << 16;
      uint8_t bytes[2 * kPiece];
      // A size past the end of the file (streamed WAVs) reads what is there.
      for (uint64_t left = size / 2; left > 0;) {
        // Reads in pieces of up to 65536 values; size / 2 leaves out an odd last byte.
        const size_t want = size_t(left < kPiece ? left : kPiece);
        const size_t got = std::fread(bytes, 2, want, file.get());
        for (size_t i = 0; i < got; ++i) sound->values.push_back(int16_t(Half(bytes + 2 * i)));
        if (got < want) break;
        left -= got;
      }
      // Drops a partial last frame: 5 stereo values become 4.
      sound->values.resize(sound->values.size() / sound->channels * sound->channels);
      return "";
    } else if (std::fseek(file.get(), long(size + size % 2), SEEK_CUR) != 0) {
      return path + ": damaged";
    }
  }
  return path + ": no sound data";
}

}  // namespace vx
