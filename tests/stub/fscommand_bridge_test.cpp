/*
 * Tests the dispatcher that turns a movie's text commands into host calls. Each test passes a
 * command name and a comma-separated argument string to TFSCommandBridge::Dispatch, then compares
 * the exact sequence of host calls it produced. FakeHost implements TFSCommandHost by recording
 * each call as a string. It keeps its registry and clipboard in memory, so a later command in a
 * test sees what an earlier one wrote. Dialog calls go through RunDialog, which can fire a
 * one-shot callback to simulate the movie raising commands while a dialog is open.
 */
#include "saver/fscommand_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

#include "saver/saver_mode.h"

namespace stub {
namespace {

using Calls = std::vector<std::string>;

// Project id handed to the fixture's bridge; kStoreKey is the key the bridge is expected to build
// from it, which is a fixed prefix, a backslash and the id unchanged.
constexpr const char* kProjectId = "{6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}";
constexpr const char* kStoreKey = "SOFTWARE\\Flarebox\\{6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}";

// Writes down every call the bridge makes of the platform; registry and clipboard are kept in
// memory so that a later command sees what an earlier one did.
class FakeHost final : public TFSCommandHost {
 public:
  std::string OpenFileDialog(const TFileDialogRequest& r) override {
    Record("OpenFile(" + Request(r) + ")");
    return RunDialog();
  }
  std::string SaveFileDialog(const TFileDialogRequest& r) override {
    Record("SaveFile(" + Request(r) + ")");
    return RunDialog();
  }
  std::string SelectFolder(const std::string& caption, const std::string& root) override {
    Record("Folder(" + caption + "|" + root + ")");
    return RunDialog();
  }
  // Logs the initial value as six upper-case hex digits in platform byte order. An empty
  // dialog_result counts as a cancel and gives nullopt; otherwise the reply is colour_choice when
  // set, else the initial value unchanged.
  std::optional<uint32_t> SelectColour(uint32_t initial) override {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", initial);
    Record(std::string("Colour(") + text + ")");
    if (RunDialog().empty()) return std::nullopt;
    return colour_choice ? *colour_choice : initial;
  }
  bool FileExists(const std::string& path) override {
    Record("Exists(" + path + ")");
    return std::find(existing_files.begin(), existing_files.end(), path) != existing_files.end();
  }
  std::string ReadStoredText(const std::string& key, const std::string& name) override {
    Record("Read(" + key + "|" + name + ")");
    // The name "binary" simulates a stored value of the wrong type, so a test can check that a
    // store error escapes Dispatch.
    if (name == "binary") throw std::runtime_error("Invalid data type for 'binary'");
    const auto found = registry.find(key + "|" + name);
    return found == registry.end() ? "" : found->second;
  }
  void WriteStoredText(const std::string& key, const std::string& name,
                       const std::string& text) override {
    Record("Write(" + key + "|" + name + "|" + text + ")");
    registry[key + "|" + name] = text;
  }
  void DeleteStore(const std::string& key) override {
    Record("Delete(" + key + ")");
    // Removes by the prefix "key|" rather than "key", so a key that merely starts with the same
    // text (say "AB|x" when clearing "A") survives.
    std::erase_if(registry, [&](const auto& entry) { return entry.first.starts_with(key + "|"); });
  }
  std::string ClipboardText() override {
    Record("GetClipboard");
    return clipboard;
  }
  void SetClipboardText(const std::string& text) override {
    Record("SetClipboard(" + text + ")");
    clipboard = text;
  }
  void SetScale(const std::string& mode) override { Record("Scale(" + mode + ")"); }
  void SetMovieVariable(const std::string& name, const std::string& value) override {
    Record("Var(" + name + "=" + value + ")");
    // Throws only after recording, so the log still shows that the reply was attempted.
    if (reply_fails) throw std::runtime_error("the control refused the variable");
  }
  void ShellOpen(const std::string& target) override { Record("Open(" + target + ")"); }
  void Quit() override { Record("Quit"); }

