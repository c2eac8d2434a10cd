/*
 * LoadProject finds the running executable's path and passes it to the shared loader. It also
 * gives the loader a factory that builds this storage at the archive's offset and a callback that
 * shows messages in a box. The resulting storage is kept in one function-local pointer.
 * ApplyProjectSettings reads settings through that pointer and dereferences it, so it must follow
 * a LoadProject that returned true. FileStorage hands out the handler until FreeFileStorage
 * destroys it.
 */
#include "Stub/project_storage_win.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

#include "saver/stub_globals.h"

namespace stub {
namespace {

std::unique_ptr<THandlerProjectStorage>& LoadedStorage() {
  static std::unique_ptr<THandlerProjectStorage> storage;
  return storage;
}

// Starts at MAX_PATH (260) and doubles while the name fills the whole buffer, because a return
// equal to the size means truncation: 260, then 520, and so on.
std::string OwnExecutablePath() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) throw std::runtime_error("Cannot find the program's own file");
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The handler takes a 32-bit offset, so a base above 2147483647 is refused with an exception
// instead of being cut short.
int32_t HandlerBase(int64_t base) {
  if (base > std::numeric_limits<int32_t>::max()) {
    throw std::runtime_error("The archive lies beyond 2 GiB in its file");
  }
  return static_cast<int32_t>(base);
}

}  // namespace

THandlerProjectStorage::THandlerProjectStorage(const std::string& archive_path, int64_t base)
    : handler_(archive_path, HandlerBase(base)) {}

infs::StreamPtr THandlerProjectStorage::OpenStream(std::string_view name) {
  return handler_.OpenStream(name);
}

// The name is looked up as a path under the shadow directory, the form in which the handler knows
// archive files.
bool THandlerProjectStorage::Contains(std::string_view name) const {
  return handler_.IsArchiveFile(handler_.ShadowDirectory() + std::string(name));
}

infs::TFileStorageHandler* FileStorage() {
  return LoadedStorage() ? &LoadedStorage()->handler() : nullptr;
}

bool LoadProject() {
  StoragePtr storage = LoadProject(
      OwnExecutablePath(), ProjectSettings(),
      [](const std::string& path, int64_t base) -> StoragePtr {
        return std::make_unique<THandlerProjectStorage>(path, base);
      },
      [](const std::string& text) {
        MessageBoxA(nullptr, text.c_str(), kVendorCaption, MB_OK | MB_ICONEXCLAMATION);
      });
  if (!storage) return false;
  // The downcast relies on the storage being one built by the factory passed above.
  LoadedStorage().reset(static_cast<THandlerProjectStorage*>(storage.release()));
  return true;
}

void ApplyProjectSettings() {
  THandlerProjectStorage& storage = *LoadedStorage();
  ApplyProjectSettings(
      ProjectSettings(),
      [&storage](const std::string& name) { return storage.OpenIfPresent(name); }, StubGlobals());
}

void FreeFileStorage() {
  LoadedStorage().reset();
}

}  // namespace stub
