/*
 * Writes 16-bit PCM WAV files. Open creates the file and writes a header with zero sizes. Write
 * appends only whole sample frames, holding a split frame in partial_ until its remaining bytes
 * arrive, and caps the data so the RIFF sizes fit 32 bits. Finish seeks back, rewrites the header
 * with the final size and closes the file. The destructor closes a file that was never finished.
 */
#include "tools/vxa/wav_writer.h"

#include <algorithm>

namespace vx {
namespace {

// Size of the RIFF, fmt and data chunk headers together.
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size fields are 32-bit; longer data is cut to the largest whole frame count.
constexpr uint64_t kLargestData = 0xFFFFFFFFull - kHeaderBytes;

// Stores value little-endian, as the RIFF format requires.
void PutWord(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutHalf(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

WavWriter::~WavWriter() {
  if (file_) std::fclose(file_);
}

bool WavWriter::Open(const std::string& path, uint32_t sample_rate, uint32_t channels) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  sample_rate_ = sample_rate;
  channels_ = channels;
  return WriteHeader();
}

void WavWriter::Write(const uint8_t* bytes, size_t count) {
  if (!file_ || failed_) return;
  // A sample frame is 2 bytes per channel, so stereo uses 4, which is the size of partial_.
  const size_t frame_bytes = 2 * channels_;
  while (count > 0) {
    // When no frame is pending, whole frames are written straight from the caller's bytes. For 10
    // stereo bytes, 8 are written here and 2 are kept in partial_.
    if (partial_count_ == 0 && count >= frame_bytes) {
      uint64_t whole = count / frame_bytes * frame_bytes;
      // Near the size limit, whole shrinks to 0 and the rest of the input is dropped.
      whole = std::min(whole, (kLargestData - data_bytes_) / frame_bytes * frame_bytes);
      if (whole == 0) return;
      failed_ |= std::fwrite(bytes, 1, whole, file_) != whole;
      data_bytes_ += whole;
      bytes += whole;
      count -= whole;
      continue;
    }
    const size_t taken = std::min(frame_bytes - partial_count_, count);
    std::copy_n(bytes, taken, partial_ + partial_count_);
    partial_count_ += taken;
    bytes += taken;
    count -= taken;
    if (partial_count_ == frame_bytes) {
      partial_count_ = 0;
      // partial_count_ is reset first, so the recursive call takes the direct path and writes the
      // completed frame.
      Write(partial_, frame_bytes);
    }
  }
}

bool WavWriter::Finish() {
  if (!file_) return false;
  // After a failed write the header is not rewritten, but the file is still closed.
  const bool written = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && WriteHeader();
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  return written && closed;
}

bool WavWriter::WriteHeader() {
  uint8_t header[kHeaderBytes] = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                                  'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
  const uint32_t data = static_cast<uint32_t>(data_bytes_);
  PutWord(header + 4, kHeaderBytes - 8 + data);
  PutHalf(header + 20, 1);  // integer PCM
  PutHalf(header + 22, static_cast<uint16_t>(channels_));
  PutWord(header + 24, sample_rate_);
  // The byte rate is rate × 2 × channels, for example 22050 × 2 × 1 = 44100 for mono.
  PutWord(header + 28, sample_rate_ * 2 * channels_);
  PutHalf(header + 32, static_cast<uint16_t>(2 * channels_));
  PutHalf(header + 34, 16);
  std::copy_n("data", 4, header + 36);
  PutWord(header + 40, data);
  return std::fwrite(header, 1, kHeaderBytes, file_) == kHeaderBytes;
}

}  // namespace vx
