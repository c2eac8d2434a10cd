/*
 * When the Flash player is missing, either points the user to the notification URL or extracts the
 * installer held in the project's file storage and runs it, depending on the Player settings and
 * the user's yes-or-no answer. The stored entry is copied to the first free swfplayerN.exe name in
 * the storage's shadow directory. The copy is reopened read-only with writes denied while the
 * installer runs, and the file is deleted afterwards, also when any step throws.
 */
#include "Stub/player_installer_win.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

#include "saver/app_settings.h"
#include "Stub/project_storage_win.h"
#include "Stub/shell_launch_win.h"
#include "saver/stub_globals.h"

namespace stub {
namespace {

constexpr const char* kInstallerEntry = "player\\distrib.exe";

bool AskYesNo(const std::string& question) {
  return MessageBoxA(nullptr, question.c_str(), StubGlobals().ProjectName.c_str(),
                     MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    // Close leaves INVALID_HANDLE_VALUE behind, so a second Close or the destructor does nothing
    // more.
    if (valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Creates the first swfplayerN.exe that does not exist yet; a name taken between looking and
// creating simply moves on to the next N.
std::string CreateFreeInstallerFile(const std::string& folder, FileHandle& file) {
  for (unsigned n = 0;; ++n) {
    const std::string path = folder + "swfplayer" + std::to_string(n) + ".exe";
    // CREATE_NEW fails when the name exists, so no existing file is overwritten; any error other
    // than "exists" ends the search with an exception.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.Reset(handle);
      return path;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw std::runtime_error("Cannot create file " + path);
    }
  }
}

void WriteEntry(HANDLE file, infs::TFileStorageHandler& storage) {
  infs::StreamPtr entry = storage.OpenStream(kInstallerEntry);
  std::vector<char> block(1 << 16);
  std::size_t n;
  // Copies 64 KiB at a time until Read returns 0; a short write counts as an error.
  while ((n = entry->Read(block.data(), block.size())) != 0) {
    DWORD written = 0;
    if (!WriteFile(file, block.data(), static_cast<DWORD>(n), &written, nullptr) || written != n) {
      throw std::runtime_error("Stream write error");
    }
  }
}

}  // namespace

void RunStoredInstaller() {
  infs::TFileStorageHandler* storage = FileStorage();
  // Without storage there is nothing to extract, and nothing runs.
  if (storage == nullptr) return;
  FileHandle file(INVALID_HANDLE_VALUE);
  const std::string path = CreateFreeInstallerFile(storage->ShadowDirectory(), file);
  try {
    WriteEntry(file.get(), *storage);
    // The write handle was opened with no sharing, so it must be closed before the read-only
    // reopen and the installer can open the file.
    file.Close();
    // Held open, denying writes, until the installer has started from it.
    FileHandle held(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.valid()) throw std::runtime_error("Cannot open file " + path);
    // held stays open across RunAndWait and closes at the end of the try block, before the file is
    // deleted.
    RunAndWait(path, "", SW_SHOWNORMAL);
  } catch (...) {
    file.Close();
    // A partial or used copy is removed before the error goes on to the caller.
    DeleteFileA(path.c_str());
    throw;
  }
  DeleteFileA(path.c_str());
}

void HandleFlashPlayerMissing() {
  // With NotInstAction off, the user is only offered the notification URL; with it on, the stored
  // installer is offered instead.
  if (!ProjectSettings().IsOn("Player", "NotInstAction")) {
    if (AskYesNo(GetSetting("Player", "NotInstNotifyMsg"))) {
      ShellOpen(GetSetting("Player", "NotInstNotifyURL"));
    }
    return;
  }
  if (AskYesNo(GetSetting("Player", "NotInstInstallMsg"))) RunStoredInstaller();
}

}  // namespace stub
