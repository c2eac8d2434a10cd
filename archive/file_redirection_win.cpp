#include "archive/file_redirection_win.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "Common/code_page.h"
#include "archive/file_storage_handler_win.h"

namespace infs {
namespace {

// Every redirected function in installation order: REPLACED(name) has a replacement of its
// own, Redirect<name>; PASSED(name) goes on to the real function unchanged. The rows of
// the slots and the table of functions both come from this one list.
#define VX_REDIRECTED_FUNCTIONS(REPLACED, PASSED) \
  REPLACED(OpenFile)                              \
  REPLACED(CreateFileA)                           \
  REPLACED(CreateFileW)                           \
  REPLACED(FindFirstFileExA)                      \
  REPLACED(FindFirstFileExW)                      \
  REPLACED(FindFirstFileW)                        \
  REPLACED(FindFirstFileA)                        \
  PASSED(FindNextFileA)                           \
  PASSED(FindNextFileW)                           \
  PASSED(FindClose)                               \
  PASSED(GetFileInformationByHandle)              \
  PASSED(GetFileType)                             \
  REPLACED(GetFileSize)                           \
  REPLACED(GetFileAttributesA)                    \
  REPLACED(GetFileAttributesW)                    \
  REPLACED(ReadFile)                              \
  PASSED(ReadFileEx)                              \
  PASSED(SetEndOfFile)                            \
  REPLACED(SetFilePointer)                        \
  REPLACED(CloseHandle)                           \
  PASSED(CreateFileMappingA)                      \
  PASSED(CreateFileMappingW)                      \
  PASSED(OpenFileMappingA)                        \
  PASSED(OpenFileMappingW)

#define VX_ROW(name) k##name,
enum Row : int { VX_REDIRECTED_FUNCTIONS(VX_ROW, VX_ROW) kRowCount };
#undef VX_ROW

vx::HookSlot real_functions[kRowCount];

template <typename Function>
Function Real(Row row) {
  return reinterpret_cast<Function>(real_functions[row].load());
}

// Marks the threads that are inside a replacement. The file calls a replacement makes
// itself (the archive reads behind a served handle, the inner calls of the real
// functions) then go straight to the real functions: no lock is taken twice and no
// path is tested twice.
const DWORD kInsideIndex = TlsAlloc();

class InsideReplacement {
 public:
  InsideReplacement() { SetInside(reinterpret_cast<void*>(1)); }
  ~InsideReplacement() { SetInside(nullptr); }
  InsideReplacement(const InsideReplacement&) = delete;
  InsideReplacement& operator=(const InsideReplacement&) = delete;

  static bool Here() {
    const DWORD error = GetLastError();  // TlsGetValue clears it
    const bool inside = TlsGetValue(kInsideIndex) != nullptr;
    SetLastError(error);
    return inside;
  }

