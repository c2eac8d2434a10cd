/*
 * Asks the C runtime's _isatty about stderr's file number.
 */
#include <io.h>

#include <cstdio>

#include "tools/vxa/terminal.h"

namespace vx {

bool StderrIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

}  // namespace vx
