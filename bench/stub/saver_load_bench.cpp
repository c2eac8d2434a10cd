// Start-up of a 20 MiB screensaver up to the moment the movie can be handed to the control:
// locator search, integrity checksum, settings, key registration and the movie header, over a
// stub of 1 MiB followed by a 19 MiB movie stored with the project key (native, plain reader
// instead of the Windows storage handler). The counters give the bytes read by the process as
// multiples of the file's size: the locator search, checksum and settings together must stay
// within two passes (the checksum's one and at most one more).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "saver/project_loader.h"
#include "saver/stub_globals.h"
#include "archive/compression_formats.h"
#include "archive/file_stream.h"
#include "archive/memory_stream.h"
#include "archive/writer.h"
#include "tests/stub/test_movie.h"
#include "tools/flarebox/screensaver_image.h"

namespace stub {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProjectId = "{6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}";

// Bytes this process has read so far, by any file call (the kernel's own count).
int64_t BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string name;
  int64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return 0;
}

class SaverFile {
 public:
  SaverFile() {
    infs::RegisterProjectFormat(kProjectId);
    folder_ = fs::temp_directory_path() / "saver_load_bench";
    fs::create_directories(folder_);
    const std::string stub = (folder_ / "stub.exe").string();
    {
      std::vector<uint8_t> filler(1 << 20, 'M');
      infs::TFileStream out(stub, infs::TFileStream::Mode::kCreate);
      out.WriteBuffer(filler.data(), filler.size());
    }
    testing::TestMovie movie;
    movie.compressed = true;
    movie.padding = 19 << 20;
    const std::vector<uint8_t> movie_bytes = testing::WriteTestMovie(movie);
    const std::string settings = std::string("Common-ProjID=") + kProjectId +
                                 "\r\nCommon-ProjName=Bench\r\nFlash-StartFile=intro.swf\r\n";
    path_ = (folder_ / "bench.scr").string();
    flarebox::WriteScreensaver({stub, path_, false}, [&](infs::TStream& out) {
      infs::TINFSWriter writer(out, {});
      infs::TMemoryViewStream settings_data(
          std::span(reinterpret_cast<const uint8_t*>(settings.data()), settings.size()));
      writer.AddEntry("cfg\\settings.cfg", settings_data, infs::kZLibFormat);
      infs::TMemoryViewStream movie_data(movie_bytes);
      writer.AddEntry("data\\intro.swf", movie_data, infs::kProjectFormat);
      return writer.Finish();
    });
  }
  ~SaverFile() { fs::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  fs::path folder_;
  std::string path_;
};

void BM_LoadTwentyMiBScreensaver(benchmark::State& state) {
  static SaverFile file;
  const auto size = static_cast<int64_t>(fs::file_size(file.path()));
  int64_t load_bytes = 0;
  int64_t header_bytes = 0;
  for (auto _ : state) {
    const int64_t start = BytesReadByProcess();
    TProjectSettings settings;
    StoragePtr storage = LoadProject(file.path(), settings, MakeReaderStorage, [](auto&) {});
    const int64_t loaded = BytesReadByProcess();
    TStubGlobals globals;
    globals.Mode = smRun;
    ApplyProjectSettings(
        settings, [&](const std::string& name) { return storage->OpenIfPresent(name); }, globals);
    benchmark::DoNotOptimize(globals.FlashHeader.Xmax);
    load_bytes += loaded - start;
    header_bytes += BytesReadByProcess() - loaded;
  }
  const double files_read = static_cast<double>(size) * static_cast<double>(state.iterations());
  state.counters["load_passes"] = static_cast<double>(load_bytes) / files_read;
  state.counters["header_passes"] = static_cast<double>(header_bytes) / files_read;
  state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_LoadTwentyMiBScreensaver)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace stub
