/*
 * Finds one string of a PE file's string table by walking the file's headers directly. ReadLayout
 * checks the DOS and PE signatures, locates the data directories by the PE32 or PE32+ magic, and
 * collects the section table. FileOffset maps RVAs to file offsets through those sections, and
 * Entry searches one resource directory. FindStringResource walks the type, block and language
 * directories, then steps through the block's length-prefixed strings to the wanted one, with
 * every read going through Bytes.
 */
#include "tools/vxa/pe_string_resource.h"

#include <optional>

namespace vx {
namespace {

constexpr uint32_t kStringTableType = 6;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kResourceDirectory = 2;

// Bounds-checked little-endian reads over the file.
class Bytes {
 public:
  explicit Bytes(const std::vector<uint8_t>& image) : image_(image) {}
  // Checks the offset first and subtracts after, so offset + count is never formed and cannot
  // wrap.
  bool Has(size_t offset, size_t count) const {
    return offset <= image_.size() && count <= image_.size() - offset;
  }
  std::optional<uint32_t> Word(size_t offset, size_t width) const {
    if (!Has(offset, width)) return std::nullopt;
    uint32_t value = 0;
    // Little-endian: bytes 4D 5A give 0x5A4D.
    for (size_t i = width; i-- > 0;) value = value << 8 | image_[offset + i];
    return value;
  }

 private:
  const std::vector<uint8_t>& image_;
};

struct Section {
  uint32_t virtual_address, virtual_size, raw_offset, raw_size;
};

struct Layout {
  std::vector<Section> sections;
  uint32_t resource_rva = 0;
};

bool ReadLayout(const Bytes& bytes, Layout* layout, std::string* error) {
  const auto pe = bytes.Word(0x3C, 4);
  const auto signature = pe ? bytes.Word(*pe, 4) : std::nullopt;
  if (!bytes.Word(0, 2) || *bytes.Word(0, 2) != 0x5A4D || !signature || *signature != 0x4550) {
    *error = "not a Windows executable";
    return false;
  }
  const size_t coff = size_t(*pe) + 4;
  const auto count = bytes.Word(coff + 2, 2);
  const auto optional_size = bytes.Word(coff + 16, 2);
  const size_t optional = coff + 20;
  const auto magic = bytes.Word(optional, 2);
  if (!count || !optional_size || !magic || (*magic != kPe32Magic && *magic != kPe32PlusMagic)) {
    *error = "the executable's headers are damaged";
    return false;
  }
  // The data directories begin 96 bytes into a PE32 optional header and 112 bytes into a PE32+
  // one, with their count in the 4 bytes just before.
  const size_t directories = optional + (*magic == kPe32Magic ? 96 : 112);
  const auto directory_count = bytes.Word(directories - 4, 4);
  // Directories are 8 bytes each, so index 2 starts 16 bytes in; its first word is the resource
  // RVA.
  const auto resource = bytes.Word(directories + 8 * kResourceDirectory, 4);
  // The count must exceed 2 for the resource directory to exist, and an RVA of 0 means no
  // resources.
  if (!directory_count || *directory_count <= kResourceDirectory || !resource || *resource == 0) {
    *error = "the executable has no resources";
    return false;
  }
  layout->resource_rva = *resource;
  const size_t headers = optional + *optional_size;
  for (uint32_t i = 0; i < *count; ++i) {
    // Section headers are 40 bytes each and follow the optional header; virtual size, address, raw
    // size and raw offset sit at bytes 8, 12, 16 and 20.
    const size_t at = headers + 40 * size_t(i);
    const auto virtual_size = bytes.Word(at + 8, 4), address = bytes.Word(at + 12, 4);
    const auto raw_size = bytes.Word(at + 16, 4), raw_offset = bytes.Word(at + 20, 4);
    if (!virtual_size || !address || !raw_size || !raw_offset) {
      *error = "the executable's section table is damaged";
      return false;
    }
    layout->sections.push_back({*address, *virtual_size, *raw_offset, *raw_size});
  }
  return true;
}

// The file offset of `count` bytes at `rva`, when they lie in one section's file data.
std::optional<size_t> FileOffset(const Layout& layout, uint64_t rva, uint64_t count) {
  for (const Section& s : layout.sections) {
    // Only bytes backed by file data match: for a section at RVA 0x1000 with raw offset 0x400, RVA
    // 0x1010 maps to 0x410.
    if (rva >= s.virtual_address && rva + count <= uint64_t(s.virtual_address) + s.raw_size) {
      return size_t(s.raw_offset + (rva - s.virtual_address));
    }
  }
  return std::nullopt;
}

// The entry of a resource directory (at `directory`, a file offset) with this id, or its
// first entry when `id` is empty. Returns the entry's offset word.
std::optional<uint32_t> Entry(const Bytes& bytes, size_t directory, std::optional<uint32_t> id) {
  // A directory has a 16-byte header with named and id entry counts at 12 and 14, followed by
  // 8-byte entries.
  const auto named = bytes.Word(directory + 12, 2), ids = bytes.Word(directory + 14, 2);
  if (!named || !ids) return std::nullopt;
  for (uint32_t i = 0; i < *named + *ids; ++i) {
    const size_t entry = directory + 16 + 8 * size_t(i);
    const auto name = bytes.Word(entry, 4), target = bytes.Word(entry + 4, 4);
    if (!name || !target) return std::nullopt;
    // With no id the first entry is taken, whether named or not.
    if (!id || *name == *id) return *target;
  }
  return std::nullopt;
}

}  // namespace

bool FindStringResource(const std::vector<uint8_t>& image, uint32_t id, StringResourceSlot* slot,
                        std::string* error) {
  const Bytes bytes(image);
  Layout layout;
  if (!ReadLayout(bytes, &layout, error)) return false;
  const auto root = FileOffset(layout, layout.resource_rva, 16);
  *error = "the executable has no string " + std::to_string(id) + " in its string table";
  if (!root) return false;
  // Type, then the block of 16 strings that holds the id, then the first language.
  const std::optional<uint32_t> path[] = {kStringTableType, id / 16 + 1, std::nullopt};
  size_t at = *root;
  for (const std::optional<uint32_t>& step : path) {
    const auto target = Entry(bytes, at, step);
    if (!target || (step && !(*target & kSubdirectoryBit))) return false;
    // Subdirectory offsets count from the resource root, and the high bit marks a subdirectory;
    // after the language step the target is read as a data entry.
    at = *root + (*target & ~kSubdirectoryBit);
  }
  // A data entry starts with the data's RVA and its size.
  const auto data_rva = bytes.Word(at, 4), data_size = bytes.Word(at + 4, 4);
  const auto block =
      data_rva && data_size ? FileOffset(layout, *data_rva, *data_size) : std::nullopt;
  // The section table may claim more file bytes than there are.
  if (!block || !bytes.Has(*block, *data_size)) return false;
  size_t position = *block;
  const size_t end = *block + *data_size;
  // Each string is a 16-bit length followed by that many UTF-16 units, so earlier strings are
  // skipped by their lengths.
  for (uint32_t index = 0; index <= id % 16; ++index) {
    const auto length = position + 2 <= end ? bytes.Word(position, 2) : std::nullopt;
    // The length is checked against the bytes left after its own word.
    if (!length || *length * size_t(2) > end - position - 2) return false;
    if (index == id % 16) {
      // An empty slot counts as a missing string.
      if (*length == 0) return false;
      *slot = {position + 2, *length};
      error->clear();
      return true;
    }
    position += 2 + *length * size_t(2);
  }
  return false;
}

}  // namespace vx
