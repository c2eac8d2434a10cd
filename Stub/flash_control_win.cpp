/*
 * Hosts the Shockwave Flash ActiveX control inside a parent window. The constructor creates the
 * control through COM, gives it Site as its client site, initializes it empty, takes its
 * IDispatch, connects EventSink to its event connection point, activates it in place over the
 * parent's client area and subclasses its window. If a step throws, Teardown undoes what was done.
 * Setters and SetVariable go through Invoke and turn failures into exceptions via CheckInvoke.
 * Site and EventSink point back to the host until Teardown detaches them.
 */
#include "Stub/flash_control_win.h"

#include <ocidl.h>
#include <olectl.h>

#include <memory>
#include <vector>

#include "Common/code_page.h"
#include "Stub/application_win.h"
#include "Stub/ole_error_win.h"

namespace stub {

const CLSID CLSID_ShockwaveFlash = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const IID DIID_ShockwaveFlashEvents = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Subclass stores the host pointer under this window property name, so the static SubclassProc can
// find the object for a window.
constexpr const char* kHostProperty = "FlareboxFlashHost";

// A wide string from the system code page, owned as a BSTR.
class Bstr {
 public:
  // SysAllocStringLen copies the characters, so `wide` may go at the end of the constructor. A
  // null result is raised as out of memory rather than handed to the control.
  explicit Bstr(const std::string& text) {
    const std::wstring wide = common::AnsiToWide(text);
    value_ = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (value_ == nullptr) throw EOleSysError(E_OUTOFMEMORY);
  }
  // Copying is deleted, so each BSTR is freed exactly once.
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return value_; }

 private:
  BSTR value_;
};

std::string ToAnsi(BSTR text) {
  // SysStringLen gives the stored length, so embedded NULs are kept. A null BSTR has length 0 and
  // gives an empty string.
  return common::WideToAnsi({text, SysStringLen(text)});
}

// An event argument as text: a string, a string by reference, or anything that converts.
std::string ArgumentText(const VARIANT& argument) {
  if (argument.vt == VT_BSTR) return ToAnsi(argument.bstrVal);
  // A by-reference string with a null pointer falls through to the general conversion.
  if (argument.vt == (VT_BSTR | VT_BYREF) && argument.pbstrVal != nullptr) {
    return ToAnsi(*argument.pbstrVal);
  }
  VARIANT converted;
  VariantInit(&converted);
  std::string text;
  // VariantChangeType writes into a separate VARIANT, so `argument` is not changed despite the
  // cast. An integer 5 becomes "5". On failure the text stays empty.
  if (SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&argument), 0, VT_BSTR))) {
    text = ToAnsi(converted.bstrVal);
  }
  // This frees the converted BSTR. After a failed change the VARIANT is still empty and clearing
  // it does nothing.
  VariantClear(&converted);
  return text;
}

// The control's own description of a failure, freeing what it handed over.
std::string TakeDescription(EXCEPINFO& info) {
  // The deferred fill-in must run before bstrDescription is read, or the description may still be
  // empty.
  if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
  std::string text = ToAnsi(info.bstrDescription);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  return text;
}

void CheckInvoke(HRESULT result, EXCEPINFO& info) {
  // DISP_E_EXCEPTION means the details are in `info`. Without a description, the error code comes
  // from info.scode, or from DISP_E_EXCEPTION itself when scode is 0.
  if (result == DISP_E_EXCEPTION) {
    std::string text = TakeDescription(info);
    if (text.empty()) throw EOleSysError(info.scode != 0 ? info.scode : result);
    throw EOleException(text);
  }
  // Every other result, success included, goes to OleCheck.
  OleCheck(result);
}

using common::ComPtr;

// The control's in-place object; null when it has none.
ComPtr<IOleInPlaceObject> InPlaceObject(const ComPtr<IOleObject>& object) {
  ComPtr<IOleInPlaceObject> in_place;
  // The HRESULT is ignored. A failed query leaves the holder null, and callers test it.
  object.QueryInterface(IID_IOleInPlaceObject, in_place);
  return in_place;
}

