#include "archive/scrambling_key.h"

#include <algorithm>
#include <cstring>

namespace infs {

ScramblingKey DeriveScramblingKey(std::string_view project_id) {
  const std::size_t n = project_id.size();
  if (n == 0) return {};
  uint32_t s = 9;
  for (std::size_t i = 1; i <= n; ++i) {
    s += static_cast<uint32_t>(i) * static_cast<uint8_t>(project_id[i - 1]);
  }
  const uint8_t sb = static_cast<uint8_t>(s);
  ScramblingKey key(256);
  for (unsigned j = 0; j < 256; ++j) {
    // Every step wraps at 256; unsigned arithmetic truncated at the end gives the same bytes.
    const unsigned jb = j;
    unsigned k = static_cast<uint8_t>(project_id[j % n]);
    k = sb + k;
    k = sb * k;
    k = k - jb;
    k = jb * k * jb;
    k = k + sb - jb;
    k = 2 * k;
    k = k - 8 * jb;
    k = k + sb * jb;
    k = k - sb;
    k = k - jb * jb;
    key[j] = static_cast<uint8_t>(k);
  }
  return key;
}

void ApplyScramblingKey(std::span<uint8_t> data, std::span<const uint8_t> key, int64_t offset) {
  if (key.empty()) return;
  std::size_t index = static_cast<std::size_t>(static_cast<uint64_t>(offset) % key.size());
  // Whole runs against the key, eight bytes at a time: this sits on the path of every byte
  // read from a format-10 entry.
  for (std::size_t done = 0; done < data.size(); index = 0) {
    const std::size_t run = std::min(key.size() - index, data.size() - done);
    uint8_t* out = data.data() + done;
    const uint8_t* mask = key.data() + index;
    std::size_t i = 0;
    for (; i + 8 <= run; i += 8) {
      uint64_t word, key_word;
      std::memcpy(&word, out + i, 8);
      std::memcpy(&key_word, mask + i, 8);
      word ^= key_word;
      std::memcpy(out + i, &word, 8);
    }
    for (; i < run; ++i) out[i] ^= mask[i];
    done += run;
  }
}

}  // namespace infs
