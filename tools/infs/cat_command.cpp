/*
 * Writes one archive entry's bytes to the output stream in 64 KiB chunks.
 */
#include <vector>

#include "Common/code_page.h"
#include "tools/infs/command_list.h"
#include "tools/infs/open_archive.h"

namespace infs::tool {

int CatCommand(const Arguments& arguments, std::ostream& out) {
  if (arguments.positional.size() != 2) throw UsageError("cat needs FILE and NAME");
  const OpenedArchive archive = OpenArchive(arguments.positional[0], arguments);
  // The name is converted from the native encoding to the archive's 8-bit names before the lookup.
  StreamPtr entry = archive.reader->OpenStream(common::NativeToAnsi(arguments.positional[1]));
  std::vector<char> chunk(65536);
  std::size_t n;
  while ((n = entry->Read(chunk.data(), chunk.size())) != 0) {
    out.write(chunk.data(), static_cast<std::streamsize>(n));
  }
  // A failed write leaves the stream in a failed state, which gives exit code 1.
  return out ? 0 : 1;
}

}  // namespace infs::tool
