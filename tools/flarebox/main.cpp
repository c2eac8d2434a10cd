// flarebox: makes screensaver projects and builds screensavers from them.
#include <filesystem>
#include <iostream>

#include "tools/flarebox/commands.h"

int main(int argc, char** argv) {
  const std::string program_folder =
      argc > 0 ? std::filesystem::path(argv[0]).parent_path().string() : std::string();
  return flarebox::Run(std::vector<std::string>(argv + 1, argv + argc), program_folder, std::cout,
                       std::cerr);
}
