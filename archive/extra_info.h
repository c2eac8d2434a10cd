// The archive's list of named extra-information values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "archive/stream.h"

namespace infs {

enum ExtraInfoKind : int64_t {
  kExtraText = 0,
  kExtraInteger = 1,
  kExtraFloat = 2,
  kExtraBoolean = 3,
};

struct TINFSFileExtraInfoField {
  std::string name;
  std::variant<std::string, int32_t, double, bool> value;
  int64_t kind;
};

class TINFSFileExtraInfoList {
 public:
  // A field whose name equals an earlier one (A-Z folded) replaces its value and kind in place.
  void Add(TINFSFileExtraInfoField field);
  const TINFSFileExtraInfoField* Find(std::string_view name) const;
  const std::vector<TINFSFileExtraInfoField>& fields() const { return fields_; }
  void Clear() { fields_.clear(); }

  // Reads a 64-bit count and that many (name, kind, value) items, replacing the list.
  void Load(TStream& stream);

 private:
  std::vector<TINFSFileExtraInfoField> fields_;
};

}  // namespace infs
