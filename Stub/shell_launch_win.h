// Launching through the shell: a program, a document or a URL. Windows only.
#pragma once

#include <string>

namespace stub {

// Opens `target` with its default verb and returns at once; failures are silent (the shell shows
// no box of its own either). Nothing happens for an empty text.
void ShellOpen(const std::string& target);

// Launches `file` and waits, handling window messages, until the started process has ended or
// the application is asked to terminate. A failed launch skips the wait.
void RunAndWait(const std::string& file, const std::string& parameters, int show_command);

}  // namespace stub
