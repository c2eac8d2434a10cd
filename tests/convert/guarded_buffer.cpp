/*
 * Reserves the requested size rounded up to whole pages, plus one trailing page that is made
 * inaccessible, and points the data at the end of the usable pages so that any overrun lands on
 * that page. A failure to map or protect aborts the process, and the destructor frees the whole
 * mapping.
 */
#include "tests/convert/guarded_buffer.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace vx {
namespace {

size_t PageSize() {
#ifdef _WIN32
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBuffer::GuardedBuffer(size_t size) : size_(size) {
  const size_t page = PageSize();
  const size_t usable = (size + page - 1) / page * page;
  mapping_size_ = usable + page;
#ifdef _WIN32
  mapping_ = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, mapping_size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old_protection;
  if (!mapping_ || !VirtualProtect(mapping_ + usable, page, PAGE_NOACCESS, &old_protection)) {
    std::abort();
  }
#else
  void* mapping =
      mmap(nullptr, mapping_size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) std::abort();
  mapping_ = static_cast<uint8_t*>(mapping);
  if (mprotect(mapping_ + usable, page, PROT_NONE) != 0) std::abort();
#endif
  // Size 10 with 4096-byte pages gives usable 4096, so data_ sits at offset 4086 and data_[10] is
  // the guard page's first byte.
  data_ = mapping_ + usable - size;
}

GuardedBuffer::~GuardedBuffer() {
#ifdef _WIN32
  VirtualFree(mapping_, 0, MEM_RELEASE);
#else
  munmap(mapping_, mapping_size_);
#endif
}

}  // namespace vx
