#include "tools/infs/binary_output.h"

namespace infs::tool {

void UseBinaryStandardOutput() {}  // POSIX streams never translate line ends

}  // namespace infs::tool
