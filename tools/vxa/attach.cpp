/*
 * Implements `vxa attach`. It reads a player executable and a movie, and refuses a movie the
 * container cannot open. AttachMovie then writes ":" plus the movie's byte offset into the run of
 * "~" in the player's option string and appends the movie. The string resource is UTF-16, so each
 * character is read and written as two little-endian bytes at slot.offset + 2 * index. AttachMovie
 * makes every check before it changes the player, so on false the buffer is untouched.
 */
#include "tools/vxa/attach.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "player/runtime/container.h"
#include "tools/vxa/options.h"
#include "tools/vxa/pe_string_resource.h"
#include "tools/vxa/subcommands.h"

namespace vx {
namespace {

// One little-endian UTF-16 unit starting at byte `at`; the caller keeps `at + 1` inside `bytes`.
uint16_t Unit(const std::vector<uint8_t>& bytes, size_t at) {
  return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file gives an empty vector and true.
  return !in.bad();
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  // close flushes the stream, so a failed write or flush shows in the state tested here.
  return bool(out);
}

// The message a player would give for this movie, empty when it opens.
std::string MovieProblem(const std::vector<uint8_t>& movie) {
  MovieContainer container;
  const ContainerError error =
      container.Open(std::make_unique<MemoryByteSource>(movie.data(), movie.size()));
  return ContainerErrorText(error);
}

}  // namespace

bool AttachMovie(std::vector<uint8_t>* player, const std::vector<uint8_t>& movie,
                 std::string* error) {
  StringResourceSlot slot;
  if (!FindStringResource(*player, kPlayerOptionString, &slot, error)) return false;
  size_t run = 0;  // index of the first "~"
  while (run < slot.length && Unit(*player, slot.offset + 2 * run) != '~') ++run;
  // run_length counts the consecutive "~" from `run`; with no "~" at all, `run` equals slot.length
  // and this stays 0.
  size_t run_length = 0;
  while (run + run_length < slot.length &&
         Unit(*player, slot.offset + 2 * (run + run_length)) == '~') {
    ++run_length;
  }
  // The movie will start at the player's current size, since it is appended after it; for example,
  // a 90112-byte player gives ":90112", six characters.
  std::string name = ":" + std::to_string(player->size());
  // Earlier text in the option string stays a separate name or switch.
  if (run > 0 && Unit(*player, slot.offset + 2 * (run - 1)) > ' ') name.insert(0, " ");
  // Checked only after `name` is built, but still before anything is written.
  if (run_length == 0) {
    *error = "the player's option string has no run of \"~\" to write the movie's name into";
    return false;
  }
  // The name must fit inside the run, and any "~" after it stay in place; for example, a run of 8
  // holds " :90112", 7 characters.
  if (name.size() > run_length) {
    *error = "the player's run of \"~\" is too short for \"" + name + "\"";
    return false;
  }
  // Each ASCII character becomes one UTF-16 unit: its byte low, zero high.
  for (size_t i = 0; i < name.size(); ++i) {
    const size_t at = slot.offset + 2 * (run + i);
    (*player)[at] = uint8_t(name[i]);
    (*player)[at + 1] = 0;
  }
  // Appended only after patching, so the offset in the name is the size before this insert.
  player->insert(player->end(), movie.begin(), movie.end());
  return true;
}

int RunAttach(const Arguments& arguments) {
  // No flags and two value options; the movie is the positional argument, options.movie.
  const ParsedOptions options = ParseOptions(arguments, {}, {"--player", "-o"});
  if (!OptionsUnderstood("attach", options)) return 2;
  const auto player_path = options.values.find("--player");
  const auto out_path = options.values.find("-o");
  if (player_path == options.values.end() || out_path == options.values.end()) {
    std::fprintf(stderr, "vxa attach: needs --player PLAYER.exe, a MOVIE and -o OUT.exe\n");
    return 2;
  }
  std::vector<uint8_t> player, movie;
  if (!ReadWhole(player_path->second, &player)) {
    std::fprintf(stderr, "vxa attach: cannot read %s\n", player_path->second.c_str());
    return 1;
  }
  if (!ReadWhole(options.movie, &movie)) {
    std::fprintf(stderr, "vxa attach: cannot read %s\n", options.movie.c_str());
    return 1;
  }
  // The movie is checked before attaching, so a player never carries a movie its container would
  // reject.
  if (const std::string problem = MovieProblem(movie); !problem.empty()) {
    std::fprintf(stderr, "vxa attach: %s: %s\n", options.movie.c_str(), problem.c_str());
    return 1;
  }
  // Captured before AttachMovie grows the player, so it matches the offset written into the name.
  const size_t offset = player.size();
  std::string error;
  if (!AttachMovie(&player, movie, &error)) {
    std::fprintf(stderr, "vxa attach: %s: %s\n", player_path->second.c_str(), error.c_str());
    return 1;
  }
  if (!WriteWhole(out_path->second, player)) {
    std::fprintf(stderr, "vxa attach: cannot write %s\n", out_path->second.c_str());
    return 1;
  }
  std::printf("%s: the movie starts at byte %zu (\":%zu\" in the option string)\n",
              out_path->second.c_str(), offset, offset);
  return 0;
}

}  // namespace vx