  // Hands back the log and leaves it empty, which is how Run isolates one command's calls.
  Calls TakeCalls() { return std::exchange(calls, {}); }

  Calls calls;
  std::map<std::string, std::string> registry;
  std::string clipboard;
  std::vector<std::string> existing_files;
  // Every dialog returns this path until a test changes it; setting it to "" makes the next dialog
  // a cancel.
  std::string dialog_result = "C:\\chosen";  // "" is a cancelled dialog
  std::optional<uint32_t> colour_choice;
  bool reply_fails = false;
  // Runs while a dialog is open (the movie goes on raising commands behind it).
  std::function<void()> while_dialog_open;

 private:
  void Record(std::string call) { calls.push_back(std::move(call)); }
  static std::string Request(const TFileDialogRequest& r) {
    return r.title + "|" + r.filter + "|" + r.default_extension + "|" + r.initial_file;
  }
  std::string RunDialog() {
    // Clears the callback before calling it, so a dialog opened from inside the callback doesn't
    // run it again, and each assignment fires once.
    if (while_dialog_open) std::exchange(while_dialog_open, nullptr)();
    return dialog_result;
  }
};

// One dispatch: the command, its raw argument string and the exact host calls expected, in order.
struct Case {
  std::string command;
  std::string args;
  Calls calls;
};

class FSCommandBridgeTest : public ::testing::Test {
 protected:
  // Drops calls left over from earlier setup, such as seeding the clipboard, so the result holds
  // only what this one Dispatch did.
  Calls Run(const std::string& command, const std::string& args) {
    host_.TakeCalls();
    bridge_.Dispatch(command, args);
    return host_.TakeCalls();
  }

  void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      // The streamed command and arguments name the failing case, since all cases share one
      // assertion.
      EXPECT_EQ(Run(c.command, c.args), c.calls) << c.command << " \"" << c.args << "\"";
    }
  }

  FakeHost host_;
  // Declared after host_, so host_ is constructed before the bridge that receives it.
  TFSCommandBridge bridge_{host_, kProjectId};
};

// Command names are matched after trimming and lower-casing. Fields are split on commas and each
// is trimmed (" Score , Var " gives Score and Var). Whole-argument commands such as
// clipboard.settext and exec are trimmed but keep their inner commas and spaces.
TEST_F(FSCommandBridgeTest, CommandsAreLowerCasedAndTrimmedWhileArgumentsKeepTheirCase) {
  host_.clipboard = "On the Clipboard";
  const std::vector<Case> cases = {
      {"Storage.Set", "Score,MiXeD", {std::string("Write(") + kStoreKey + "|Score|MiXeD)"}},
      {"  STORAGE.GET  ",
       " Score , Var ",
       {std::string("Read(") + kStoreKey + "|Score)", "Var(Var=MiXeD)"}},
      {"CLIPBOARD.GETTEXT", "Reply", {"GetClipboard", "Var(Reply=On the Clipboard)"}},
      {"Clipboard.SetText", "  Hello, World  ", {"SetClipboard(Hello, World)"}},
      {"EXEC", "  C:\\Tools\\Run Me.exe  ", {"Open(C:\\Tools\\Run Me.exe)"}},
      {"Quit", "ignored,args", {"Quit"}},
      {" quit ", "", {"Quit"}},
      {"AllowScale", "false", {"Scale(noScale)"}},
  };
  ExpectCases(cases);
}

