// Builds a screensaver for the Windows tests in one step: a project folder with the given
// settings, a test movie (and optionally a settings movie and an installer), packed behind the
// stub by the builder.
//   saver_fixture OUT.scr --stub PATH [--dat] [--set Section-Key=Value]... [--rect X0,X1,Y0,Y1]
//                 [--background RRGGBB] [--compressed] [--fscommand COMMAND=ARGS]...
//                 [--settings-movie] [--installer PATH] [--padding BYTES] [--no-settings]
//   saver_fixture OUT.swf --movie-only [--rect ...] [--background ...] [--compressed] ...
// --movie-only writes just the test movie, for a project made with the builder's own "new".
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/archive/fixtures.h"
#include "tests/stub/test_movie.h"
#include "tools/flarebox/build_command.h"
#include "tools/infs/pack.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: saver_fixture OUT.scr --stub PATH [options]\n";
    return 2;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  flarebox::ScreensaverLayout layout;
  layout.scr_path = args[0];
  std::string settings = std::string("Common-ProjID=") + infs::testing::kTestProjectId +
                         "\r\nCommon-ProjName=Test Saver\r\nFlash-StartFile=intro.swf\r\n";
  stub::testing::TestMovie movie;
  bool settings_movie = false;
  bool no_settings = false;
  bool movie_only = false;
  std::string installer;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& { return args.at(++i); };
    if (arg == "--stub") {
      layout.stub_path = value();
    } else if (arg == "--dat") {
      layout.beside_in_dat = true;
    } else if (arg == "--set") {
      settings += value() + "\r\n";
    } else if (arg == "--rect") {
      std::sscanf(value().c_str(), "%d,%d,%d,%d", &movie.xmin, &movie.xmax, &movie.ymin,
                  &movie.ymax);
    } else if (arg == "--background") {
      movie.background = static_cast<uint32_t>(std::stoul(value(), nullptr, 16));
    } else if (arg == "--compressed") {
      movie.compressed = true;
    } else if (arg == "--fscommand") {
      const std::string& text = value();
      const std::size_t equals = text.find('=');
      movie.fscommands.emplace_back(text.substr(0, equals),
                                    equals == std::string::npos ? "" : text.substr(equals + 1));
    } else if (arg == "--settings-movie") {
      settings_movie = true;
    } else if (arg == "--installer") {
      installer = value();
    } else if (arg == "--padding") {
      movie.padding = std::stoul(value());
    } else if (arg == "--no-settings") {
      no_settings = true;
    } else if (arg == "--movie-only") {
      movie_only = true;
    } else {
      std::cerr << "saver_fixture: unknown option " << arg << "\n";
      return 2;
    }
  }
  const std::vector<uint8_t> bytes = stub::testing::WriteTestMovie(movie);
  if (movie_only) {
    WriteFile(fs::absolute(layout.scr_path), bytes);
    return 0;
  }
  const fs::path project = layout.scr_path + ".project";
  fs::remove_all(project);
  WriteFile(project / "data" / "intro.swf", bytes);
  if (settings_movie) WriteFile(project / "settings" / "setup.swf", bytes);
  if (!installer.empty()) {
    fs::create_directories(project / "player");
    fs::copy_file(installer, project / "player" / "distrib.exe");
  }
  WriteFile(project / "cfg" / "settings.cfg", Bytes(settings));
  try {
    flarebox::BuildScreensaver(project.string(), layout, std::cout);
    if (no_settings) {
      // A screensaver whose archive lacks its settings: rebuilt without the file, bypassing
      // the builder's checks by packing the archive directly.
      fs::remove(project / "cfg" / "settings.cfg");
      flarebox::WriteScreensaver(layout, [&](infs::TStream& out) {
        return infs::tool::WriteArchive(out, infs::tool::CollectInputs({project.string()}), {},
                                        [](const std::string&) { return uint8_t{1}; });
      });
    }
  } catch (const std::exception& error) {
    std::cerr << "saver_fixture: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
