// flarebox: makes screensaver projects and builds screensavers from them.
#include <iostream>

#include "tools/flarebox/commands.h"
#include "tools/flarebox/program_folder.h"

int main(int argc, char** argv) {
  const std::string program_folder = flarebox::ProgramFolder(argc > 0 ? argv[0] : "");
  return flarebox::Run(std::vector<std::string>(argv + 1, argv + argc), program_folder, std::cout,
                       std::cerr);
}
