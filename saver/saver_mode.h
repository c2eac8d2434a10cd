// The screensaver mode asked for on the command line, and the preview parent handle.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace stub {

enum TSaverMode : uint8_t {
  smPassword = 0,   // switch A: password change; nothing of the saver starts
  smPreview = 1,    // switch P: the start movie inside the given parent window
  smConfigure = 2,  // switch C, and anything unrecognised or missing
  smRun = 3,        // switch S: full screen until the mouse moves or a key is pressed
};

// `args` are the command-line arguments without the program name. Only a first argument of
// exactly two characters is examined, and only its second character, so /s, -S and xs all
// select smRun while /c:1234 or /s1 select smConfigure.
TSaverMode ParseSaverMode(const std::vector<std::string>& args);

// A text that is not a decimal integer; the message is the one users see.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The preview parent handle of argument 2, read as a signed decimal 32-bit integer (blanks
// around it allowed). Raises EConvertError "'TEXT' is not a valid integer value".
int32_t ParsePreviewHandle(std::string_view text);

}  // namespace stub
