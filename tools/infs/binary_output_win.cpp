/*
 * Puts stdout into binary mode so entry bytes are written without CRLF translation.
 */
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tools/infs/binary_output.h"

namespace infs::tool {

void UseBinaryStandardOutput() {
  _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace infs::tool
