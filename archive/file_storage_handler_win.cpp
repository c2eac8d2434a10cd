/*
 * Construction makes the shadow directory and placeholder, opens the reader, installs the
 * redirection and only then publishes the handler in active_handler; destruction unpublishes it,
 * waits for held calls, then removes the redirection. Patched calls reach the handler through
 * THandlerHold, which counts itself in held_calls. An archive file opened through a handle becomes
 * an item: OpenForHandle makes it, AdoptItem lists it under the real placeholder handle, ItemFor
 * finds it for reads and seeks, and CloseAndDrop removes it together with the handle's close.
 * item_count_ mirrors the list size so that lookups can skip the lock while nothing is open.
 */
#include <algorithm>
#include <cstring>

#include "archive/archive_names.h"
#include "archive/compression_formats.h"
#include "archive/errors.h"
#include "archive/file_redirection_win.h"
#include "archive/file_storage_handler_win.h"
#include "archive/shadow_paths.h"

namespace infs {
namespace {

std::atomic<TFileStorageHandler*> active_handler{nullptr};
// Patched calls between taking the active handler and letting it go. A hold counts
// itself before it reads the handler and the destructor clears the handler before it
// reads the count (both sequentially consistent), so a call that read the handler is
// always seen by the destructor's wait.
std::atomic<int> held_calls{0};

constexpr uint8_t kUnsupportedFormat = 11;
constexpr char kPlaceholderText[] = "It is empty :)";

// The temporary folder + "ShadowDir\", lower case, created with its parents.
std::string MakeShadowDirectory() {
  // Used only when GetTempPathA fails and reports length zero.
  std::string folder = "C:\\Temp";
  // The sizing call returns the length including the terminating null, so the filled string is cut
  // back at its first null.
  const DWORD length = GetTempPathA(0, nullptr);
  if (length != 0) {
    folder.assign(length, '\0');
    GetTempPathA(length, folder.data());
    folder.resize(std::strlen(folder.c_str()));
  }
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  const std::string directory = FoldArchiveName(folder + "ShadowDir\\");
  // ForceDirectories gets the path without its trailing backslash.
  if (!ForceDirectories(directory.substr(0, directory.size() - 1))) {
    throw EFCreateError("Cannot create file " + directory);
  }
  return directory;
}

// Holds a critical section for one scope.
class Locked {
 public:
  explicit Locked(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Locked() { LeaveCriticalSection(&lock_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

}  // namespace

TFileStorageItem::TFileStorageItem(StreamPtr stream, int64_t size)
    : size_(size), stream_(std::move(stream)) {
  InitializeCriticalSection(&lock_);
}

TFileStorageItem::~TFileStorageItem() {
  // Frees the entry stream while the lock still exists; the member would otherwise be destroyed
  // after DeleteCriticalSection.
  stream_.reset();
  DeleteCriticalSection(&lock_);
}

size_t TFileStorageItem::Read(void* buffer, size_t count) {
  Locked locked(lock_);
  return stream_->Read(buffer, count);
}

int64_t TFileStorageItem::Seek(int64_t offset, SeekOrigin origin) {
  Locked locked(lock_);
  return stream_->Seek(offset, origin);
}

TFileStorageHandler::Placeholder::Placeholder(const std::string& shadow_directory) {
  // Takes the first name not yet present: if bktmp0.swm exists and bktmp1.swm does not, the
  // placeholder is bktmp1.swm.
  for (int number = 0;; ++number) {
    path_ = shadow_directory + "bktmp" + std::to_string(number) + ".swm";
    if (GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES) break;
  }
  {
    // The writing stream is closed at the end of this scope, before the file is reopened denying
    // writes.
    TFileStream created(path_, TFileStream::Mode::kCreate);
    created.WriteBuffer(kPlaceholderText, sizeof(kPlaceholderText) - 1);
  }
  try {
    stream_ = std::make_unique<TFileStream>(path_, TFileStream::Mode::kReadDenyWrite);
  } catch (...) {
    // A placeholder that cannot be reopened is deleted, so a failed construction leaves no file
    // behind.
    DeleteFileAt(path_);
    throw;
  }
}

TFileStorageHandler::Placeholder::~Placeholder() {
  stream_.reset();
  DeleteFileAt(path_);
}

TFileStorageHandler::TFileStorageHandler(const std::string& archive_path, int32_t base_offset)
    : shadow_directory_(MakeShadowDirectory()),
      shadow_directory_bare_(shadow_directory_.substr(0, shadow_directory_.size() - 1)),
      placeholder_(shadow_directory_) {
  InitializeCriticalSection(&items_lock_);
  try {
    ReaderOptions options;
    options.base_offset = base_offset;
    reader_ = std::make_unique<TINFSFileReader>(archive_path, std::move(options));
  } catch (...) {
    // The destructor does not run when the constructor throws, so the lock is deleted here; the
    // placeholder member still deletes its file.
    DeleteCriticalSection(&items_lock_);
    throw;
  }
  // Hooks go in before the handler is published, so a patched call in between finds no handler and
  // reaches the real function.
  InstallFileRedirection();
  active_handler.store(this);
}

TFileStorageHandler::~TFileStorageHandler() {
  // Clearing first means every new hold finds null; the wait then covers only holds counted before
  // this store.
  active_handler.store(nullptr);
  while (held_calls.load() != 0) SwitchToThread();
  RemoveFileRedirection();
  while (!items_.empty()) items_.pop_back();
  DeleteCriticalSection(&items_lock_);
}

TFileStorageHandler* TFileStorageHandler::Active() {
  return active_handler.load();
}

THandlerHold::THandlerHold(bool take) : handler_(nullptr) {
  if (!take) return;
  // Counting before reading pairs with the destructor's clear-then-wait; a hold that finds null
  // takes its count back.
  held_calls.fetch_add(1);
  handler_ = active_handler.load();
  if (handler_ == nullptr) held_calls.fetch_sub(1);
}

void THandlerHold::Release() {
  // Returns early when nothing is held, so an early Release followed by the destructor's Release
  // counts down only once.
  if (handler_ == nullptr) return;
  handler_ = nullptr;
  held_calls.fetch_sub(1);
}

bool TFileStorageHandler::IsArchiveFile(std::string_view path) const {
  const std::optional<std::string_view> name = ShadowRelativeName(path, shadow_directory_);
  return name && reader_->EntryExists(*name);
}

bool TFileStorageHandler::IsShadowDirectory(std::string_view path) const {
  return IsShadowDirectoryPath(path, shadow_directory_);
}

StreamPtr TFileStorageHandler::OpenStream(std::string_view name, int64_t* entry_size) {
  return reader_->OpenStream(name, entry_size);
}

void TFileStorageHandler::ExtractToFile(std::string_view name, const std::string& destination) {
  ExtractOptions options;
  options.destination_path = destination;
  options.raise_on_error = true;
  reader_->ExtractEntry(name, options);
}

ItemPtr TFileStorageHandler::OpenForHandle(std::string_view path) {
  const std::optional<std::string_view> name = ShadowRelativeName(path, shadow_directory_);
  if (!name) return nullptr;
  const int index = reader_->FindEntry(*name);
  if (index < 0) return nullptr;
  // Entries in this format are refused only while FindCompressionFormat has nothing registered for
  // it.
  if (reader_->Entry(index).compression == kUnsupportedFormat &&
      FindCompressionFormat(kUnsupportedFormat) == nullptr) {
    if (UnsupportedEntryEvent) UnsupportedEntryEvent(std::string(path));
    return nullptr;
  }
  int64_t size = 0;
  StreamPtr stream = reader_->OpenStream(index, &size);
  return std::make_shared<TFileStorageItem>(std::move(stream), size);
}

void TFileStorageHandler::AdoptItem(ItemPtr item, HANDLE handle) {
  // Set outside the lock: the item is not yet listed, so no other thread can see it.
  item->handle_ = handle;
  Locked locked(items_lock_);
  items_.push_back(std::move(item));
  item_count_.store(items_.size());
}

int TFileStorageHandler::FindItem(HANDLE handle) const {
  Locked locked(items_lock_);
  const auto found = std::find_if(items_.begin(), items_.end(), [handle](const ItemPtr& item) {
    return item->handle() == handle;
  });
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

ItemPtr TFileStorageHandler::ItemFor(HANDLE handle) const {
  // Read without the lock so that calls on ordinary handles skip the critical section while no
  // item is open.
  if (item_count_.load() == 0) return nullptr;
  Locked locked(items_lock_);
  // FindItem enters the same critical section again, which the owning thread may do; holding it
  // here keeps the index valid until the item is copied out.
  const int index = FindItem(handle);
  return index < 0 ? nullptr : items_[index];
}

void TFileStorageHandler::DropItem(HANDLE handle) {
  ItemPtr dropped;  // freed after the lock is left: freeing closes the entry's file
  Locked locked(items_lock_);
  const int index = FindItem(handle);
  if (index < 0) return;
  dropped = std::move(items_[index]);
  items_.erase(items_.begin() + index);
  item_count_.store(items_.size());
}

BOOL TFileStorageHandler::CloseAndDrop(HANDLE handle, const std::function<BOOL()>& close) {
  if (item_count_.load() == 0) return close();
  Locked locked(items_lock_);
  // The real close runs under the lock, and DropItem re-enters it on the same thread.
  const BOOL closed = close();
  DropItem(handle);
  return closed;
}

}  // namespace infs