 private:
  static void SetInside(void* value) {
    const DWORD error = GetLastError();
    TlsSetValue(kInsideIndex, value);
    SetLastError(error);
  }
};

// The handler to serve this call from, held for the call; none when no handler lives
// or the call comes from inside a replacement.
THandlerHold Serving() {
  return THandlerHold(!InsideReplacement::Here());
}

// An item outlives the handler's hold: it owns its entry stream.
ItemPtr ServedItem(HANDLE handle) {
  const THandlerHold serving = Serving();
  return serving.get() == nullptr ? nullptr : serving.get()->ItemFor(handle);
}

enum class PathKind { kOther, kArchiveFile, kShadowDirectory };

PathKind Classify(const TFileStorageHandler& handler, std::string_view path) {
  try {
    if (handler.IsArchiveFile(path)) return PathKind::kArchiveFile;
  } catch (const std::exception&) {
    return PathKind::kOther;
  }
  return handler.IsShadowDirectory(path) ? PathKind::kShadowDirectory : PathKind::kOther;
}

// The path the real function sees for queries: the placeholder for archive files,
// the shadow directory without its backslash for the directory itself.
const std::string* SubstitutePath(const TFileStorageHandler& handler, std::string_view path) {
  switch (Classify(handler, path)) {
    case PathKind::kArchiveFile:
      return &handler.PlaceholderPath();
    case PathKind::kShadowDirectory:
      return &handler.ShadowDirectoryWithoutSlash();
    default:
      return nullptr;
  }
}

// Opens an archive file behind a placeholder handle: `open_placeholder` makes the real
// call on the placeholder and `pass_through` the caller's own call for other paths.
// An entry whose stream cannot be opened fails like a missing file would, with
// INVALID_HANDLE_VALUE and a last error; nothing is thrown into the caller.
template <typename OpenPlaceholder, typename PassThrough>
HANDLE ServeOpen(THandlerHold& serving, std::string_view path, OpenPlaceholder open_placeholder,
                 PassThrough pass_through) {
  TFileStorageHandler& handler = *serving.get();
  InsideReplacement inside;
  ItemPtr item;
  try {
    item = handler.OpenForHandle(path);
  } catch (const std::exception&) {
    SetLastError(ERROR_OPEN_FAILED);
    return INVALID_HANDLE_VALUE;
  }
  if (item == nullptr) {
    serving.Release();  // opening a pipe or a device may wait
    return pass_through();
  }
  const HANDLE handle = open_placeholder();
  if (handle == INVALID_HANDLE_VALUE) return handle;
  try {
    handler.AdoptItem(std::move(item), handle);
  } catch (const std::exception&) {
    Real<decltype(&CloseHandle)>(kCloseHandle)(handle);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

HFILE WINAPI RedirectOpenFile(LPCSTR path, LPOFSTRUCT info, UINT style) {
  const auto real = Real<decltype(&OpenFile)>(kOpenFile);
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr || path == nullptr) return real(path, info, style);
  if ((style & (OF_EXIST | OF_PARSE | OF_DELETE)) != 0) {
    // No handle stays open, so there is nothing to serve; recording the closed
    // handle's value would serve whatever file gets that value next. Existence
    // questions see the placeholder; a delete never reaches it.
    InsideReplacement inside;
    const bool archive_file =
        (style & OF_DELETE) == 0 && Classify(*handler, path) == PathKind::kArchiveFile;
    return real(archive_file ? handler->PlaceholderPath().c_str() : path, info, style);
  }
  const auto as_handle = [](HFILE file) { return reinterpret_cast<HANDLE>(LONG_PTR{file}); };
  const HANDLE handle = ServeOpen(
      serving, path,
      [&] { return as_handle(real(handler->PlaceholderPath().c_str(), info, style)); },
      [&] { return as_handle(real(path, info, style)); });
  if (handle == INVALID_HANDLE_VALUE && info != nullptr && GetLastError() == ERROR_OPEN_FAILED) {
    info->nErrCode = ERROR_OPEN_FAILED;
  }
  return static_cast<HFILE>(reinterpret_cast<LONG_PTR>(handle));
}

HANDLE WINAPI RedirectCreateFileA(LPCSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE model) {
  const auto real = Real<decltype(&CreateFileA)>(kCreateFileA);
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr || path == nullptr) {
    return real(path, access, share, security, disposition, flags, model);
  }
  return ServeOpen(
      serving, path,
      [&] {
        return real(handler->PlaceholderPath().c_str(), GENERIC_READ, FILE_SHARE_READ, security,
                    disposition, flags, model);
      },
      [&] { return real(path, access, share, security, disposition, flags, model); });
}

HANDLE WINAPI RedirectCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE model) {
  const auto real = Real<decltype(&CreateFileW)>(kCreateFileW);
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr || path == nullptr) {
    return real(path, access, share, security, disposition, flags, model);
  }
  return ServeOpen(
      serving, common::WideToAnsi(path),
      [&] {
        return real(common::AnsiToWide(handler->PlaceholderPath()).c_str(), GENERIC_READ,
                    FILE_SHARE_READ, security, disposition, flags, model);
      },
      [&] { return real(path, access, share, security, disposition, flags, model); });
}

// Runs a path query of the A family on the substituted path.
template <typename Query>
auto QueryNarrow(LPCSTR path, Query query) {
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr || path == nullptr) return query(path);
  InsideReplacement inside;
  const std::string* substitute = SubstitutePath(*handler, path);
  return query(substitute == nullptr ? path : substitute->c_str());
}

// Runs a path query of the W family on the substituted path.
template <typename Query>
auto QueryWide(LPCWSTR path, Query query) {
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr || path == nullptr) return query(path);
  InsideReplacement inside;
  const std::string* substitute = SubstitutePath(*handler, common::WideToAnsi(path));
  return query(substitute == nullptr ? path : common::AnsiToWide(*substitute).c_str());
}

HANDLE WINAPI RedirectFindFirstFileExA(LPCSTR path, FINDEX_INFO_LEVELS level, LPVOID data,
                                       FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
  const auto real = Real<decltype(&FindFirstFileExA)>(kFindFirstFileExA);
  return QueryNarrow(path, [&](LPCSTR p) { return real(p, level, data, search, filter, flags); });
}

HANDLE WINAPI RedirectFindFirstFileExW(LPCWSTR path, FINDEX_INFO_LEVELS level, LPVOID data,
                                       FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
  const auto real = Real<decltype(&FindFirstFileExW)>(kFindFirstFileExW);
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr || path == nullptr) return real(path, level, data, search, filter, flags);
  InsideReplacement inside;
  const std::string narrow = common::WideToAnsi(path);
  switch (Classify(*handler, narrow)) {
    case PathKind::kArchiveFile:
      return real(common::AnsiToWide(handler->PlaceholderPath()).c_str(), level, data, search,
                  filter, flags);
    case PathKind::kShadowDirectory:
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    default:
      return real(path, level, data, search, filter, flags);
  }
}

