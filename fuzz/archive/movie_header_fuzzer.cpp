// Any bytes as a Flash movie head and as a settings file.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "saver/app_settings.h"
#include "saver/flash_header.h"
#include "archive/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  infs::TMemoryViewStream stream(bytes);
  stub::FlashMovieHeader header;
  try {
    // A malformed head throws; the catch lets the bit reader and settings parser below still run
    // on the same bytes.
    stub::ReadMovieHeader(stream, header);
  } catch (const std::exception&) {
  }
  // The second byte modulo 33 keeps the last argument within 0 to 32; inputs shorter than two
  // bytes pass zeros.
  stub::ReadBits(bytes, size > 0 ? data[0] : 0, size > 1 ? data[1] % 33 : 0);
  stub::TProjectSettings settings;
  settings.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
  settings.Get("Common", "ProjID");
  return 0;
}
