// Cost of the redirection, printed as figures (run under Wine or on Windows):
//  - a 16 MiB format-1 entry read in 64 KiB pieces through ReadFile on a served handle,
//    against the same reads from the library's entry stream;
//  - GetFileAttributesA and CreateFileA/CloseHandle on an ordinary path, before and
//    while the functions are patched.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/file_storage_handler_win.h"
#include "archive/file_stream.h"
#include "archive/memory_stream.h"
#include "archive/writer.h"

namespace {

constexpr size_t kEntrySize = 16u << 20;
constexpr DWORD kPiece = 64u << 10;
constexpr int kRounds = 5;
// The open/close measurement uses a tenth of this, 2000 calls, since each costs more.
constexpr int kPathCalls = 20000;
const char kEntryName[] = "data\\big.bin";

double Seconds() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Best of kRounds, in seconds.
double Best(const std::function<void()>& run) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const double start = Seconds();
    run();
    best = std::min(best, Seconds() - start);
  }
  return best;
}

// Compressible but not trivial: short runs of pseudo-random bytes.
std::vector<uint8_t> EntryBytes() {
  std::vector<uint8_t> bytes(kEntrySize);
  uint32_t state = 12345;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 5 == 0) state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<uint8_t>(state >> 26);
  }
  return bytes;
}

std::string WriteArchive() {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string path = std::string(folder) + "served_read_bench.bin";
  infs::TFileStream out(path, infs::TFileStream::Mode::kCreate);
  infs::TINFSWriter writer(out, {});
  const std::vector<uint8_t> bytes = EntryBytes();
  infs::TMemoryViewStream data(bytes);
  // Format 1, so the entry goes through the zlib compressor at the writer's level.
  writer.AddEntry(kEntryName, data, 1);
  writer.Finish();
  return path;
}

// Reads through the Win32 handle in kPiece chunks. The loop ends when ReadFile fails or reports
// zero bytes read, which means end of file.
size_t ReadServed(const std::string& path, std::vector<char>& buffer) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  size_t total = 0;
  DWORD read = 0;
  while (ReadFile(file, buffer.data(), kPiece, &read, nullptr) && read != 0) total += read;
  CloseHandle(file);
  return total;
}

// Uses the same piece size as ReadServed, so both paths make the same number of reads.
size_t ReadStream(infs::TFileStorageHandler& handler, std::vector<char>& buffer) {
  infs::StreamPtr stream = handler.OpenStream(kEntryName);
  size_t total = 0;
  size_t read;
  while ((read = stream->Read(buffer.data(), kPiece)) != 0) total += read;
  return total;
}

// Nanoseconds per call of GetFileAttributesA and of CreateFileA + CloseHandle on `path`.
std::pair<double, double> OrdinaryPathCosts(const std::string& path) {
  const double attributes = Best([&] {
    for (int i = 0; i < kPathCalls; ++i) GetFileAttributesA(path.c_str());
  });
  const double opens = Best([&] {
    for (int i = 0; i < kPathCalls / 10; ++i) {
      CloseHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    }
  });
  return {attributes * 1e9 / kPathCalls, opens * 1e9 / (kPathCalls / 10)};
}

}  // namespace

int main() {
  const std::string archive = WriteArchive();
  // This baseline is taken before the handler exists; the second measurement below runs inside the
  // handler's scope.
  const auto [attributes_before, opens_before] = OrdinaryPathCosts(archive);
  {
    infs::TFileStorageHandler handler(archive, 0);
    std::vector<char> buffer(kPiece);
    // The served path is the entry name appended to the handler's shadow directory.
    const std::string served_path = handler.ShadowDirectory() + kEntryName;
    // Both paths must return the full 16 MiB before anything is timed, so a read that stops early
    // cannot pass for a fast one.
    if (ReadServed(served_path, buffer) != kEntrySize ||
        ReadStream(handler, buffer) != kEntrySize) {
      std::printf("served_read_bench: the entry did not read back whole\n");
      return 1;
    }
    const double stream = Best([&] { ReadStream(handler, buffer); });
    const double served = Best([&] { ReadServed(served_path, buffer); });
    const double mib = kEntrySize / 1048576.0;
    std::printf("16 MiB format-1 entry, 64 KiB reads, best of %d:\n", kRounds);
    std::printf("  library stream      %8.1f ms  %7.1f MiB/s\n", stream * 1e3, mib / stream);
    std::printf("  ReadFile, served    %8.1f ms  %7.1f MiB/s  (%+.1f%%)\n", served * 1e3,
                mib / served, (served / stream - 1) * 100);

    // The archive file itself, not the served path, is the ordinary path measured here.
    const auto [attributes_after, opens_after] = OrdinaryPathCosts(archive);
    std::printf("ordinary path, per call, unpatched -> patched:\n");
    std::printf("  GetFileAttributesA        %8.0f ns -> %8.0f ns\n", attributes_before,
                attributes_after);
    std::printf("  CreateFileA + CloseHandle %8.0f ns -> %8.0f ns\n", opens_before, opens_after);
  }
  // The archive is deleted only after the handler's scope has ended.
  DeleteFileA(archive.c_str());
  return 0;
}
