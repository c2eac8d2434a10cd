#include "hooking/x86_live_patch.h"

#include <cstring>

namespace vx {
namespace {

constexpr uint8_t kJumpToItself[2] = {0xEB, 0xFE};
constexpr size_t kMostPatchBytes = 64;

bool WithinOneQword(const uint8_t* at, size_t count) {
  return (reinterpret_cast<uintptr_t>(at) & 7) + count <= 8;
}

// Replaces bytes [at, at + count) of the aligned 8-byte word that holds them, in one locked
// compare-exchange of the whole word.
void StoreInQword(uint8_t* at, const uint8_t* bytes, size_t count) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(at);
  auto* word = reinterpret_cast<uint64_t*>(address & ~uintptr_t{7});
  uint64_t expected = __atomic_load_n(word, __ATOMIC_RELAXED);
  uint64_t desired;
  do {
    desired = expected;
    std::memcpy(reinterpret_cast<uint8_t*>(&desired) + (address & 7), bytes, count);
  } while (!__atomic_compare_exchange_n(word, &expected, desired, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_RELAXED));
}

// Two bytes in one store that no fetch can split. Across an 8-byte boundary that is a
// locked exchange, which the processor performs atomically at any alignment.
void StoreTwoBytes(uint8_t* at, const uint8_t* bytes) {
  if (WithinOneQword(at, 2)) {
    StoreInQword(at, bytes, 2);
    return;
  }
  uint16_t value;
  std::memcpy(&value, bytes, 2);
  asm volatile("xchgw %0, %1"
               : "+r"(value), "+m"(*reinterpret_cast<uint8_t(*)[2]>(at))
               :
               : "memory");
}

}  // namespace

bool WriteLiveCode(uint8_t* code, const uint8_t* bytes, size_t count, uint8_t fill, size_t total) {
  uint8_t patch[kMostPatchBytes];
  if (count < 2 || total < count || total > kMostPatchBytes) return false;
  std::memcpy(patch, bytes, count);
  std::memset(patch + count, fill, total - count);
  if (WithinOneQword(code, total)) {
    StoreInQword(code, patch, total);
    return true;
  }
  StoreTwoBytes(code, kJumpToItself);
  for (size_t i = 2; i < total; ++i) __atomic_store_n(code + i, patch[i], __ATOMIC_RELAXED);
  StoreTwoBytes(code, patch);
  return true;
}

}  // namespace vx
