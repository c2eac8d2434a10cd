// The OLE system error: a failing HRESULT from the system's OLE functions, raised as an
// exception. Creating the Flash control raises it when the control cannot be instantiated.
#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace stub {

class EOleSysError : public std::runtime_error {
 public:
  explicit EOleSysError(HRESULT code);
  HRESULT code() const { return code_; }

 private:
  HRESULT code_;
};

// Raises EOleSysError for a failing `code`.
inline void OleCheck(HRESULT code) {
  if (FAILED(code)) throw EOleSysError(code);
}

// A failure the control itself reported, with its own description.
class EOleException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace stub
