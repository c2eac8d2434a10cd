/*
 * Creates and checks project folders. CreateProjectFolder checks the folder, the movie and the
 * name, then copies the movie into data/ and writes cfg/settings.cfg from ReferenceSettings with a
 * fresh identifier. CheckProjectFolder collects every file under the folder and gathers problems
 * into one list: unreadable files, a missing or malformed identifier, and missing files the
 * settings name. It throws once with all of them. A missing settings file stops it at once, since
 * nothing after it can be checked. File names are matched with SameArchiveName through Find.
 */
#include "tools/flarebox/project_folder.h"

#include <filesystem>
#include <stdexcept>

#include "Common/code_page.h"
#include "saver/flash_header.h"
#include "archive/archive_names.h"
#include "archive/file_stream.h"
#include "tools/flarebox/project_id.h"

namespace flarebox {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotInstalledQuestion =
    "This program requires Adobe Flash Player to be installed in your system. Install it right "
    "now?";
constexpr const char* kPlayerDownloadPage = "http://www.adobe.com/go/getflashplayer";
constexpr const char* kInstallerEntry = "player\\distrib.exe";

// True only when ReadMovieHeader accepts the file's start.
bool IsFlashMovie(const std::string& path) {
  infs::TFileStream file(path, infs::TFileStream::Mode::kReadDenyWrite);
  stub::FlashMovieHeader header;
  return stub::ReadMovieHeader(file, header);
}

// Returns the first match. The pointer is valid only while the vector is left unchanged.
const infs::tool::PackInput* Find(const std::vector<infs::tool::PackInput>& files,
                                  const std::string& name) {
  for (const infs::tool::PackInput& file : files) {
    if (infs::SameArchiveName(file.name, name)) return &file;
  }
  return nullptr;
}

bool Contains(const std::vector<infs::tool::PackInput>& files, const std::string& name) {
  return Find(files, name) != nullptr;
}

// Opens the file and reads one byte. Any std::exception on the way counts as unreadable.
bool Readable(const std::string& path) {
  try {
    infs::TFileStream file(path, infs::TFileStream::Mode::kReadDenyWrite);
    char byte;
    file.Read(&byte, 1);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Problems with the files the settings name.
void CheckNamedFiles(const CheckedProject& project, std::vector<std::string>& problems) {
  const stub::TProjectSettings& settings = project.settings;
  const std::string start = settings.Get("Flash", "StartFile");
  if (start.empty()) {
    problems.push_back("Flash-StartFile names no start movie");
  } else if (!Contains(project.files, "data\\" + start)) {
    problems.push_back("the start movie data\\" + start + " is missing");
  }
  const std::string settings_movie = settings.Get("Flash", "SCRSettingsFile");
  // A settings movie is required only when SCRSettingsSWF is on, but one that is named must exist
  // even when the switch is off.
  if (settings.IsOn("Flash", "SCRSettingsSWF") && settings_movie.empty()) {
    problems.push_back("Flash-SCRSettingsSWF is 1 but Flash-SCRSettingsFile names no movie");
  }
  if (!settings_movie.empty() && !Contains(project.files, "settings\\" + settings_movie)) {
    problems.push_back("the settings movie settings\\" + settings_movie + " is missing");
  }
  if (settings.IsOn("Player", "NotInstAction") && !Contains(project.files, kInstallerEntry)) {
    problems.push_back(
        "Player-NotInstAction is 1 but the installer player\\distrib.exe is missing");
  }
}

std::string Joined(const std::vector<std::string>& problems) {
  std::string text = "the project is not ready:";
  for (const std::string& problem : problems) text += "\n  " + problem;
  return text;
}

}  // namespace

std::string ReferenceSettings(const std::string& name, const std::string& project_id,
                              const std::string& start_file) {
  // Each line is written as Section-Key=value and ends in CRLF. CheckIntegrity, the settings movie
  // and the installer action are all off, so a new project needs only its start movie to pass
  // CheckNamedFiles.
  const std::string lines[] = {
      "Common-CheckIntegrity=0",
      "Common-ProjID=" + project_id,
      "Common-ProjName=" + name,
      "Flash-StartFile=" + start_file,
      "Flash-SCRSettingsSWF=0",
      "Flash-NoSCRSettingsMsg=This Interface has no settings.",
      "Player-NotInstAction=0",
      std::string("Player-NotInstNotifyMsg=") + kNotInstalledQuestion,
      std::string("Player-NotInstNotifyURL=") + kPlayerDownloadPage,
      std::string("Player-NotInstInstallMsg=") + kNotInstalledQuestion,
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string CreateProjectFolder(const std::string& folder, const std::string& name,
                                const std::string& movie) {
  const fs::path root(folder);
  // An existing empty directory is accepted.
  if (fs::exists(root) && !(fs::is_directory(root) && fs::is_empty(root))) {
    throw std::runtime_error(folder + " already exists and is not an empty folder");
  }
  if (!fs::is_regular_file(movie) || !Readable(movie)) {
    throw std::runtime_error("cannot read the movie " + movie);
  }
  if (!IsFlashMovie(movie)) throw std::runtime_error(movie + " is not a Flash movie");
  // The name becomes one line of the settings file; a line break would start another setting.
  if (name.empty() || name.find_first_of("\r\n") != std::string::npos) {
    throw std::runtime_error("the project name must be one non-empty line");
  }
  const std::string movie_name = fs::path(movie).filename().string();
  const std::string project_id = NewProjectId();
  fs::create_directories(root / "cfg");
  fs::create_directories(root / "data");
  fs::copy_file(movie, root / "data" / movie_name);
  const std::string settings =
      ReferenceSettings(common::NativeToAnsi(name), project_id, common::NativeToAnsi(movie_name));
  infs::TFileStream out((root / "cfg" / "settings.cfg").string(), infs::TFileStream::Mode::kCreate);
  out.WriteBuffer(settings.data(), settings.size());
  return project_id;
}

CheckedProject CheckProjectFolder(const std::string& folder) {
  if (!fs::is_directory(folder)) throw std::runtime_error(folder + " is not a project folder");
  CheckedProject project;
  project.files = infs::tool::CollectInputs({folder});
  std::vector<std::string> problems;
  for (const infs::tool::PackInput& file : project.files) {
    if (!Readable(file.path)) problems.push_back("cannot read " + file.path);
  }
  const infs::tool::PackInput* settings_file = Find(project.files, infs::tool::kSettingsEntry);
  // Throws at once, together with any unreadable files already found, since the remaining checks
  // need the settings.
  if (settings_file == nullptr || !Readable(settings_file->path)) {
    problems.push_back("the settings file cfg/settings.cfg is missing");
    throw std::runtime_error(Joined(problems));
  }
  infs::TFileStream settings(settings_file->path, infs::TFileStream::Mode::kReadDenyWrite);
  project.settings.Load(settings);
  const std::string project_id = project.settings.Get("Common", "ProjID");
  if (project_id.empty()) {
    problems.push_back("Common-ProjID is missing");
  } else if (!IsWellFormedProjectId(project_id)) {
    problems.push_back("Common-ProjID \"" + project_id +
                       "\" is not a GUID in braces like {6F1C2A90-3B4D-4E5F-8A7B-9C0D1E2F3A4B}");
  }
  CheckNamedFiles(project, problems);
  if (!problems.empty()) throw std::runtime_error(Joined(problems));
  return project;
}

}  // namespace flarebox
