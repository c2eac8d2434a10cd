// A stand-in for the Flash control, for the tests only (never shipped). An in-process COM server
// registered under the control's class id in the test prefix. It does what the shell relies on:
// opens the Movie path with CreateFileW/ReadFile (so the archive redirection is exercised),
// paints its window in the movie's background colour, raises the FSCommands found in the
// movie's actions, and logs every property, every SetVariable and the movie's bytes to the
// files named by VX_FLASH_LOG and VX_FLASH_MOVIE_COPY.
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/stub/standin_movie.h"

namespace {

// Class id that DllGetClassObject accepts and that GetUserClassID and GetClassID report; any other
// id gets CLASS_E_CLASSNOTAVAILABLE.
const CLSID kFlashClassId = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Event interface id: the only one FindConnectionPoint serves, the one Advise asks each sink for,
// and the one GetConnectionInterface reports.
const IID kFlashEventsId = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Dispatch id that GetIDsOfNames hands out for "SetVariable" and that Invoke treats as a method
// call with two strings.
constexpr DISPID kSetVariableId = 113;
// Dispatch id passed to the event sink's Invoke for each FSCommand in RaiseCommands.
constexpr DISPID kFSCommandEventId = 150;
// Private window message that LoadMovie posts, so the commands are raised later from the message
// loop, after the property put that loaded the movie has returned.
constexpr UINT kRaiseCommands = WM_APP + 1;
constexpr const char* kWindowClass = "FlashStandIn";

// Set in DllMain on attach; DoVerb passes it to CreateWindowExA together with the class registered
// there.
HINSTANCE module_instance = nullptr;
// Count of Control objects not yet destroyed: raised in the constructor and lowered in the
// destructor. DllCanUnloadNow reports S_OK only at zero. The static factory is not counted.
LONG live_objects = 0;

// Converts to UTF-8. The first call asks for the size including the terminator (4 for L"abc"), so
// the string is sized one less and the second call writes the terminator just past its last
// character. Null, or a failed size query, gives an empty string.
std::string Narrow(const wchar_t* text) {
  if (text == nullptr) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// Allocates a BSTR of exactly the converted length, because an explicit input length means no
// terminator is counted. The caller owns the result and must SysFreeString it, as RaiseCommands
// does.
BSTR Wide(const std::string& text) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  BSTR out = SysAllocStringLen(nullptr, size);
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out, size);
  return out;
}

// Opens and closes the file for each line, so every line is on disk at once. Without VX_FLASH_LOG
// set, logging is silently skipped.
void Log(const std::string& line) {
  char path[MAX_PATH];
  if (GetEnvironmentVariableA("VX_FLASH_LOG", path, sizeof path) == 0) return;
  if (FILE* file = std::fopen(path, "ab")) {
    std::fprintf(file, "%s\n", line.c_str());
    std::fclose(file);
  }
}

