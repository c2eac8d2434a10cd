// Entry bytes go to standard output unchanged (no line-end translation).
#pragma once

namespace infs::tool {

void UseBinaryStandardOutput();

}  // namespace infs::tool
