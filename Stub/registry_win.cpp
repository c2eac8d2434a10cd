#include "Stub/registry_win.h"

#include <windows.h>

namespace stub {

TRegistryAccessor& Registry() {
  static TRegistryAccessor registry;
  return registry;
}

uint32_t TRegistryAccessor::ReadInteger(const std::string& key, const std::string& name) const {
  HKEY handle;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return 0;
  }
  BYTE data[64] = {};
  DWORD type = 0;
  DWORD size = sizeof data;
  const LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type, data, &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || size < 4 || (type != REG_DWORD && type != REG_BINARY)) return 0;
  return uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
         uint32_t{data[3]} << 24;
}

bool TRegistryAccessor::WriteInteger(const std::string& key, const std::string& name,
                                     uint32_t value) const {
  HKEY handle;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD data = value;
  const LONG status = RegSetValueExA(handle, name.c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

}  // namespace stub
