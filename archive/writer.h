// Writes an INFS archive: fixed header, information block, the entries back to back, and the
// directory last. Offsets are relative to where the output stood when the writer was made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/md5.h"
#include "archive/reader.h"
#include "archive/stream.h"

namespace infs {

struct WriterOptions {
  std::string project_title;
  std::string archive_type = "Flarebox SCR";
  double created_at = 0;  // days since 30 December 1899
  uint8_t dir_compression = 1;
};

class TINFSWriter {
 public:
  // `output` must be seekable (the header is completed at the end); it is borrowed.
  TINFSWriter(TStream& output, WriterOptions options);

  // Streams `data` to its end into the archive as entry `name`, in format `compression`
  // (which must be registered, or 0 for stored bytes). Returns the record written.
  const INFS_FileEntryRecord& AddEntry(const std::string& name, TStream& data, uint8_t compression);
  // Writes the directory and completes the header. Returns the archive's size.
  int64_t Finish();

 private:
  void WriteHeader(int64_t dir_start, int64_t dir_end, const Md5Digest& dir_digest);
  std::vector<uint8_t> EncodeDirectory() const;
  int64_t Offset();

  TStream& output_;
  WriterOptions options_;
  int64_t base_;
  std::vector<INFS_FileEntryRecord> entries_;
};

// The creation time the writer stores for "now".
double CurrentArchiveTime();

}  // namespace infs
