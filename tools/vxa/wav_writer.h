// Writes 16-bit PCM WAV files. Bytes arrive in pieces of any size; only whole sample
// frames reach the file, and the sizes in the header are filled in on Finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "player/codec/audio_packet.h"

namespace vx {

class WavWriter : public PcmSink {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter();

  // Creates the file and writes a provisional header; false when it cannot be created.
  bool Open(const std::string& path, uint32_t sample_rate, uint32_t channels);
  void Write(const uint8_t* bytes, size_t count) override;
  // Completes the header and closes the file; false on any write error.
  bool Finish();

  uint64_t data_bytes() const { return data_bytes_; }

 private:
  bool WriteHeader();

  std::FILE* file_ = nullptr;
  uint32_t sample_rate_ = 0;
  uint32_t channels_ = 0;
  uint8_t partial_[4] = {};  // bytes of a sample frame not yet complete
  size_t partial_count_ = 0;
  uint64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace vx