HANDLE WINAPI RedirectFindFirstFileW(LPCWSTR path, LPWIN32_FIND_DATAW data) {
  const auto real = Real<decltype(&FindFirstFileW)>(kFindFirstFileW);
  return QueryWide(path, [&](LPCWSTR p) { return real(p, data); });
}

HANDLE WINAPI RedirectFindFirstFileA(LPCSTR path, LPWIN32_FIND_DATAA data) {
  const auto real = Real<decltype(&FindFirstFileA)>(kFindFirstFileA);
  return QueryNarrow(path, [&](LPCSTR p) { return real(p, data); });
}

DWORD WINAPI RedirectGetFileAttributesA(LPCSTR path) {
  const auto real = Real<decltype(&GetFileAttributesA)>(kGetFileAttributesA);
  return QueryNarrow(path, [&](LPCSTR p) { return real(p); });
}

DWORD WINAPI RedirectGetFileAttributesW(LPCWSTR path) {
  const auto real = Real<decltype(&GetFileAttributesW)>(kGetFileAttributesW);
  return QueryWide(path, [&](LPCWSTR p) { return real(p); });
}

DWORD WINAPI RedirectGetFileSize(HANDLE file, LPDWORD high) {
  const ItemPtr item = ServedItem(file);
  if (item == nullptr) return Real<decltype(&GetFileSize)>(kGetFileSize)(file, high);
  if (high != nullptr) *high = static_cast<DWORD>(static_cast<uint64_t>(item->size()) >> 32);
  return static_cast<DWORD>(item->size());
}

BOOL WINAPI RedirectReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD done,
                             LPOVERLAPPED overlapped) {
  const ItemPtr item = ServedItem(file);
  if (item == nullptr) {
    return Real<decltype(&ReadFile)>(kReadFile)(file, buffer, count, done, overlapped);
  }
  InsideReplacement inside;
  try {
    const DWORD read = static_cast<DWORD>(item->Read(buffer, count));
    if (done != nullptr) *done = read;
    return TRUE;
  } catch (const std::exception&) {
    // Damaged entry data: a read error rather than an exception through the caller.
    if (done != nullptr) *done = 0;
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
}

DWORD WINAPI RedirectSetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method) {
  const ItemPtr item = ServedItem(file);
  if (item == nullptr) {
    return Real<decltype(&SetFilePointer)>(kSetFilePointer)(file, distance, high, method);
  }
  static constexpr SeekOrigin kOrigins[] = {SeekOrigin::kBegin, SeekOrigin::kCurrent,
                                            SeekOrigin::kEnd};
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  InsideReplacement inside;
  try {
    return static_cast<DWORD>(item->Seek(distance, kOrigins[method]));
  } catch (const std::exception&) {
    // The entry stream refuses the move (a backward move from the current position).
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
}

BOOL WINAPI RedirectCloseHandle(HANDLE handle) {
  const auto real = Real<decltype(&CloseHandle)>(kCloseHandle);
  THandlerHold serving = Serving();
  TFileStorageHandler* handler = serving.get();
  if (handler == nullptr) return real(handle);
  InsideReplacement inside;
  return handler->CloseAndDrop(handle, [&] { return real(handle); });
}

// Functions redirected only so that every file call passes one door: they go on to
// the real function unchanged (on a served handle, they act on the placeholder).
template <Row row, typename Signature>
struct PassThrough;

template <Row row, typename Result, typename... Args>
struct PassThrough<row, Result(WINAPI*)(Args...)> {
  static Result WINAPI Call(Args... args) { return Real<Result(WINAPI*)(Args...)>(row)(args...); }
};

template <typename Function>
const void* Code(Function function) {
  return reinterpret_cast<const void*>(function);
}

#define VX_REPLACED(name) {#name, Code(&Redirect##name), &real_functions[k##name]},
#define VX_PASSED(name) \
  {#name, Code(&PassThrough<k##name, decltype(&::name)>::Call), &real_functions[k##name]},
const RedirectedFunction kRedirectedFunctions[] = {VX_REDIRECTED_FUNCTIONS(VX_REPLACED, VX_PASSED)};
#undef VX_PASSED
#undef VX_REPLACED
#undef VX_REDIRECTED_FUNCTIONS

}  // namespace

std::span<const RedirectedFunction> RedirectedFunctions() {
  return kRedirectedFunctions;
}

void InstallFileRedirection() {
  const HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  std::vector<vx::HookRequest> requests;
  requests.reserve(std::size(kRedirectedFunctions));
  for (const RedirectedFunction& function : kRedirectedFunctions) {
    const FARPROC target = GetProcAddress(kernel32, function.name);
    if (target == nullptr) continue;
    requests.push_back({reinterpret_cast<void*>(target), function.replacement, function.real});
  }
  vx::InstallHooks(requests);
}

void RemoveFileRedirection() {
  for (size_t i = std::size(kRedirectedFunctions); i-- > 0;) {
    vx::RemoveHook(*kRedirectedFunctions[i].real);
  }
}

}  // namespace infs
