// Format 10 is registered only once the project is known; an archive that needs it before then
// must fail with the id in the message. This program never registers it.
#include <gtest/gtest.h>

#include "archive/errors.h"
#include "archive/reader.h"
#include "tests/archive/fixtures.h"

namespace infs {
namespace {

TEST(UnregisteredFormat, DirectoryInFormat10FailsBeforeTheProjectIsKnown) {
  testing::RawArchive archive;
  archive.entries = {testing::StoredEntry("a", "alpha")};
  archive.dir_compression = 1;
  std::vector<uint8_t> bytes = archive.Build();
  bytes[50] = 10;  // DirCompression
  try {
    TINFSMemoryReader reader(bytes);
    FAIL();
  } catch (const EINFSDecompressionError& error) {
    EXPECT_STREQ(error.what(), "Read error: Unknown compression format (ID : 00A)");
  }
}

}  // namespace
}  // namespace infs
