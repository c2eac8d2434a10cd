// The host of the Shockwave Flash control: a compact OLE container of our own (client site,
// in-place site and frame, event sink) that creates the control in place inside a parent window
// and fills the parent's client area. Properties go through the control's IDispatch with their
// dispatch ids and SetVariable with its id looked up by name, so no layout of the control's own
// interface is assumed. Texts cross between the system code page and wide strings here, through
// Common/code_page.h. Windows only.
#pragma once

#include <ocidl.h>
#include <ole2.h>
#include <windows.h>

#include <functional>
#include <string>

#include "Common/com_ptr_win.h"

namespace stub {

// Identifiers of the control.
extern const CLSID CLSID_ShockwaveFlash;
extern const IID DIID_ShockwaveFlashEvents;

enum FlashDispatchId : DISPID {
  kMovieDispatchId = 102,
  kMenuDispatchId = 135,
  kScaleDispatchId = 137,
  kFlashVarsDispatchId = 170,
  kFSCommandEventId = 150,
  kReadyStateChangeEventId = -609,
  kProgressEventId = 1958,
  kFlashCallEventId = 197,
};

class TShockwaveFlash {
 public:
  // Instantiates the control (in-process only) and activates it in place in `parent`. Raises
  // EOleSysError when any step of that fails: no player installed is one of them.
  explicit TShockwaveFlash(HWND parent);
  ~TShockwaveFlash();
  TShockwaveFlash(const TShockwaveFlash&) = delete;
  TShockwaveFlash& operator=(const TShockwaveFlash&) = delete;

  // The control's own window (null for a control without one).
  HWND Handle() const { return window_; }

  // Fits the control to its parent's client area.
  void AlignToParent();
  // The in-place activation again, with the control's current bounds.
  void ActivateInPlace();

  void SetMenu(bool enabled);
  void SetFlashVars(const std::string& vars);
  void SetMovie(const std::string& path);
  void SetScale(const std::string& mode);
  // Raises EOleSysError / EOleException when the control reports a failure.
  void SetVariable(const std::string& name, const std::string& value);

  // The control window's messages, seen before the control's own procedure.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);

  // The movie's FSCommand(command, arguments).
  std::function<void(const std::string&, const std::string&)> OnFSCommand;
  // Keys reaching the control, offered to the owning form first.
  std::function<void(WPARAM key)> OnKeyDown;

 private:
  class Site;
  class EventSink;

  void Create();
  void Teardown();
  void ConnectEvents();
  void Subclass();
  void PutProperty(DISPID id, VARIANT& value);
  void PutText(DISPID id, const std::string& text);
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void RaiseFSCommand(const std::string& command, const std::string& args);

  HWND parent_;
  RECT bounds_{};
  common::ComPtr<Site> site_;
  common::ComPtr<EventSink> sink_;
  common::ComPtr<IOleObject> object_;
  common::ComPtr<IDispatch> dispatch_;
  common::ComPtr<IConnectionPoint> events_;
  DWORD events_cookie_ = 0;
  HWND window_ = nullptr;
  WNDPROC original_proc_ = nullptr;
  bool menu_ = true;
};

}  // namespace stub