// Each rule takes an exact command name and an exact field count; anything else makes no host call
// at all, not even a reply.
TEST_F(FSCommandBridgeTest, UnknownCommandsAndWrongFieldCountsDoNothingAtAll) {
  const std::vector<Case> cases = {
      {"", "", {}},
      {"dialog.", "a,b", {}},
      {"dialog.unknown", "a,b", {}},
      {"dialog.openfile", "t,f,e,i", {}},      // four fields
      {"dialog.openfile", "t,f,e,i,v,x", {}},  // six
      {"dialog.savefile", "", {}},
      {"dialog.selectdirectory", "c,r", {}},
      {"dialog.selectcolor", "FF0000", {}},
      {"dialog.selectcolor", "FF0000,v,w", {}},
      {"storage", "score,10", {}},       // no dot: no rule
      {"storage.set", "note,a, b", {}},  // a comma in the text makes three fields
      {"storage.set", "score", {}},
      {"storage.get", "score", {}},
      {"storage.get", "", {}},
      {"storage.remove", "score", {}},
      {"clipboard.copy", "x", {}},
      {"allowscale2", "false", {}},
      {"quitnow", "", {}},
      {"exec.now", "x", {}},
      {"fscommand:quit", "", {}},
  };
  ExpectCases(cases);
}

// Only the trimmed whole argument "false", in any case, gives noScale. "0", "true", the empty
// string and "false,x" all give showAll.
TEST_F(FSCommandBridgeTest, AllowScaleTurnsScalingOffOnlyForFalseInAnyCase) {
  const std::vector<Case> cases = {
      {"allowscale", "FALSE", {"Scale(noScale)"}},   {"allowscale", "FaLsE", {"Scale(noScale)"}},
      {"allowscale", " false ", {"Scale(noScale)"}}, {"allowscale", "true", {"Scale(showAll)"}},
      {"allowscale", "0", {"Scale(showAll)"}},       {"allowscale", "", {"Scale(showAll)"}},
      {"allowscale", "false,x", {"Scale(showAll)"}},
  };
  ExpectCases(cases);
}

TEST_F(FSCommandBridgeTest, StoreKeepsTextsUnderTheProjectKeyUntilCleared) {
  const std::string read = std::string("Read(") + kStoreKey + "|score)";
  // Reading a name never stored replies with an empty value rather than skipping the reply.
  EXPECT_EQ(Run("storage.get", "score,var"), (Calls{read, "Var(var=)"}));
  EXPECT_EQ(Run("storage.set", "score,10"),
            (Calls{std::string("Write(") + kStoreKey + "|score|10)"}));
  EXPECT_EQ(Run("storage.get", "score,var"), (Calls{read, "Var(var=10)"}));
  // Three fields don't match storage.set's two, so nothing is written and 10 stays.
  EXPECT_EQ(Run("storage.set", "score,1,2"), Calls{});
  // storage.clear ignores its arguments and deletes the whole project key, so the next get sees
  // nothing.
  EXPECT_EQ(Run("storage.clear", "whatever, it says"),
            (Calls{std::string("Delete(") + kStoreKey + ")"}));
  EXPECT_EQ(Run("storage.get", "score,var"), (Calls{read, "Var(var=)"}));
  // A comma at the very end adds no field, so there is no way to store an empty text.
  EXPECT_EQ(Run("storage.set", "blank,"), Calls{});
}

// A read error from the host propagates out of Dispatch, and no Var call follows.
TEST_F(FSCommandBridgeTest, StoreErrorsTravelOutAndNoReplyIsSent) {
  EXPECT_THROW(Run("storage.get", "binary,var"), std::runtime_error);
  // The throw skipped Run's second TakeCalls, so the log still holds the one read.
  EXPECT_EQ(host_.TakeCalls(), (Calls{std::string("Read(") + kStoreKey + "|binary)"}));
}

// ProjectStoreKey yields a key only for a usable id. The empty id and each id here that contains a
// backslash yield none.
TEST(FSCommandStore, KeyIsTheProjectsOwnOrNone) {
  EXPECT_EQ(ProjectStoreKey(kProjectId), kStoreKey);
  EXPECT_EQ(ProjectStoreKey(""), std::nullopt);              // the vendor key itself
  EXPECT_EQ(ProjectStoreKey("{other}\\sub"), std::nullopt);  // another project's sub-key
  EXPECT_EQ(ProjectStoreKey("\\"), std::nullopt);
  EXPECT_EQ(ProjectStoreKey("x\\"), std::nullopt);
}

