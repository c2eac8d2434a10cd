// The movie's FSCommands: which command a text names, how its arguments split into fields, which
// reply goes back. Everything the commands do to the machine (dialogs, registry, clipboard,
// launching, the control) is behind TFSCommandHost, so the routing itself is portable.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace stub {

struct TFileDialogRequest {
  std::string title;
  std::string filter;  // description and pattern pairs separated by vertical bars
  std::string default_extension;
  std::string initial_file;  // empty: the dialog starts without a file name
};

class TFSCommandHost {
 public:
  virtual ~TFSCommandHost() = default;

  // Dialogs; each returns after it closed. Cancelled: "" (or none for the colour).
  virtual std::string OpenFileDialog(const TFileDialogRequest& request) = 0;
  // With the overwrite question.
  virtual std::string SaveFileDialog(const TFileDialogRequest& request) = 0;
  // The chosen folder with a trailing backslash.
  virtual std::string SelectFolder(const std::string& caption, const std::string& root) = 0;
  // Platform colour values (0x00BBGGRR).
  virtual std::optional<uint32_t> SelectColour(uint32_t initial) = 0;
  virtual bool FileExists(const std::string& path) = 0;

  // String values under a registry key of the current user. Reading a missing key or value
  // gives ""; a value of another type raises the registry accessor's error.
  virtual std::string ReadStoredText(const std::string& key, const std::string& name) = 0;
  // Creates the key when missing; silent when it can be neither opened nor created.
  virtual void WriteStoredText(const std::string& key, const std::string& name,
                               const std::string& text) = 0;
  // Removes the key with everything beneath it, when it exists.
  virtual void DeleteStore(const std::string& key) = 0;

  // "" when the clipboard holds no text.
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;

  // On the active control.
  virtual void SetScale(const std::string& mode) = 0;
  // A failure reported by the control is raised.
  virtual void SetMovieVariable(const std::string& name, const std::string& value) = 0;

  // A program, document or URL through the shell; silent on failure.
  virtual void ShellOpen(const std::string& target) = 0;
  virtual void Quit() = 0;
};

// The movie's persistent store: the vendor key followed by the project identifier. None when the
// identifier is empty or holds a backslash: the key would then be the vendor key itself or
// another project's, and the store must never reach outside the project's own key.
std::optional<std::string> ProjectStoreKey(std::string_view project_id);

class TFSCommandBridge {
 public:
  TFSCommandBridge(TFSCommandHost& host, std::string_view project_id);

  // `command` and `args` as the control raised them (system code page).
  void Dispatch(std::string_view command, std::string_view args);

 private:
  void DialogCommand(std::string_view name, std::string_view args);
  // Shows a dialog through `show` and, once it closed, sets `variable` to its answer.
  void ShowDialogAndReply(const std::string& variable, const std::function<std::string()>& show);
  void OpenFile(std::string_view args);
  void SaveFile(std::string_view args);
  void SelectDirectory(std::string_view args);
  void SelectColour(std::string_view args);
  void StorageCommand(std::string_view name, std::string_view args);
  void ClipboardCommand(std::string_view name, std::string_view args);
  void AllowScale(std::string_view args);

  TFSCommandHost& host_;
  std::optional<std::string> store_key_;
  // A command raised while one of our dialogs is open (the movie keeps playing behind it).
  bool dialog_open_ = false;
};

}  // namespace stub
