// The one object through which the screensaver reaches its archive. It owns the
// reader, a shadow directory in the temporary folder whose paths stand for archive
// entries, and a small placeholder file there whose real handles stand for archive
// files opened through the ordinary file functions. Creating it patches those
// functions (file_redirection_win.h); destroying it puts them back.
//
// Windows only. The file functions may be called on any thread: the item list and
// each item's stream are guarded.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/file_stream.h"
#include "archive/reader.h"
#include "archive/stream.h"

namespace infs {

// One archive file opened through a file handle.
class TFileStorageItem {
 public:
  TFileStorageItem(StreamPtr stream, int64_t size);
  ~TFileStorageItem();
  TFileStorageItem(const TFileStorageItem&) = delete;
  TFileStorageItem& operator=(const TFileStorageItem&) = delete;

  HANDLE handle() const { return handle_; }
  int64_t size() const { return size_; }

  // Reads and seeks of the entry stream, one caller at a time. Seek returns the new
  // position.
  size_t Read(void* buffer, size_t count);
  int64_t Seek(int64_t offset, SeekOrigin origin);

 private:
  friend class TFileStorageHandler;  // sets the handle when listing the item

  HANDLE handle_ = nullptr;
  int64_t size_;
  CRITICAL_SECTION lock_;
  StreamPtr stream_;
};

using ItemPtr = std::shared_ptr<TFileStorageItem>;

class TFileStorageHandler {
 public:
  // Opens the archive at `base_offset` in `archive_path`, makes the shadow directory
  // and the placeholder, and patches the file functions. Raises when the folder or
  // the placeholder cannot be made or the archive cannot be opened.
  TFileStorageHandler(const std::string& archive_path, int32_t base_offset);
  // Waits for the patched calls that hold this handler (THandlerHold) to let it go, so
  // it must not run inside one of them.
  ~TFileStorageHandler();
  TFileStorageHandler(const TFileStorageHandler&) = delete;
  TFileStorageHandler& operator=(const TFileStorageHandler&) = delete;

  // The handler the patched file functions serve from; null when there is none. A
  // patched call on another thread may be using it: take it through THandlerHold.
  static TFileStorageHandler* Active();

  // Lower case, with the trailing backslash.
  const std::string& ShadowDirectory() const { return shadow_directory_; }
  const std::string& ShadowDirectoryWithoutSlash() const { return shadow_directory_bare_; }
  const std::string& PlaceholderPath() const { return placeholder_.path(); }

  bool IsArchiveFile(std::string_view path) const;
  bool IsShadowDirectory(std::string_view path) const;

  // The reader's operations; the caller owns the stream.
  StreamPtr OpenStream(std::string_view name, int64_t* entry_size = nullptr);
  void ExtractToFile(std::string_view name, const std::string& destination);

  // A new item for the archive file at `path`, or null when the path names no entry
  // or the entry's format is the unsupported id 11. Raises when the entry stream
  // cannot be opened. The item is listed by AdoptItem once its handle is known, so
  // an open that fails never leaves an item behind.
  ItemPtr OpenForHandle(std::string_view path);
  void AdoptItem(ItemPtr item, HANDLE handle);
  // Index of the first item with this handle, or -1.
  int FindItem(HANDLE handle) const;
  // The first item with this handle, or null. Cheap when no item is open.
  ItemPtr ItemFor(HANDLE handle) const;
  // Frees the first item with this handle; nothing when there is none.
  void DropItem(HANDLE handle);
  // Runs `close` and drops the item of `handle` as one step, so that the handle value,
  // once free, cannot be handed out and looked up while it still names the item.
  BOOL CloseAndDrop(HANDLE handle, const std::function<BOOL()>& close);

  // Called with the caller's path for entries in format 11 when no format 11 is
  // registered.
  std::function<void(const std::string& path)> UnsupportedEntryEvent;

 private:
  // The 14-byte file whose real handles stand for open archive files; held open,
  // denying writes, for the handler's life and deleted with it.
  class Placeholder {
   public:
    explicit Placeholder(const std::string& shadow_directory);
    ~Placeholder();
    const std::string& path() const { return path_; }

   private:
    std::string path_;
    std::unique_ptr<TFileStream> stream_;
  };

  std::unique_ptr<TINFSFileReader> reader_;
  std::string shadow_directory_;
  std::string shadow_directory_bare_;
  Placeholder placeholder_;
  mutable CRITICAL_SECTION items_lock_;
  std::atomic<size_t> item_count_{0};
  std::vector<ItemPtr> items_;
};

// The active handler, held for one patched file call. The handler's destructor waits
// until no call holds it, so a call that found it never meets it half destroyed.
// Released early before a real call that may block for long (a read from a pipe), so
// that such a call cannot hold up the handler's end.
class THandlerHold {
 public:
  // Holds nothing when `take` is false.
  explicit THandlerHold(bool take = true);
  ~THandlerHold() { Release(); }
  THandlerHold(const THandlerHold&) = delete;
  THandlerHold& operator=(const THandlerHold&) = delete;

  // Null when no handler is active.
  TFileStorageHandler* get() const { return handler_; }
  void Release();

 private:
  TFileStorageHandler* handler_;
};

}  // namespace infs