TEST(FSCommandStore, WithoutAProjectKeyStorageCommandsTouchNothing) {
  // Each of these ids gives no store key, so the storage commands below must reach no host method.
  for (const char* id : {"", "..\\Other", "\\", "{id}\\"}) {
    FakeHost host;
    TFSCommandBridge bridge(host, id);
    bridge.Dispatch("storage.clear", "");
    bridge.Dispatch("storage.set", "score,10");
    bridge.Dispatch("storage.get", "score,var");
    EXPECT_EQ(host.calls, Calls{}) << "project id \"" << id << "\"";
    // Commands other than storage still work.
    bridge.Dispatch("quit", "");
    // Only the quit from this pass is logged, because the storage commands added nothing.
    EXPECT_EQ(host.calls, Calls{"Quit"});
  }
}

// clipboard.gettext uses its whole trimmed argument as the variable name, commas included; an
// empty clipboard still sends a reply, with an empty value.
TEST_F(FSCommandBridgeTest, ClipboardGetTextTakesTheWholeArgumentAsTheVariableName) {
  host_.clipboard = "pasted";
  EXPECT_EQ(Run("clipboard.gettext", " a,b , c "), (Calls{"GetClipboard", "Var(a,b , c=pasted)"}));
  EXPECT_EQ(Run("clipboard.settext", "one,two"), (Calls{"SetClipboard(one,two)"}));
  EXPECT_EQ(Run("clipboard.gettext", "v"), (Calls{"GetClipboard", "Var(v=one,two)"}));
  host_.clipboard.clear();
  EXPECT_EQ(Run("clipboard.gettext", "v"), (Calls{"GetClipboard", "Var(v=)"}));
}

// The five fields are title, filter, default extension, initial file and variable. The initial
// file is checked with FileExists and passed on only when it exists; a blank one is not checked at
// all.
TEST_F(FSCommandBridgeTest, OpenFileStartsAtTheInitialFileOnlyWhenItExists) {
  host_.existing_files = {"C:\\there.txt"};
  EXPECT_EQ(
      Run("Dialog.OpenFile", "Pick one, Text|*.txt|All|*.* ,txt, C:\\there.txt ,Path"),
      (Calls{"Exists(C:\\there.txt)", "OpenFile(Pick one|Text|*.txt|All|*.*|txt|C:\\there.txt)",
             "Var(Path=C:\\chosen)"}));
  EXPECT_EQ(Run("dialog.openfile", "t,f,e,C:\\missing.txt,v"),
            (Calls{"Exists(C:\\missing.txt)", "OpenFile(t|f|e|)", "Var(v=C:\\chosen)"}));
  // A blank fourth field is still a field: five of them, and no file name.
  EXPECT_EQ(Run("dialog.openfile", "t,f,e, ,v"), (Calls{"OpenFile(t|f|e|)", "Var(v=C:\\chosen)"}));
  host_.dialog_result = "";
  // A cancel (empty result) still replies, setting the variable to an empty value; blank fields
  // reach the dialog as empty strings.
  EXPECT_EQ(Run("dialog.openfile", ",,,,v"), (Calls{"OpenFile(|||)", "Var(v=)"}));
}

// Unlike openfile, savefile passes the initial file straight through, with no FileExists call.
TEST_F(FSCommandBridgeTest, SaveFileKeepsTheInitialFileWhetherOrNotItExists) {
  EXPECT_EQ(Run("dialog.savefile", "Save,Text|*.txt,txt,C:\\new.txt,Out"),
            (Calls{"SaveFile(Save|Text|*.txt|txt|C:\\new.txt)", "Var(Out=C:\\chosen)"}));
  host_.dialog_result = "";
  EXPECT_EQ(Run("dialog.savefile", "Save,,,,Out"), (Calls{"SaveFile(Save|||)", "Var(Out=)"}));
}

