/*
 * Keeps the archive's named extra-information values in a list whose names are matched by
 * SameArchiveName rather than exact equality. Load fills the list from a stream by passing each
 * read field through Add, so a name repeated later in the stream overwrites the earlier field's
 * value and kind while the earlier spelling and position stay.
 */
#include "archive/extra_info.h"

#include "archive/archive_names.h"
#include "archive/typed_value.h"

namespace infs {

void TINFSFileExtraInfoList::Add(TINFSFileExtraInfoField field) {
  for (auto& existing : fields_) {
    if (SameArchiveName(existing.name, field.name)) {
      existing.value = std::move(field.value);
      existing.kind = field.kind;
      return;
    }
  }
  fields_.push_back(std::move(field));
}

const TINFSFileExtraInfoField* TINFSFileExtraInfoList::Find(std::string_view name) const {
  for (const auto& field : fields_) {
    if (SameArchiveName(field.name, name)) return &field;
  }
  return nullptr;
}

void TINFSFileExtraInfoList::Load(TStream& stream) {
  Clear();
  const int64_t count = ReadInt64Value(stream);
  for (int64_t i = 0; i < count; ++i) {
    TINFSFileExtraInfoField field;
    field.name = ReadTextValue(stream);
    field.kind = ReadInt64Value(stream);
    // The stored kind picks how the value is read; kExtraText and any unknown kind read text, so
    // an unknown kind keeps its number but holds a string.
    switch (field.kind) {
      case kExtraInteger:
        field.value = ReadIntegerValue(stream);
        break;
      case kExtraFloat:
        field.value = ReadDoubleValue(stream);
        break;
      case kExtraBoolean:
        // A boolean is stored as an integer: any nonzero value reads as true.
        field.value = ReadIntegerValue(stream) != 0;
        break;
      default:
        field.value = ReadTextValue(stream);
        break;
    }
    Add(std::move(field));
  }
}

}  // namespace infs
