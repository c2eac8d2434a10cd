// Sound drivers without a device: the null driver takes every chunk at once, the
// capture driver does the same and hands the PCM to the caller's sink. Both let the
// runtime play sound natively (tests, the movie tool) with the real pump and rings.
#include <atomic>
#include <vector>

#include "player/sound/sound_track.h"

namespace vx {
namespace {

struct MemoryDevice {
  std::vector<uint8_t> chunk;
  bool paused = false;
  bool on = true;
  bool capture = false;
};

std::atomic<SoundCaptureSink> capture_sink{nullptr};
std::atomic<void*> capture_context{nullptr};

MemoryDevice& Device(SoundTrack& track) { return *static_cast<MemoryDevice*>(track.driver); }

bool Ready(SoundTrack& track) { return !Device(track).paused && Device(track).on; }

uint8_t* Lock(SoundTrack& track, uint32_t* bytes) {
  *bytes = uint32_t(Device(track).chunk.size());
  return Device(track).chunk.data();
}

bool Submit(SoundTrack& track, uint32_t bytes) {
  SoundCaptureSink sink = capture_sink.load();
  if (Device(track).capture && sink) sink(capture_context.load(), track, Device(track).chunk.data(), bytes);
  return true;
}

void SetLevel(SoundTrack&, uint32_t) {}

bool Pause(SoundTrack& track, bool pause) { return Device(track).paused = pause; }
bool DeviceOn(SoundTrack& track, bool on) { return Device(track).on = on; }

void Close(SoundTrack& track) {
  delete &Device(track);
  track.driver = nullptr;
  track.ops = nullptr;
}

constexpr SoundDriverOps kMemoryDriverOps = {Ready, Lock, Submit, SetLevel, SetLevel, Pause, DeviceOn, Close};

// Chunks of 1/16 second, like a sixteen-buffer device.
bool OpenMemoryTrack(SoundTrack& track, uint32_t output_rate, uint32_t bits, uint32_t channels,
                     bool capture) {
  if (channels == 0 || channels > 2 || output_rate == 0) return false;
  auto* device = new MemoryDevice;
  device->capture = capture;
  const bool eight_bit = !capture && bits == 8;
  const uint32_t bytes_per_second = output_rate * channels * (eight_bit ? 1 : 2);
  device->chunk.assign((bytes_per_second / 16 + 31) & ~31u, 0);
  AttachDriver(track, &kMemoryDriverOps, device, uint32_t(device->chunk.size()), eight_bit);
  return true;
}

bool OpenNullTrack(SoundTrack& track, uint32_t output_rate, uint32_t bits, uint32_t channels,
                   uint32_t, const SoundMovieInfo&) {
  return OpenMemoryTrack(track, output_rate, bits, channels, false);
}

bool OpenCaptureTrack(SoundTrack& track, uint32_t output_rate, uint32_t bits, uint32_t channels,
                      uint32_t, const SoundMovieInfo&) {
  return OpenMemoryTrack(track, output_rate, bits, channels, true);
}

}  // namespace

SoundTrackOpener InstallNullSound() { return OpenNullTrack; }
SoundTrackOpener InstallCaptureSound() { return OpenCaptureTrack; }

void SetSoundCaptureSink(SoundCaptureSink sink, void* context) {
  capture_context.store(context);
  capture_sink.store(sink);
}

}  // namespace vx