// Each helper below lets its interface go before the caller takes the next step.
HRESULT InitNew(const ComPtr<IOleObject>& object) {
  ComPtr<IPersistStreamInit> persist;
  const HRESULT asked = object.QueryInterface(IID_IPersistStreamInit, persist);
  // `persist` is released when the function returns, before the caller's next step.
  return FAILED(asked) ? asked : persist->InitNew();
}

HRESULT FindEvents(const ComPtr<IOleObject>& object, ComPtr<IConnectionPoint>& events) {
  ComPtr<IConnectionPointContainer> container;
  const HRESULT asked = object.QueryInterface(IID_IConnectionPointContainer, container);
  return FAILED(asked) ? asked
                       : container->FindConnectionPoint(DIID_ShockwaveFlashEvents, events.Put());
}

// Reference counting and the type-information stubs shared by the host's two COM objects. They
// live as long as the control holds them; the host only detaches itself.
class TDispatchObject : public IDispatch {
 public:
  // The count starts at 1 (references_), and that first reference belongs to the ComPtr the host
  // wraps around `new`.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    // The destructor is virtual and protected, so only the last Release deletes, and it deletes
    // the full derived object.
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }

 protected:
  virtual ~TDispatchObject() = default;

 private:
  // Starting at 1 rather than 0 means no AddRef is needed right after `new`.
  ULONG references_ = 1;
};

}  // namespace

