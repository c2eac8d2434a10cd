/*
 * Routes FSCommand text from the movie to TFSCommandHost calls. Dispatch trims both parts,
 * lowercases the command in ASCII and picks a handler by prefix or exact name. Each handler splits
 * its arguments on commas, drops the command silently on a wrong field count, and calls the host.
 * The dialog commands share dialog_open_, which is set only while a dialog is showing, and send
 * their answer back as the movie variable named in the last field. Storage commands run only when
 * the project identifier gave a store key.
 */
#include "saver/fscommand_bridge.h"

#include <vector>

#include "Common/str_tools.h"
#include "saver/fscommand_colour.h"
#include "saver/stub_globals.h"

namespace stub {
namespace {

using Fields = std::vector<std::string>;

constexpr std::string_view kDialogPrefix = "dialog.";
constexpr std::string_view kStoragePrefix = "storage.";
constexpr std::string_view kClipboardPrefix = "clipboard.";

Fields SplitArgs(std::string_view args) {
  Fields fields;
  common::SplitString(args, ',', fields);
  return fields;
}

// Commands are plain ASCII words: other letters never match one anyway.
std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Marks one of our dialogs as open for as long as it lives.
class DialogScope {
 public:
  // The flag is cleared in the destructor, so it goes back to false even when the dialog call
  // throws.
  explicit DialogScope(bool& open) : open_(open) { open_ = true; }
  ~DialogScope() { open_ = false; }
  DialogScope(const DialogScope&) = delete;
  DialogScope& operator=(const DialogScope&) = delete;

 private:
  bool& open_;
};

TFileDialogRequest FileDialogRequest(const Fields& fields) {
  // Needs at least four fields; both callers have already checked for five, the fifth being the
  // reply variable.
  return {fields[0], fields[1], fields[2], fields[3]};
}

}  // namespace

std::optional<std::string> ProjectStoreKey(std::string_view project_id) {
  // Example: "abc" gives the vendor key, a backslash and "abc"; "" and "a\b" give none.
  if (project_id.empty() || project_id.find('\\') != std::string_view::npos) return std::nullopt;
  return std::string(kVendorKey) + "\\" + std::string(project_id);
}

TFSCommandBridge::TFSCommandBridge(TFSCommandHost& host, std::string_view project_id)
    : host_(host), store_key_(ProjectStoreKey(project_id)) {}

void TFSCommandBridge::Dispatch(std::string_view raw_command, std::string_view raw_args) {
  // Only the command is lowercased, so "Dialog.OpenFile" matches while the arguments keep their
  // case.
  const std::string command = AsciiLower(common::TrimBlanks(raw_command));
  const std::string_view args = common::TrimBlanks(raw_args);
  const std::string_view name = command;
  if (name.starts_with(kDialogPrefix)) {
    DialogCommand(name.substr(kDialogPrefix.size()), args);
  } else if (name.starts_with(kStoragePrefix)) {
    StorageCommand(name.substr(kStoragePrefix.size()), args);
  } else if (name.starts_with(kClipboardPrefix)) {
    ClipboardCommand(name.substr(kClipboardPrefix.size()), args);
  } else if (name == "allowscale") {
    AllowScale(args);
  } else if (name == "exec") {
    // Any text not matched by one of these branches is ignored.
    host_.ShellOpen(std::string(args));
  } else if (name == "quit") {
    host_.Quit();
  }
}

void TFSCommandBridge::DialogCommand(std::string_view name, std::string_view args) {
  // A dialog command that arrives while one of our dialogs is open is dropped, not queued.
  if (dialog_open_) return;
  if (name == "openfile") {
    OpenFile(args);
  } else if (name == "savefile") {
    SaveFile(args);
  } else if (name == "selectdirectory") {
    SelectDirectory(args);
  } else if (name == "selectcolor") {
    SelectColour(args);
  }
}

void TFSCommandBridge::ShowDialogAndReply(const std::string& variable,
                                          const std::function<std::string()>& show) {
  std::string answer;
  {
    DialogScope scope(dialog_open_);
    answer = show();
  }
  // The reply is set after the scope has closed, so dialog_open_ is already false when the control
  // runs SetMovieVariable.
  host_.SetMovieVariable(variable, answer);
}

void TFSCommandBridge::OpenFile(std::string_view args) {
  Fields fields = SplitArgs(args);
  if (fields.size() != 5) return;
  // A starting file that does not exist is cleared, so the dialog opens without a file name.
  if (!fields[3].empty() && !host_.FileExists(fields[3])) fields[3].clear();
  ShowDialogAndReply(fields[4], [&] { return host_.OpenFileDialog(FileDialogRequest(fields)); });
}

void TFSCommandBridge::SaveFile(std::string_view args) {
  const Fields fields = SplitArgs(args);
  if (fields.size() != 5) return;
  ShowDialogAndReply(fields[4], [&] { return host_.SaveFileDialog(FileDialogRequest(fields)); });
}

void TFSCommandBridge::SelectDirectory(std::string_view args) {
  const Fields fields = SplitArgs(args);
  if (fields.size() != 3) return;
  ShowDialogAndReply(fields[2], [&] { return host_.SelectFolder(fields[0], fields[1]); });
}

void TFSCommandBridge::SelectColour(std::string_view args) {
  const Fields fields = SplitArgs(args);
  if (fields.size() != 2) return;
  // A malformed colour is reported before any dialog opens.
  const uint32_t initial = PlatformColourFromRrggbb(fields[0]);
  ShowDialogAndReply(fields[1], [&] {
    const std::optional<uint32_t> chosen = host_.SelectColour(initial);
    // A cancelled colour dialog replies with an empty string.
    return chosen ? RrggbbFromPlatformColour(*chosen) : std::string();
  });
}

void TFSCommandBridge::StorageCommand(std::string_view name, std::string_view args) {
  // Without a store key every storage command is ignored.
  if (!store_key_) return;
  if (name == "get") {
    const Fields fields = SplitArgs(args);
    if (fields.size() != 2) return;
    const std::string text = host_.ReadStoredText(*store_key_, fields[0]);
    host_.SetMovieVariable(fields[1], text);
  } else if (name == "set") {
    const Fields fields = SplitArgs(args);
    // A text that holds a comma splits into more than two fields, so it is never stored.
    if (fields.size() != 2) return;
    host_.WriteStoredText(*store_key_, fields[0], fields[1]);
  } else if (name == "clear") {
    host_.DeleteStore(*store_key_);
  }
}

void TFSCommandBridge::ClipboardCommand(std::string_view name, std::string_view args) {
  if (name == "gettext") {
    const std::string text = host_.ClipboardText();
    // The whole argument text is the variable name; it is not split.
    host_.SetMovieVariable(std::string(args), text);
  } else if (name == "settext") {
    host_.SetClipboardText(std::string(args));
  }
}

void TFSCommandBridge::AllowScale(std::string_view args) {
  // Only "false", in any ASCII case, turns scaling off; any other text sets kDefaultScaleMode.
  host_.SetScale(AsciiLower(args) == "false" ? "noScale" : kDefaultScaleMode);
}

}  // namespace stub
