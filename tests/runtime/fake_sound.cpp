/*
 * Fakes a sound driver for tests. Open attaches a callback table to a track, and each callback
 * reads from or records into the single FakeSound() device. Tests can then set readiness and chunk
 * size, and inspect the submitted bytes and the on/off and pause requests.
 */
#include "tests/runtime/fake_sound.h"

namespace vx {
namespace {

bool Ready(SoundTrack&) {
  std::lock_guard<std::mutex> guard(FakeSound().mutex);
  return FakeSound().ready;
}

uint8_t* Lock(SoundTrack&, uint32_t* bytes) {
  *bytes = FakeSound().chunk_bytes;
  return FakeSound().chunk;
}

bool Submit(SoundTrack&, uint32_t bytes) {
  std::lock_guard<std::mutex> guard(FakeSound().mutex);
  FakeSound().received.insert(FakeSound().received.end(), FakeSound().chunk,
                              FakeSound().chunk + bytes);
  return true;
}

void Level(SoundTrack&, uint32_t) {}

bool Pause(SoundTrack&, bool pause) {
  std::lock_guard<std::mutex> guard(FakeSound().mutex);
  FakeSound().pause_calls.push_back(pause);
  return pause;
}

bool DeviceOn(SoundTrack&, bool on) {
  std::lock_guard<std::mutex> guard(FakeSound().mutex);
  FakeSound().on_calls.push_back(on);
  return on;
}

void Close(SoundTrack& track) { track.ops = nullptr; }

// The one no-op Level fills two consecutive slots of the table.
constexpr SoundDriverOps kFakeOps = {Ready, Lock, Submit, Level, Level, Pause, DeviceOn, Close};

bool Open(SoundTrack& track, uint32_t, uint32_t bits, uint32_t, uint32_t, const SoundMovieInfo&) {
  // The chunk size is read from the device when the track opens, so later changes do not reach
  // tracks that are already open.
  AttachDriver(track, &kFakeOps, nullptr, FakeSound().chunk_bytes, bits == 8);
  return true;
}

}  // namespace

FakeSoundDevice& FakeSound() {
  // A function-local static, so one device serves the whole test program and is created on first
  // use.
  static FakeSoundDevice device;
  return device;
}

SoundTrackOpener InstallFakeSound() { return Open; }

}  // namespace vx
