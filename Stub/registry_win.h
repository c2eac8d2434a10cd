// The shell's registry accessor, under the current user; writes go straight to the registry.
// Windows only.
#pragma once

#include <cstdint>
#include <string>

namespace stub {

class TRegistryAccessor {
 public:
  // A 32-bit integer value, or the first 4 bytes of a binary one; 0 when the key or the value is
  // missing, of another type or unreadable.
  uint32_t ReadInteger(const std::string& key, const std::string& name) const;
  // Creates the key when it is missing; false when it cannot be opened for writing.
  bool WriteInteger(const std::string& key, const std::string& name, uint32_t value) const;
};

TRegistryAccessor& Registry();

}  // namespace stub
