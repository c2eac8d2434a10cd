// The shell's registry accessor, under the current user; writes go straight to the registry.
// Windows only.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace stub {

// A registry value that exists but is not of the type asked for.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistryAccessor {
 public:
  // A 32-bit integer value, or the first 4 bytes of a binary one; 0 when the key or the value is
  // missing, of another type or unreadable.
  uint32_t ReadInteger(const std::string& key, const std::string& name) const;
  // Creates the key when it is missing; false when it cannot be opened for writing.
  bool WriteInteger(const std::string& key, const std::string& name, uint32_t value) const;
  // A string value (plain or expandable, unexpanded); "" when the key or the value is missing.
  // Raises ERegistryException for a value of another type.
  std::string ReadString(const std::string& key, const std::string& name) const;
  // Creates the key when it is missing; false when it cannot be opened for writing.
  bool WriteString(const std::string& key, const std::string& name, const std::string& value) const;
  // Deletes the key with all its values and sub-keys; true when it is gone.
  bool DeleteKey(const std::string& key) const;
};

TRegistryAccessor& Registry();

}  // namespace stub
