/*
 * Implements `infs verify`. A "bad" integrity result counts as a failure, then every entry is
 * extracted in verify-only mode with one ok or FAILED line each. It returns 1 if anything failed,
 * else 0.
 */
#include "Common/code_page.h"
#include "tools/infs/command_list.h"
#include "tools/infs/open_archive.h"

namespace infs::tool {

int VerifyCommand(const Arguments& arguments, std::ostream& out) {
  if (arguments.positional.size() != 1) throw UsageError("verify needs one FILE");
  const OpenedArchive archive = OpenArchive(arguments.positional[0], arguments);
  // An archive with no integrity result (not a screensaver or .dat) counts as good.
  bool all_good = archive.integrity.value_or("good") != "bad";
  if (archive.integrity) out << "integrity: " << *archive.integrity << '\n';
  TINFSCustomReader& reader = *archive.reader;
  ExtractOptions verify;
  verify.verify_only = true;
  // A bad entry then throws, so the catch below reports it and the loop goes on to the next entry.
  verify.raise_on_error = true;
  for (int i = 0; i < static_cast<int>(reader.entries().size()); ++i) {
    const std::string name = common::AnsiToNative(reader.Entry(i).name);
    try {
      reader.ExtractEntry(i, verify);
      out << "ok      " << name << '\n';
    } catch (const std::exception& error) {
      all_good = false;
      out << "FAILED  " << name << ": " << common::AnsiToNative(error.what()) << '\n';
    }
  }
  return all_good ? 0 : 1;
}

}  // namespace infs::tool