// Three fields: caption, root and variable. The chosen folder goes back verbatim, trailing
// backslash included.
TEST_F(FSCommandBridgeTest, SelectDirectoryRepliesWithTheChosenFolder) {
  host_.dialog_result = "C:\\Data\\";
  EXPECT_EQ(Run("dialog.selectdirectory", "Where?,C:\\Data,dir"),
            (Calls{"Folder(Where?|C:\\Data)", "Var(dir=C:\\Data\\)"}));
  host_.dialog_result = "";
  EXPECT_EQ(Run("dialog.selectdirectory", "Where?,,dir"), (Calls{"Folder(Where?|)", "Var(dir=)"}));
}

TEST_F(FSCommandBridgeTest, SelectColorConvertsBothWays) {
  // The fake confirms the initial colour unchanged unless told otherwise.
  EXPECT_EQ(Run("dialog.selectcolor", "FF0000,c"), (Calls{"Colour(0000FF)", "Var(c=FF0000)"}));
  // Worked example: "f00" is not six characters, so it converts to black, the dialog opens on
  // 000000 and, with no choice set, the reply is 000000.
  EXPECT_EQ(Run("dialog.selectcolor", "f00,c"), (Calls{"Colour(000000)", "Var(c=000000)"}));
  // Worked example: "12ab56" becomes platform 0x56AB12 (red moved to the low byte), shown as
  // 56AB12; the unchanged pick converts back to upper-case 12AB56.
  EXPECT_EQ(Run("dialog.selectcolor", "12ab56,c"), (Calls{"Colour(56AB12)", "Var(c=12AB56)"}));
  host_.colour_choice = 0x00FF00;
  EXPECT_EQ(Run("dialog.selectcolor", "000000,c"), (Calls{"Colour(000000)", "Var(c=00FF00)"}));
  host_.colour_choice = 0x123456;
  // A platform pick of 0x123456 has red 0x56 in the low byte, so the reply reads 563412.
  EXPECT_EQ(Run("dialog.selectcolor", "000000,c"), (Calls{"Colour(000000)", "Var(c=563412)"}));
  host_.dialog_result = "";
  EXPECT_EQ(Run("dialog.selectcolor", "FF0000,c"), (Calls{"Colour(0000FF)", "Var(c=)"}));
}

TEST_F(FSCommandBridgeTest, SelectColorWithAMalformedColourOpensNoDialogAndSendsNoReply) {
  // A six-character value that isn't hex throws while converting, before any dialog opens or reply
  // is sent.
  EXPECT_THROW(Run("dialog.selectcolor", "GG0000,c"), EConvertError);
  EXPECT_EQ(host_.TakeCalls(), Calls{});
}

// While a dialog is open, further dialog commands are dropped, but other commands such as
// storage.set still run. Their calls appear before the outer dialog's reply.
TEST_F(FSCommandBridgeTest, DialogCommandsWhileADialogIsOpenAreIgnoredOthersAreNot) {
  host_.while_dialog_open = [this] {
    bridge_.Dispatch("dialog.selectcolor", "FF0000,c");
    bridge_.Dispatch("dialog.openfile", "t,f,e,,v");
    bridge_.Dispatch("storage.set", "k,v");
  };
  EXPECT_EQ(Run("dialog.savefile", "t,f,e,,out"),
            (Calls{"SaveFile(t|f|e|)", std::string("Write(") + kStoreKey + "|k|v)",
                   "Var(out=C:\\chosen)"}));
  // Once it closed, the next dialog opens.
  EXPECT_EQ(Run("dialog.selectcolor", "FF0000,c"), (Calls{"Colour(0000FF)", "Var(c=FF0000)"}));
}

// A reply that throws still leaves the bridge able to open the next dialog, so the busy-dialog
// state is cleared even when the reply fails.
TEST_F(FSCommandBridgeTest, AFailedReplyTravelsOutAndTheNextDialogStillOpens) {
  host_.reply_fails = true;
  EXPECT_THROW(Run("dialog.openfile", "t,f,e,,v"), std::runtime_error);
  host_.reply_fails = false;
  EXPECT_EQ(Run("dialog.openfile", "t,f,e,,v"), (Calls{"OpenFile(t|f|e|)", "Var(v=C:\\chosen)"}));
}

}  // namespace
}  // namespace stub
