// Harness probe: plays half a second of a 1 kHz sine through waveOut or through
// DirectSound, as the argument says. Exit code 0 when the device accepted and
// finished the sound.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Half a second at 44100 samples per second is 22050 samples, which is 44100 bytes of 16-bit mono.
constexpr int kRate = 44100;
constexpr int kToneHz = 1000;
constexpr int kSamples = kRate / 2;

// Sample i is 12000 · sin(2π · 1000 · i / 44100), about 44.1 samples per period. An amplitude of
// 12000 stays well inside the short range of ±32767. The product becomes double at 2 * 3.14159...,
// so multiplying by i cannot overflow int.
std::vector<short> MakeTone() {
  std::vector<short> samples(kSamples);
  for (int i = 0; i < kSamples; ++i)
    samples[i] = short(12000 * std::sin(2 * 3.14159265358979 * kToneHz * i / kRate));
  return samples;
}

// One channel of two-byte samples gives a block of 2 bytes, so nAvgBytesPerSec is 44100 × 2 =
// 88200.
WAVEFORMATEX MonoFormat() {
  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kRate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kRate * 2;
  return format;
}

// Takes the samples by non-const reference because WAVEHDR's lpData is a non-const pointer. The
// buffer must outlive the unprepare call.
int PlayWaveOut(std::vector<short>& samples) {
  WAVEFORMATEX format = MonoFormat();
  HWAVEOUT device;
  if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
    std::fprintf(stderr, "waveOutOpen failed\n");
    return 1;
  }
  WAVEHDR header = {};
  header.lpData = reinterpret_cast<LPSTR>(samples.data());
  header.dwBufferLength = DWORD(samples.size() * sizeof(short));
  waveOutPrepareHeader(device, &header, sizeof header);
  waveOutWrite(device, &header, sizeof header);
  // Polls the done flag every 10 ms for at most 5000 ms, ten times the tone's length. A device
  // that never finishes gives exit code 1.
  for (int waited = 0; !(header.dwFlags & WHDR_DONE) && waited < 5000; waited += 10) Sleep(10);
  const bool done = header.dwFlags & WHDR_DONE;
  waveOutUnprepareHeader(device, &header, sizeof header);
  waveOutClose(device);
  return done ? 0 : 1;
}

int PlayDirectSound(const std::vector<short>& samples) {
  IDirectSound* sound = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &sound, nullptr))) {
    std::fprintf(stderr, "DirectSoundCreate failed\n");
    return 1;
  }
  // The probe owns no window, so the cooperative level is set against the desktop window.
  // DSBCAPS_GLOBALFOCUS keeps the buffer audible without focus.
  sound->SetCooperativeLevel(GetDesktopWindow(), DSSCL_NORMAL);
  WAVEFORMATEX format = MonoFormat();
  DSBUFFERDESC description = {};
  description.dwSize = sizeof description;
  description.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  description.dwBufferBytes = DWORD(samples.size() * sizeof(short));
  description.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  int result = 1;
  if (SUCCEEDED(sound->CreateSoundBuffer(&description, &buffer, nullptr))) {
    void* part1;
    void* part2;
    DWORD size1, size2;
    // The lock covers the whole buffer from offset 0, so it all comes back in part1 and only size1
    // bytes are copied.
    if (SUCCEEDED(buffer->Lock(0, description.dwBufferBytes, &part1, &size1, &part2, &size2, 0))) {
      std::memcpy(part1, samples.data(), size1);
      buffer->Unlock(part1, size1, part2, size2);
      buffer->Play(0, 0, 0);
      // status starts as playing so the loop is entered. Play without DSBPLAY_LOOPING stops at the
      // buffer's end, and a buffer still playing after 5 s gives 1.
      DWORD status = DSBSTATUS_PLAYING;
      for (int waited = 0; (status & DSBSTATUS_PLAYING) && waited < 5000; waited += 10) {
        Sleep(10);
        buffer->GetStatus(&status);
      }
      result = (status & DSBSTATUS_PLAYING) ? 1 : 0;
    }
    buffer->Release();
  }
  sound->Release();
  return result;
}

}  // namespace

// Exit code 2 marks a bad argument, which keeps it apart from 1, a device failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: play_tone waveout|dsound\n");
    return 2;
  }
  std::vector<short> samples = MakeTone();
  if (std::strcmp(argv[1], "waveout") == 0) return PlayWaveOut(samples);
  if (std::strcmp(argv[1], "dsound") == 0) return PlayDirectSound(samples);
  std::fprintf(stderr, "unknown device %s\n", argv[1]);
  return 2;
}
