// One reference to a COM object, given back when the holder goes. Windows only.
#pragma once

#include <unknwn.h>

#include <utility>

namespace common {

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller already owns (an object just made with new).
  explicit ComPtr(Interface* owned) : pointer_(owned) {}
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = std::exchange(other.pointer_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* Get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // Where a creating call writes the new reference; what was held is given back first. A
  // failing call leaves null there, as COM has every such call do.
  Interface** Put() {
    Reset();
    return &pointer_;
  }

  // Cleared before the release, so that nothing the release sets off finds it still held.
  void Reset() {
    if (Interface* const held = std::exchange(pointer_, nullptr)) held->Release();
  }

  // The object's interface `iid`, asked into `out`.
  template <typename Other>
  HRESULT QueryInterface(REFIID iid, ComPtr<Other>& out) const {
    return pointer_->QueryInterface(iid, reinterpret_cast<void**>(out.Put()));
  }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace common