// The container side the control talks to: client site, in-place site and frame in one object,
// and ambient properties through IDispatch.
class TShockwaveFlash::Site final : public IOleClientSite,
                                    public IOleInPlaceSite,
                                    public IOleInPlaceFrame,
                                    public TDispatchObject {
 public:
  explicit Site(TShockwaveFlash* host) : host_(host) {}
  void Detach() { host_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // IUnknown always maps to the IOleClientSite base, so identity comparisons give one pointer
    // for this object.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // Each pointer handed out carries its own reference, released by the caller.
    AddRef();
    return S_OK;
  }
  // Each COM base declares its own AddRef and Release. These overrides tie all of them to the
  // single count in TDispatchObject.
  ULONG STDMETHODCALLTYPE AddRef() override { return TDispatchObject::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return TDispatchObject::Release(); }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of both the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (out == nullptr) return E_POINTER;
    *out = host_ != nullptr ? host_->parent_ : nullptr;
    // After Detach there is no parent, and the control is told E_FAIL.
    return *out != nullptr ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override {
    // A detached site also answers E_POINTER, so the control gets no window context once the host
    // is gone.
    if (frame == nullptr || doc == nullptr || position == nullptr || clip == nullptr ||
        info == nullptr || host_ == nullptr) {
      return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer is handed to the caller and needs its own reference.
    AddRef();
    *doc = nullptr;
    *position = host_->bounds_;
    *clip = host_->bounds_;
    // The position and clip rectangles are both the host's bounds, so the control fills the
    // parent's client area. No accelerators are shared and the root ancestor stands as the frame
    // window.
    info->fMDIApp = FALSE;
    info->hwndFrame = GetAncestor(host_->parent_, GA_ROOT);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or status line to share.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override {
    return INPLACE_E_NOTOOLSPACE;
  }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE tells the control the key was not translated here.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDispatch: the ambient properties. The control runs in user mode, not in a designer.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (result == nullptr) return DISP_E_MEMBERNOTFOUND;
    // Only the user-mode ambient is answered. DISP_E_MEMBERNOTFOUND makes the control use its
    // default for every other ambient.
    if (id == DISPID_AMBIENT_USERMODE) {
      VariantInit(result);
      result->vt = VT_BOOL;
      result->boolVal = VARIANT_TRUE;
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  TShockwaveFlash* host_;
};

// The receiver of the control's events. Only the FSCommand event is connected.
class TShockwaveFlash::EventSink final : public TDispatchObject {
 public:
  explicit EventSink(TShockwaveFlash* host) : host_(host) {}
  void Detach() { host_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    // The events interface id is accepted as well, since the connection point may ask the sink for
    // it.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_ShockwaveFlashEvents) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    // Other events are acknowledged and ignored, and so is FSCommand once the sink is detached.
    if (id != kFSCommandEventId || host_ == nullptr) return S_OK;
    if (params == nullptr || params->cArgs != 2) return DISP_E_BADPARAMCOUNT;
    // Arguments arrive last first.
    const std::string command = ArgumentText(params->rgvarg[1]);
    const std::string args = ArgumentText(params->rgvarg[0]);
    // Guarded keeps any exception of the handler from crossing back into the control.
    TShockwaveFlash* host = host_;
    Guarded([&] { host->RaiseFSCommand(command, args); });
    return S_OK;
  }

 private:
  TShockwaveFlash* host_;
};

TShockwaveFlash::TShockwaveFlash(HWND parent) : parent_(parent) {
  // The bounds are read before Create, because in-place activation and GetWindowContext use them.
  GetClientRect(parent_, &bounds_);
  // Site and sink exist before Create, which hands both to the control.
  site_ = ComPtr<Site>(new Site(this));
  sink_ = ComPtr<EventSink>(new EventSink(this));
  try {
    Create();
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the partial setup is undone
    // here.
    Teardown();
    throw;
  }
}

void TShockwaveFlash::Create() {
  OleCheck(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                            reinterpret_cast<void**>(object_.Put())));
  // The site is set before InitNew, so the control can reach its container while it initializes.
  OleCheck(object_->SetClientSite(static_cast<IOleClientSite*>(site_.Get())));
  OleCheck(InitNew(object_));
  // Every property setter and SetVariable needs dispatch_.
  OleCheck(object_.QueryInterface(IID_IDispatch, dispatch_));
  ConnectEvents();
  ActivateInPlace();
  // Subclass comes last: the control's window exists only after in-place activation.
  Subclass();
}

void TShockwaveFlash::ConnectEvents() {
  OleCheck(FindEvents(object_, events_));
  // The cookie is kept for Unadvise. Teardown treats 0 as not connected.
  OleCheck(events_->Advise(sink_.Get(), &events_cookie_));
}

void TShockwaveFlash::ActivateInPlace() {
  // This reuses bounds_, so after AlignToParent it activates with the new rectangle.
  OleCheck(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, parent_, &bounds_));
}

void TShockwaveFlash::Subclass() {
  if (const auto in_place = InPlaceObject(object_)) {
    in_place->GetWindow(&window_);
  }
  // A control without a window is not subclassed, and Handle() stays null.
  if (window_ == nullptr) return;
  // The property is set before the procedure is swapped, so the first message through SubclassProc
  // finds the host.
  SetPropA(window_, kHostProperty, this);
  original_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
}

TShockwaveFlash::~TShockwaveFlash() {
  Teardown();
}

void TShockwaveFlash::Teardown() {
  // The old procedure is restored before the property is removed. The other order would let a
  // message reach SubclassProc without a host and end in DefWindowProcW.
  if (window_ != nullptr && original_proc_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_proc_));
    RemovePropA(window_, kHostProperty);
  }
  window_ = nullptr;
  original_proc_ = nullptr;
  if (events_) {
    // A cookie of 0 means Advise never succeeded, so there is nothing to unadvise.
    if (events_cookie_ != 0) events_->Unadvise(events_cookie_);
    events_.Reset();
  }
  dispatch_.Reset();
  // The control is deactivated in place, closed without saving and then loses its client site,
  // which drops its reference to Site, before the host releases it.
  if (object_) {
    if (const auto in_place = InPlaceObject(object_)) in_place->InPlaceDeactivate();
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_.Reset();
  }
  if (sink_) {
    // The control may still hold Site and the sink after this. Detaching first makes their later
    // callbacks do nothing with the destroyed host.
    sink_->Detach();
    sink_.Reset();
  }
  if (site_) {
    site_->Detach();
    site_.Reset();
  }
}

