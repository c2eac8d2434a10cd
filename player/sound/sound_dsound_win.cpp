// DirectSound driver: one looping 600 ms secondary buffer per track, fed 50 ms chunks
// behind the play cursor. The cursors are polled at most every 12 ms; between polls
// the writable space is the last poll's less what was written since. Every wait on
// the device is bounded, so a lost buffer or a device that will not stop can never
// hold the sound lock for long.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "Common/com_ptr_win.h"
#include "player/runtime/playback_clock.h"
#include "player/sound/sound_levels.h"
#include "player/runtime/system_library_win.h"
#include "player/sound/sound_track.h"
#include "player/sound/sound_win.h"
#include "player/runtime/time_source.h"

namespace vx {
namespace {

using CreateFunction = HRESULT(WINAPI*)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);

constexpr uint32_t kDefaultRate = 44100;
constexpr uint32_t kBufferMs = 600;
constexpr uint32_t kChunkMs = 50;
constexpr uint32_t kPollMs = 12;
// When more than this has passed between two polls, the buffer may have wrapped unseen, so the
// poll is treated as a dry spell.
constexpr uint32_t kRepollMs = 540;
// The margin kept between the write position and the play cursor, and the tolerance within which
// two cursor readings count as agreeing.
constexpr uint32_t kCursorSlack = 1024;
constexpr uint32_t kRetryMs = 10;
// The upper bound of every retry loop: about 101 tries, 10 ms apart.
constexpr uint32_t kWaitLimitMs = 1000;
constexpr DWORD kSecondaryFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                                  DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;  // 0x180E0

using common::ComPtr;

// The process's DirectSound object, shared by the tracks. Never destroyed: the last track
// to close gives the object back, the end of the process does not.
struct SharedDevice {
  std::mutex mutex;
  // Looked up once by InstallDirectSound and kept for the rest of the process.
  CreateFunction create = nullptr;
  ComPtr<IDirectSound> sound;
  ComPtr<IDirectSoundBuffer> primary;
  bool emulated = false;
  // The number of tracks holding the object: the first creates it and the last releases it, both
  // under the mutex.
  int users = 0;
};
SharedDevice& shared = *new SharedDevice;

// Per-track state hung on track.driver. write_position is the offset of the next write in the
// looping buffer. While priming, chunks are written without playing until primed reaches
// priming_amount, and then playback starts.
struct DirectSoundTrack {
  ComPtr<IDirectSoundBuffer> buffer;
  uint32_t size = 0;
  uint32_t chunk = 0;
  uint32_t priming_amount = 0;
  uint32_t primed = 0;
  bool priming = true;
  bool paused = false;
  uint8_t silence = 0;
  uint32_t write_position = 0;
  // Compared with the millisecond limits above; with written_since_poll it lets Ready estimate the
  // space without reading the cursors each time.
  uint64_t last_poll = 0;
  bool polled = false;
  uint32_t polled_writable = 0;
  uint32_t written_since_poll = 0;
  void* locked = nullptr;
  uint32_t level = 0x10000;
};

// track.driver must hold the DirectSoundTrack set by OpenTrack.
DirectSoundTrack& Device(SoundTrack& track) { return *static_cast<DirectSoundTrack*>(track.driver); }

void Pause10ms() { CurrentTimeSource().Sleep(kRetryMs); }

struct WindowSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindTopLevelWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Windows of other processes and child windows are skipped; returning FALSE stops the
  // enumeration at the first match.
  if (process != search->process || (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) return TRUE;
  search->found = window;
  return FALSE;
}

// The player's main window: the first top-level window of this process, else the
// active window (a console tool has neither: the desktop stands in).
HWND PlayerWindow() {
  WindowSearch search{GetCurrentProcessId(), nullptr};
  EnumWindows(FindTopLevelWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found) return search.found;
  if (HWND active = GetActiveWindow()) return active;
  return GetDesktopWindow();
}

// The first user creates the object, sets the priority level and plays the primary
// buffer in the first track's format.
bool AcquireShared(const WAVEFORMATEX& format) {
  std::lock_guard<std::mutex> guard(shared.mutex);
  // Later users only count. If creation fails, the count is undone so that the next track tries
  // again.
  if (shared.users++ > 0) return true;
  if (FAILED(shared.create(nullptr, shared.sound.Put(), nullptr))) {
    --shared.users;
    return false;
  }
  // The priority level is what lets the primary buffer's format be set. A primary buffer that
  // cannot be created is skipped, and the object is still reported usable.
  shared.sound->SetCooperativeLevel(PlayerWindow(), DSSCL_PRIORITY);
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (SUCCEEDED(shared.sound->CreateSoundBuffer(&description, shared.primary.Put(), nullptr))) {
    shared.primary->SetFormat(&format);
    shared.primary->Play(0, 0, DSBPLAY_LOOPING);
  }
  DSCAPS caps{};
  caps.dwSize = sizeof caps;
  shared.emulated = SUCCEEDED(shared.sound->GetCaps(&caps)) && (caps.dwFlags & DSCAPS_EMULDRIVER);
  return true;
}

void ReleaseShared() {
  std::lock_guard<std::mutex> guard(shared.mutex);
  // Only the last user drops the primary buffer and then the object it was made from.
  if (--shared.users > 0) return;
  shared.primary.Reset();
  shared.sound.Reset();
}

// Locks `bytes` at `offset`, restoring a lost buffer (for about a second at most).
bool LockBuffer(DirectSoundTrack& device, uint32_t offset, uint32_t bytes, void** data, DWORD* length) {
  void* second = nullptr;
  DWORD second_length = 0;
  // Only a lost buffer is restored and retried, every 10 ms; any other error fails at once.
  for (uint32_t waited = 0; waited <= kWaitLimitMs; waited += kRetryMs) {
    // Only the first region is returned: callers never ask past the buffer's end, so no wrapped
    // second region is needed.
    const HRESULT result =
        device.buffer->Lock(offset, bytes, data, length, &second, &second_length, 0);
    if (SUCCEEDED(result)) return true;
    if (result != DSERR_BUFFERLOST) return false;
    device.buffer->Restore();
    Pause10ms();
  }
  return false;
}

void PlayLooping(DirectSoundTrack& device) {
  for (uint32_t waited = 0; waited <= kWaitLimitMs; waited += kRetryMs) {
    const HRESULT result = device.buffer->Play(0, 0, DSBPLAY_LOOPING);
    // Success or any error other than a lost buffer ends the loop.
    if (result != DSERR_BUFFERLOST) return;
    device.buffer->Restore();
    Pause10ms();
  }
}

// Play and write cursors, read until two readings agree within 1023 bytes.
bool ReadCursors(DirectSoundTrack& device, DWORD* play, DWORD* write) {
  DWORD last_play = 0, last_write = 0;
  if (FAILED(device.buffer->GetCurrentPosition(&last_play, &last_write))) return false;
  for (int attempt = 0; attempt < 16; ++attempt) {
    if (FAILED(device.buffer->GetCurrentPosition(play, write))) return false;
    // How far the play cursor moved since the last reading, modulo the buffer. E.g. size 106496,
    // last 106000, now 500 gives 996, which is under 1024, so the reading is accepted.
    const DWORD moved = (*play + device.size - last_play) % device.size;
    if (moved < kCursorSlack) return true;
    last_play = *play;
    last_write = *write;
  }
  // After 16 readings that disagree, the last one is used anyway.
  return true;
}

void FillSilence(DirectSoundTrack& device, uint32_t offset, uint32_t bytes) {
  for (uint32_t done = 0; done < bytes;) {
    const uint32_t at = (offset + done) % device.size;
    // Pieces stop at the buffer's end, and the rest continues from offset 0.
    const uint32_t piece = std::min(bytes - done, device.size - at);
    void* data = nullptr;
    DWORD length = 0;
    if (!LockBuffer(device, at, piece, &data, &length)) return;
    std::memset(data, device.silence, length);
    device.buffer->Unlock(data, length, nullptr, 0);
    done += piece;
  }
}

void StartPlaying(DirectSoundTrack& device) {
  DWORD start = 0, write = 0;
  // The position before Play lets the loop below see when the cursor starts to move.
  device.buffer->GetCurrentPosition(&start, &write);
  PlayLooping(device);
  DWORD play = start;
  for (uint32_t waited = 0; waited <= kWaitLimitMs && play == start; waited += kRetryMs) {
    Pause10ms();
    device.buffer->GetCurrentPosition(&play, &write);
    // waited takes the values 0, 10, 20 and so on; 40, 90, 140 and the like come every 50 ms, and
    // at those points Play is issued again.
    if (play == start && waited % 50 == 40) PlayLooping(device);  // not moving after 50 ms
  }
  // Priming ends even if the cursor never moved, so Ready goes on to polling.
  device.priming = false;
  device.polled = false;  // the next Ready polls; the wait above was no dry spell
}

// Polls the cursors: false when the poll must be discarded.
bool Poll(SoundTrack& track, DirectSoundTrack& device, uint64_t now) {
  DWORD play = 0, write = 0;
  if (!ReadCursors(device, &play, &write)) return false;
  // A poll counts as late only when an earlier poll exists to measure from.
  const bool late = device.polled && now - device.last_poll > kRepollMs;
  device.last_poll = now;
  device.polled = true;
  device.written_since_poll = 0;
  // A write cursor more than half the buffer ahead of play is taken as a bad reading. The poll is
  // still recorded, but Ready reports that the device is not ready.
  if ((write + device.size - play) % device.size > device.size / 2) return false;
  const uint32_t distance = (play + device.size - device.write_position) % device.size;
  // Space runs from our write position up to the play cursor, less the slack, rounded down to 4
  // bytes. E.g. play 20000 and write_position 10000 give 10000 - 1024 = 8976.
  device.polled_writable = distance < kCursorSlack ? 0 : (distance - kCursorSlack) & ~3u;
  // Nine tenths or more writable means play has caught up with our writes. The track is flagged as
  // dry, two chunks of silence go in at the play cursor, and writing resumes after them.
  if (device.polled_writable >= device.size / 10 * 9 || late) {
    track.ran_dry.store(true);
    FillSilence(device, play, 2 * device.chunk);
    device.write_position = (play + 2 * device.chunk) % device.size;
    device.polled_writable = 0;
  }
  return true;
}

bool Ready(SoundTrack& track) {
  DirectSoundTrack& device = Device(track);
  if (device.paused || !device.buffer) return false;
  // While priming, the track is ready until the priming amount is written; the cursors are not
  // read.
  if (device.priming) return device.primed < device.priming_amount;
  const uint64_t now = ClockNow();
  // The cursors are read at most every 12 ms; between reads, the poll's estimate is used.
  if (!device.polled || now - device.last_poll >= kPollMs) {
    if (!Poll(track, device, now)) return false;
  }
  // The space left since the poll, clamped at zero; e.g. 30000 polled and 17664 written leave
  // 12336.
  const uint32_t writable = device.polled_writable - std::min(device.polled_writable, device.written_since_poll);
  return writable >= device.chunk;
}

uint8_t* Lock(SoundTrack& track, uint32_t* bytes) {
  DirectSoundTrack& device = Device(track);
  // While priming, the last chunk is cut to the amount still missing, so priming stops exactly at
  // priming_amount.
  uint32_t wanted = device.priming ? std::min(device.chunk, device.priming_amount - device.primed)
                                   : device.chunk;
  // The lock never runs past the buffer's end; the next chunk then starts at offset 0.
  wanted = std::min(wanted, device.size - device.write_position);
  DWORD length = 0;
  if (!LockBuffer(device, device.write_position, wanted, &device.locked, &length)) {
    device.locked = nullptr;
    *bytes = 0;
    return nullptr;
  }
  *bytes = length;
  return static_cast<uint8_t*>(device.locked);
}

bool Submit(SoundTrack& track, uint32_t bytes) {
  DirectSoundTrack& device = Device(track);
  if (!device.locked) return false;
  // Only `bytes` counts as written, even when more was locked.
  device.buffer->Unlock(device.locked, bytes, nullptr, 0);
  device.locked = nullptr;
  device.write_position = (device.write_position + bytes) % device.size;
  device.written_since_poll += bytes;
  if (device.priming) {
    device.primed += bytes;
    // In the tail, the ring may run out before the priming amount is reached; once it is empty,
    // playback starts with what was written.
    const bool tail_drained = track.in_tail && track.Used() == 0;
    // No playback starts while the track is paused.
    if ((device.primed >= device.priming_amount || tail_drained) && !device.paused) StartPlaying(device);
  }
  return true;
}

void SetVolume(SoundTrack& track, uint32_t level) {
  Device(track).level = level;
  Device(track).buffer->SetVolume(DirectSoundVolume(level));
}

void SetPan(SoundTrack& track, uint32_t pan) { Device(track).buffer->SetPan(DirectSoundPan(pan)); }

bool Pause(SoundTrack& track, bool pause) {
  DirectSoundTrack& device = Device(track);
  device.paused = pause;
  if (pause) {
    // Stop keeps the cursor position, so unpausing continues from it.
    device.buffer->Stop();
  } else if (!device.priming) {
    PlayLooping(device);
    device.polled = false;  // a pause is not a dry spell
  }
  return pause;
}

// Off stops the buffer (waiting a bounded time), rewinds and silences it; on primes again.
bool DeviceOn(SoundTrack& track, bool on) {
  DirectSoundTrack& device = Device(track);
  if (!on) {
    device.buffer->Stop();
    DWORD status = DSBSTATUS_PLAYING;
    // Stop may take effect late, so the status is polled for about a second at most.
    for (uint32_t waited = 0; waited <= kWaitLimitMs; waited += kRetryMs) {
      if (FAILED(device.buffer->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) break;
      Pause10ms();
    }
    // Rewound and silenced so that when the device is turned back on it starts from offset 0 with
    // no stale sound.
    device.buffer->SetCurrentPosition(0);
    FillSilence(device, 0, device.size);
    return false;
  }
  // Turning on matches the rewound buffer: writing starts at 0, and playback waits for priming
  // again.
  device.write_position = 0;
  device.primed = 0;
  device.priming = true;
  device.polled = false;
  return true;
}

void Close(SoundTrack& track) {
  DirectSoundTrack& device = Device(track);
  // Stopped before the state is freed; the buffer goes with the state's ComPtr, before the shared
  // object is given back.
  device.buffer->Stop();
  delete &device;
  track.driver = nullptr;
  track.ops = nullptr;
  ReleaseShared();
}

constexpr SoundDriverOps kDirectSoundOps = {Ready, Lock, Submit, SetVolume, SetPan, Pause, DeviceOn, Close};

bool OpenTrack(SoundTrack& track, uint32_t rate, uint32_t bits, uint32_t channels, uint32_t,
               const SoundMovieInfo& movie) {
  // A zero rate falls back to 44100 Hz.
  if (rate == 0) rate = kDefaultRate;
  const WAVEFORMATEX format = PcmFormat(rate, bits, channels);
  if (!AcquireShared(format)) return false;
  auto* device = new (std::nothrow) DirectSoundTrack;
  const uint32_t bytes_per_second = format.nAvgBytesPerSec;
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = kSecondaryFlags;
  // 600 ms rounded up to a multiple of 1024. E.g. 16-bit stereo at 44100 Hz is 176400 bytes/s,
  // which gives 105840 and rounds to 106496.
  description.dwBufferBytes = (uint32_t(uint64_t(bytes_per_second) * kBufferMs / 1000) + 1023) & ~1023u;
  description.lpwfxFormat = const_cast<WAVEFORMATEX*>(&format);
  // An allocation failure and a failed buffer creation both give back the shared reference taken
  // above.
  if (!device || FAILED(shared.sound->CreateSoundBuffer(&description, device->buffer.Put(), nullptr))) {
    delete device;
    ReleaseShared();
    return false;
  }
  device->size = description.dwBufferBytes;
  // 50 ms rounded up to 256 bytes: at 176400 bytes/s, 8820 becomes 8960.
  device->chunk = (bytes_per_second * kChunkMs / 1000 + 255) & ~255u;
  const uint64_t whole = WholeMovieAudioBytes(movie, bytes_per_second);
  // Priming fills the whole buffer unless the movie's audio is shorter; a result of 0 leaves the
  // whole buffer.
  device->priming_amount = whole ? uint32_t(std::min<uint64_t>(device->size, whole)) : device->size;
  // 8-bit PCM is unsigned, so its silence is 128; 16-bit is signed, so its silence is 0.
  device->silence = bits == 8 ? 128 : 0;
  device->buffer->SetFrequency(rate);
  FillSilence(*device, 0, device->size);
  AttachDriver(track, &kDirectSoundOps, device, device->chunk, bits == 8);
  return true;
}

}  // namespace

SoundTrackOpener InstallDirectSound() {
  std::lock_guard<std::mutex> guard(shared.mutex);
  // The library and its entry point are looked up once and kept.
  if (!shared.create) {
    HMODULE module = LoadSystemLibrary("DSOUND.DLL");
    if (!module) return nullptr;
    shared.create = reinterpret_cast<CreateFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, "DirectSoundCreate")));
    if (!shared.create) return nullptr;
  }
  // With no track open, a throwaway object checks that a device can be created now; it is released
  // when probe goes out of scope.
  if (shared.users == 0) {
    ComPtr<IDirectSound> probe;
    if (FAILED(shared.create(nullptr, probe.Put(), nullptr))) return nullptr;
  }
  return OpenTrack;
}

}  // namespace vx
