// The 24 kernel32 file functions patched while a file storage handler lives: paths in
// the shadow directory that name archive entries are served from the archive behind
// real handles of the placeholder file; everything else reaches the real functions.
#pragma once

#include <span>

#include "hooking/code_hook_win.h"

namespace infs {

struct RedirectedFunction {
  const char* name;
  const void* replacement;
  vx::HookSlot* real;  // the real function while redirected
};

// In installation order.
std::span<const RedirectedFunction> RedirectedFunctions();

// Patches every function kernel32 exports from the table, in one batch (the other threads
// are held still once); one that cannot be patched stays as it is.
void InstallFileRedirection();
// Puts every patched function back, last first.
void RemoveFileRedirection();

}  // namespace infs