void TShockwaveFlash::AlignToParent() {
  GetClientRect(parent_, &bounds_);
  // Without an in-place object only bounds_ changes.
  if (const auto in_place = InPlaceObject(object_)) in_place->SetObjectRects(&bounds_, &bounds_);
}

void TShockwaveFlash::PutProperty(DISPID id, VARIANT& value) {
  // A property put needs DISPID_PROPERTYPUT as the name of its single argument. SetMenu(false)
  // sends one VT_BOOL VARIANT_FALSE named so.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {&value, &named, 1, 1};
  EXCEPINFO info = {};
  UINT bad_argument = 0;
  CheckInvoke(dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                                nullptr, &info, &bad_argument),
              info);
}

void TShockwaveFlash::PutText(DISPID id, const std::string& text) {
  // The VARIANT only borrows the BSTR. `wide` frees it after PutProperty returns, so no
  // VariantClear follows.
  Bstr wide(text);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = wide.get();
  PutProperty(id, value);
}

void TShockwaveFlash::SetMenu(bool enabled) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = enabled ? VARIANT_TRUE : VARIANT_FALSE;
  PutProperty(kMenuDispatchId, value);
  // menu_ changes only after a put that did not throw. WindowProc reads it for right clicks.
  menu_ = enabled;
}

void TShockwaveFlash::SetFlashVars(const std::string& vars) {
  PutText(kFlashVarsDispatchId, vars);
}

void TShockwaveFlash::SetMovie(const std::string& path) {
  PutText(kMovieDispatchId, path);
}

void TShockwaveFlash::SetScale(const std::string& mode) {
  PutText(kScaleDispatchId, mode);
}

void TShockwaveFlash::SetVariable(const std::string& name, const std::string& value) {
  // GetIDsOfNames takes non-const name pointers, hence the mutable array. The id is looked up on
  // every call.
  wchar_t method_name[] = L"SetVariable";
  LPOLESTR names[] = {method_name};
  DISPID id = 0;
  OleCheck(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id));
  Bstr wide_name(name);
  Bstr wide_value(value);
  // Dispatch arguments go in reverse: [0] holds the value and [1] the name, so the method receives
  // (name, value).
  VARIANT arguments[2];  // last first
  VariantInit(&arguments[0]);
  arguments[0].vt = VT_BSTR;
  arguments[0].bstrVal = wide_value.get();
  VariantInit(&arguments[1]);
  arguments[1].vt = VT_BSTR;
  arguments[1].bstrVal = wide_name.get();
  // A method call takes no named arguments.
  DISPPARAMS params = {arguments, nullptr, 2, 0};
  EXCEPINFO info = {};
  UINT bad_argument = 0;
  CheckInvoke(dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                nullptr, &info, &bad_argument),
              info);
}

void TShockwaveFlash::RaiseFSCommand(const std::string& command, const std::string& args) {
  // With no handler set, the command is dropped.
  if (OnFSCommand) OnFSCommand(command, args);
}

LRESULT CALLBACK TShockwaveFlash::SubclassProc(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  // The host comes from the window property. A null host sends the message to DefWindowProcW.
  return GuardedWindowProc(static_cast<TShockwaveFlash*>(GetPropA(window, kHostProperty)), window,
                           message, wparam, lparam, DefWindowProcW);
}

LRESULT TShockwaveFlash::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // With the menu off a right click shows nothing at all: no popup menu is ever assigned.
  if (message == WM_RBUTTONDOWN && !menu_) return 0;
  // The owner's handler runs first, but the key still goes on to the control.
  if (message == WM_KEYDOWN && OnKeyDown) OnKeyDown(wparam);
  // Every message not swallowed above reaches the control's original procedure.
  return CallWindowProcW(original_proc_, window_, message, wparam, lparam);
}

}  // namespace stub