// Unlike Log, this opens with "wb", so each loaded movie replaces the previous copy.
void CopyMovie(const std::vector<uint8_t>& bytes) {
  char path[MAX_PATH];
  if (GetEnvironmentVariableA("VX_FLASH_MOVIE_COPY", path, sizeof path) == 0) return;
  if (FILE* file = std::fopen(path, "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}

// Reads the whole file through the ordinary file functions, in small pieces as a player would.
std::vector<uint8_t> ReadMovieFile(const wchar_t* path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // A file that cannot be opened yields an empty vector, which LoadMovie still logs and parses.
  if (file == INVALID_HANDLE_VALUE) return bytes;
  uint8_t block[4096];
  DWORD got = 0;
  // Ends when ReadFile fails or reports zero bytes, which is how it signals the end of the file.
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got != 0) {
    bytes.insert(bytes.end(), block, block + got);
  }
  CloseHandle(file);
  return bytes;
}

// For the start-up figure: how long after its creation the process handed over the movie.
int64_t MillisecondsSinceProcessStart() {
  FILETIME created, exited, kernel, user, now;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    // Joins the two halves into one count of 100-nanosecond intervals.
    return static_cast<int64_t>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
  };
  // Dividing by 10000 turns 100-nanosecond intervals into milliseconds: a gap of 25,000,000
  // intervals gives 2500.
  return (ticks(now) - ticks(created)) / 10000;
}

// Event connection point for a single sink. Control holds it as a member, and it keeps no
// reference count of its own.
class ConnectionPoint final : public IConnectionPoint {
 public:
  explicit ConnectionPoint(IConnectionPointContainer* owner) : owner_(owner) {}
  IDispatch* sink() const { return sink_; }
  // Releases and forgets the sink; it is called by Unadvise and by the Control destructor, and
  // does nothing when no sink is held.
  void Drop() {
    if (sink_ != nullptr) sink_->Release();
    sink_ = nullptr;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Reference counts go to the owning Control, so a holder of the connection point keeps the whole
  // control alive.
  ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override {
    *iid = kFlashEventsId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override {
    *out = owner_;
    owner_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
    // Only one sink at a time; a second Advise is refused until Unadvise.
    if (sink_ != nullptr) return CONNECT_E_ADVISELIMIT;
    // The interface returned for the events id is kept as IDispatch*, because RaiseCommands calls
    // Invoke on it.
    if (FAILED(sink->QueryInterface(kFlashEventsId, reinterpret_cast<void**>(&sink_)))) {
      return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = 1;
    Log("Advise");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
    if (cookie != 1 || sink_ == nullptr) return CONNECT_E_NOCONNECTION;
    Drop();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  IConnectionPointContainer* owner_;
  IDispatch* sink_ = nullptr;
};

// One COM object whose five interfaces share the single count in references_, so a reference taken
// through any of them keeps all of them alive.
class Control final : public IOleObject,
                      public IOleInPlaceObject,
                      public IPersistStreamInit,
                      public IDispatch,
                      public IConnectionPointContainer {
 public:
  Control() : events_(this) { InterlockedIncrement(&live_objects); }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    // IUnknown is always answered with the IOleObject base, so every query for IUnknown returns
    // the same pointer, as COM identity requires.
    if (iid == IID_IUnknown || iid == IID_IOleObject) {
      *out = static_cast<IOleObject*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
      *out = static_cast<IOleInPlaceObject*>(this);
    } else if (iid == IID_IPersist || iid == IID_IPersistStreamInit) {
      *out = static_cast<IPersistStreamInit*>(this);
    } else if (iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
      *out = static_cast<IConnectionPointContainer*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    // Deletes at zero; the destructor releases the sink and the site and destroys the window.
    if (left == 0) delete this;
    return left;
  }

  // IOleObject
  HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override {
    // Releases the old site before taking the new one; passing null just drops the site.
    if (site_ != nullptr) site_->Release();
    site_ = site;
    if (site_ != nullptr) site_->AddRef();
    Log(site != nullptr ? "SetClientSite" : "SetClientSite(null)");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override {
    *out = site_;
    if (site_ != nullptr) site_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close(DWORD) override {
    Log("Close");
    // Closing only tears down the window; the sink and the site stay until the final Release or
    // SetClientSite(null).
    InPlaceDeactivate();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent,
                                   LPCRECT rect) override {
    // Only in-place activation with both a parent and a rectangle is supported; any other verb
    // gets E_NOTIMPL.
    if (verb != OLEIVERB_INPLACEACTIVATE || parent == nullptr || rect == nullptr) {
      return E_NOTIMPL;
    }
    // Logs the size, e.g. "DoVerb 152x112" for the rectangle (0,0)-(152,112).
    Log("DoVerb " + std::to_string(rect->right - rect->left) + "x" +
        std::to_string(rect->bottom - rect->top));
    if (window_ == nullptr) {
      // The first DoVerb creates the child window and passes this object as the creation
      // parameter, which WindowProc stores on WM_NCCREATE. Later calls only move the window
      // through SetObjectRects.
      window_ = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE, rect->left, rect->top,
                                rect->right - rect->left, rect->bottom - rect->top, parent, nullptr,
                                module_instance, this);
      return window_ != nullptr ? S_OK : E_FAIL;
    }
    return SetObjectRects(rect, rect);
  }
  HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override {
    *id = kFlashClassId;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override {
    *status = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleWindow, IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    *out = window_;
    return window_ != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override {
    if (window_ != nullptr) {
      // Clears the stored pointer before DestroyWindow, so messages sent during destruction,
      // including from the destructor, no longer reach this object.
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
      window_ = nullptr;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override {
    if (window_ != nullptr) {
      MoveWindow(window_, position->left, position->top, position->right - position->left,
                 position->bottom - position->top, TRUE);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

  // IPersistStreamInit
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { return GetUserClassID(id); }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override {
    Log("InitNew");
    return S_OK;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    // Only "SetVariable" is resolved, case-insensitively and only when asked for alone; the
    // properties below are reached by their fixed ids.
    if (count == 1 && lstrcmpiW(names[0], L"SetVariable") == 0) {
      ids[0] = kSetVariableId;
      return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT*, EXCEPINFO*, UINT*) override {
    // DISPPARAMS holds arguments last first, so rgvarg[1] is the variable name and rgvarg[0] its
    // value: SetVariable("a","b") logs "SetVariable a=b".
    if (id == kSetVariableId && (flags & DISPATCH_METHOD) != 0 && params->cArgs == 2 &&
        params->rgvarg[0].vt == VT_BSTR && params->rgvarg[1].vt == VT_BSTR) {
      Log("SetVariable " + Narrow(params->rgvarg[1].bstrVal) + "=" +
          Narrow(params->rgvarg[0].bstrVal));
      return S_OK;
    }
    // Anything else must be a property put of exactly one value, or it gets DISP_E_MEMBERNOTFOUND.
    if ((flags & DISPATCH_PROPERTYPUT) == 0 || params->cArgs != 1) return DISP_E_MEMBERNOTFOUND;
    const VARIANT& value = params->rgvarg[0];
    switch (id) {
      // Each case checks the value's type and logs it under the name shown; a wrong type gets
      // DISP_E_TYPEMISMATCH and nothing is logged.
      case 135:
        if (value.vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
        Log(std::string("Menu=") + (value.boolVal != VARIANT_FALSE ? "1" : "0"));
        return S_OK;
      case 137:
      case 170:
        if (value.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        Log((id == 137 ? "Scale=" : "FlashVars=") + Narrow(value.bstrVal));
        return S_OK;
      // A string for this id is taken as the movie path and loaded at once, inside this Invoke.
      case 102:
        if (value.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        LoadMovie(value.bstrVal);
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (iid != kFlashEventsId) {
      *out = nullptr;
      return CONNECT_E_NOCONNECTION;
    }
    *out = &events_;
    events_.AddRef();
    return S_OK;
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE carries the Control pointer given to CreateWindowExA; storing it here makes it
    // available for WM_PAINT and kRaiseCommands. Messages that come before it, or after
    // InPlaceDeactivate clears it, go to DefWindowProcA.
    if (message == WM_NCCREATE) {
      SetWindowLongPtrA(
          window, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams));
    }
    auto* control = reinterpret_cast<Control*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (control != nullptr) {
      if (message == WM_PAINT) return control->Paint(window);
      if (message == kRaiseCommands) return control->RaiseCommands();
    }
    return DefWindowProcA(window, message, wparam, lparam);
  }

 private:
  ~Control() {
    // The sink is dropped first so no event goes out during teardown, and the window is destroyed
    // before the site is released.
    events_.Drop();
    InPlaceDeactivate();
    if (site_ != nullptr) site_->Release();
    InterlockedDecrement(&live_objects);
  }

  void LoadMovie(const wchar_t* path) {
    Log("Movie=" + Narrow(path));
    // Logged before reading, so the figure measures when the path arrived, not when reading
    // finished.
    Log("MovieSetAfterMs=" + std::to_string(MillisecondsSinceProcessStart()));
    const std::vector<uint8_t> bytes = ReadMovieFile(path);
    CopyMovie(bytes);
    const auto movie = stub::testing::ParseStandInMovie(bytes);
    // Logs e.g. "MovieBytes=2048 parsed". An unreadable movie leaves the colour, the commands and
    // the loaded flag unchanged.
    Log("MovieBytes=" + std::to_string(bytes.size()) + (movie ? " parsed" : " unreadable"));
    if (!movie) return;
    const uint32_t rgb = movie->background;
    // Splits 0xRRGGBB into COLORREF order: 0x336699 becomes RGB(0x33, 0x66, 0x99).
    background_ = RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    movie_loaded_ = true;
    commands_ = movie->fscommands;
    // Only this path posts kRaiseCommands, so commands are raised only if the window exists when
    // the movie is set; otherwise both the repaint request and the post are skipped.
    if (window_ != nullptr) {
      InvalidateRect(window_, nullptr, TRUE);
      PostMessageA(window_, kRaiseCommands, 0, 0);
    }
  }

  LRESULT Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    // A new brush is made for each paint and deleted before returning.
    HBRUSH brush = CreateSolidBrush(background_);
    RECT client;
    GetClientRect(window, &client);
    FillRect(context, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    // The first paint after a movie tells the tests that the movie is on the screen.
    if (movie_loaded_ && !painted_) {
      painted_ = true;
      Log("Painted");
    }
    return 0;
  }

  LRESULT RaiseCommands() {
    for (const auto& [command, args] : commands_) {
      IDispatch* sink = events_.sink();
      // Checked for every command because the sink's handler may call Unadvise; once the sink is
      // gone, the remaining commands are skipped.
      if (sink == nullptr) break;
      VARIANT arguments[2];  // last first
      arguments[0].vt = VT_BSTR;
      arguments[0].bstrVal = Wide(args);
      arguments[1].vt = VT_BSTR;
      arguments[1].bstrVal = Wide(command);
      // Two positional arguments and no named ones; arguments[1], the command, is the first
      // parameter the sink sees.
      DISPPARAMS params = {arguments, nullptr, 2, 0};
      Log("FSCommand " + command + "," + args);
      sink->Invoke(kFSCommandEventId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                   nullptr, nullptr, nullptr);
      // The strings are freed as soon as Invoke returns, so a sink that keeps one must copy it.
      SysFreeString(arguments[0].bstrVal);
      SysFreeString(arguments[1].bstrVal);
    }
    return 0;
  }

  // Starts at 1 for whoever created the object; Factory::CreateInstance gives that reference up
  // after its query.
  LONG references_ = 1;
  ConnectionPoint events_;
  IOleClientSite* site_ = nullptr;
  HWND window_ = nullptr;
  COLORREF background_ = RGB(255, 255, 255);
  bool movie_loaded_ = false;
  bool painted_ = false;
  // Pairs of command and arguments from the last parsed movie, replaced on each successful load.
  std::vector<std::pair<std::string, std::string>> commands_;
};

// Makes Control objects; a single static instance serves every DllGetClassObject request.
class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory lives as long as the module, so reference counting does nothing and the returned
  // counts are fixed values.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    Control* control = new Control();
    // If the query fails, the following Release drops the count from 1 to 0 and deletes the
    // object; on success the caller holds the only reference.
    const HRESULT result = control->QueryInterface(iid, out);
    control->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The window class is registered once per process at load, before any DoVerb can create a window
  // of it.
  if (reason == DLL_PROCESS_ATTACH) {
    module_instance = instance;
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = &Control::WindowProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = kWindowClass;
    RegisterClassA(&window_class);
  }
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
  if (id != kFlashClassId) return CLASS_E_CLASSNOTAVAILABLE;
  // Answers through the static factory, whose QueryInterface takes no reference.
  return factory.QueryInterface(iid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  // A non-zero count means Control objects are still alive, so the module must stay loaded.
  return live_objects == 0 ? S_OK : S_FALSE;
}
