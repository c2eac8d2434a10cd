// Whether standard error is a terminal (progress is shown only then).
#pragma once

namespace vx {

bool StderrIsTerminal();

}  // namespace vx
