/*
 * Every call opens or creates a key under HKEY_CURRENT_USER, does one query or set, and closes the
 * key again, so no handle outlives a call. Reads turn missing keys and values into 0 or "".
 * ReadString is the only method that throws, and only for a value of another type. Writes create
 * missing keys and report success as a bool.
 */
#include "Stub/registry_win.h"

// clang-format off
#include <windows.h>
#include <shlwapi.h>
// clang-format on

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
  // A value longer than 64 bytes makes the query fail with ERROR_MORE_DATA, so ReadInteger returns
  // 0 for it.
  BYTE data[64] = {};
  DWORD type = 0;
  DWORD size = sizeof data;
  const LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type, data, &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || size < 4 || (type != REG_DWORD && type != REG_BINARY)) return 0;
  // The first four bytes are joined little-endian: 01 02 00 00 gives 0x00000201, which is 513.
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

std::string TRegistryAccessor::ReadString(const std::string& key, const std::string& name) const {
  HKEY handle;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return "";
  }
  DWORD type = 0;
  DWORD size = 0;
  // The first query, with no buffer, only asks for the size. The second fills a buffer of that
  // size, and the resize keeps the size actually returned.
  LONG status = RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size);
  std::string data(size, '\0');
  if (status == ERROR_SUCCESS && size != 0) {
    status = RegQueryValueExA(handle, name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
    data.resize(size);
  }
  RegCloseKey(handle);
  // A missing or unreadable value returns "" before the type check, so only a value that exists
  // can raise.
  if (status != ERROR_SUCCESS) return "";
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw ERegistryException("Invalid data type for '" + name + "'");
  }
  // Cuts at the first null: stored bytes "abc\0" give "abc", and a value with no null comes back
  // whole.
  return data.substr(0, data.find('\0'));
}

bool TRegistryAccessor::WriteString(const std::string& key, const std::string& name,
                                    const std::string& value) const {
  HKEY handle;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status =
      RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

bool TRegistryAccessor::DeleteKey(const std::string& key) const {
  const LSTATUS status = SHDeleteKeyA(HKEY_CURRENT_USER, key.c_str());
  // A key that is already absent counts as success, since either way it is gone.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace stub
