// infs: lists, prints, extracts, verifies and packs INFS archives.
#include <iostream>

#include "tools/infs/binary_output.h"
#include "tools/infs/commands.h"

int main(int argc, char** argv) {
  infs::tool::UseBinaryStandardOutput();
  return infs::tool::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
