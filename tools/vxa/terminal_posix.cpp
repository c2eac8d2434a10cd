/*
 * Asks isatty about the standard error descriptor.
 */
#include <unistd.h>

#include "tools/vxa/terminal.h"

namespace vx {

bool StderrIsTerminal() {
  return isatty(STDERR_FILENO) != 0;
}

}  // namespace vx
