// The player's option parser on whole option strings: every switch, cancellations,
// duplicates, fractions, name forms and the screen-saver arguments. Expected values are
// worked by hand from the option rules.
#include <gtest/gtest.h>

#include <string>

#include "player/options/player_settings.h"

namespace vx {
namespace {

struct Sources {
  std::string command_line;
  std::string resource;
  std::string quick_play;
  std::string module = "vexaplay.exe";
};

PlayerSettings Parse(const Sources& sources) {
  return ParsePlayerOptions(
      {sources.module, sources.resource, sources.command_line, sources.quick_play, {1024, 768}});
}

PlayerSettings ParseArguments(const std::string& arguments) {
  return Parse({"vexaplay.exe " + arguments});
}

// The switches as "L=3 F=2997/100 P": letters in help order, flags by letter alone.
std::string Describe(const PlayerSettings& settings) {
  std::string text;
  for (const char* letter = kSwitchLetters; *letter != '\0'; ++letter) {
    const auto found = settings.switches.find(*letter);
    if (found == settings.switches.end()) continue;
    const SwitchValue& value = found->second;
    if (!text.empty()) text += ' ';
    text += *letter;
    switch (value.form) {
      case SwitchValue::Form::kFlag:
        break;
      case SwitchValue::Form::kBare:
        text += "=bare";
        break;
      case SwitchValue::Form::kNumber:
        text += "=" + std::to_string(value.number);
        break;
      case SwitchValue::Form::kFraction:
        text += "=" + std::to_string(value.fraction.numerator) + "/" +
                std::to_string(value.fraction.denominator);
        break;
      case SwitchValue::Form::kInvalid:
        text += "=invalid";
        break;
    }
  }
  return text;
}

std::string Names(const PlayerSettings& settings) {
  std::string text;
  for (const MovieName& movie : settings.files) text += (text.empty() ? "" : "|") + movie.name;
  return text;
}

struct SwitchCase {
  std::string arguments;
  OptionOutcome outcome;
  std::string switches;
  std::string names;
};

TEST(PlayerOptionsTest, ReadsSwitchesAndValues) {
  const OptionOutcome play = OptionOutcome::kPlay;
  const OptionOutcome help = OptionOutcome::kHelp;
  const SwitchCase cases[] = {
      {"clip /P", play, "P", "clip"},
      {"clip /p", play, "P", "clip"},
      {"clip /P2", help, "", "clip|/P2"},
      {"clip /Px", help, "", "clip|/Px"},
      {"clip /P/Z/S", play, "P Z S", "clip"},
      {"clip /P- /Z. /S,", play, "P Z S", "clip|-|."},
      {"clip /L", play, "L=bare", "clip"},
      {"clip /L0", play, "L=0", "clip"},
      {"clip /L-5", play, "L=-5", "clip"},
      {"clip /L3", play, "L=3", "clip"},
      {"clip /Lx", help, "", "clip|/Lx"},
      {"clip /F", play, "F=bare", "clip"},
      {"clip /F25", play, "F=25/1", "clip"},
      {"clip /F30000;1001", play, "F=30000/1001", "clip"},
      {"clip /F29.97", play, "F=2997/100", "clip"},
      {"clip /F10;4", play, "F=5/2", "clip"},
      {"clip /F4.5;1.5", play, "F=3/1", "clip"},
      {"clip /F25;.5", play, "F=50/1", "clip"},
      {"clip /F25.", play, "F=25/1", "clip"},
      {"clip /F25;", help, "F=invalid", "clip"},
      {"clip /F25;0.0", help, "F=invalid", "clip"},
      {"clip /F0", play, "F=0/1", "clip"},
      {"clip /F-0", play, "F=0/1", "clip"},
      {"clip /F-5", help, "F=invalid", "clip"},
      {"clip /F.5", play, "F=bare", "clip|.5"},
      {"clip /F1234567890", help, "F=invalid", "clip"},
      {"clip /F0000000001", help, "F=invalid", "clip"},
      {"clip /F1.0000000001", help, "F=invalid", "clip"},
      {"clip /F214748364.7", play, "F=2147483647/10", "clip"},
      {"clip /F999999999;0.1", help, "F=invalid", "clip"},
      {"clip /F1;999999999.9", help, "F=invalid", "clip"},
      {"clip /F25 /F1;0", play, "F=25/1", "clip"},
      {"clip /T3", play, "T=3", "clip"},
      {"clip /T-2", play, "T=-2", "clip"},
      {"clip /Z /S /R /C /G /K /N /Q /J", play, "Z S R C G K N Q J", "clip"},
      {"clip /X-5 /Y7", play, "X=-5 Y=7", "clip"},
      {"clip /X99999999999999999999999", play, "X=2147483647", "clip"},
      {"clip /X-99999999999", play, "X=-2147483648", "clip"},
      {"clip /W-1 /H-1", play, "W=-1/1 H=-1/1", "clip"},
      {"clip /W-1.5 /H0.25", play, "W=-3/2 H=1/4", "clip"},
      {"clip /W", help, "", "clip|/W"},
      {"clip /H-0", play, "H=0/1", "clip"},
      {"clip /M1000 /E65536", play, "M=1000 E=65536", "clip"},
      {"clip /U5 /I102 /A1100 /D511 /B10 /#123", play, "U=5 I=102 A=1100 D=511 B=10 #=123", "clip"},
      {"clip /! /!x", help, "!", "clip|/!x"},
      {"clip /L3 /L5 /l", play, "L=3", "clip"},
      {"clip /V", help, "", "clip|/V"},
      {"clip dir/x", help, "", "clip|dir/x"},
      {"clip /", help, "", "clip|/"},
      {"", help, "", ""},
      {"/P /L", help, "P L=bare", ""},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const PlayerSettings settings = ParseArguments(c.arguments);
    EXPECT_EQ(settings.outcome, c.outcome);
    EXPECT_EQ(Describe(settings), c.switches);
    EXPECT_EQ(Names(settings), c.names);
  }
}

TEST(PlayerOptionsTest, SwitchEffects) {
  PlayerSettings s = ParseArguments("clip");
  EXPECT_EQ(s.loop_count, 1);
  EXPECT_EQ(s.x, kCentred);
  EXPECT_EQ(s.open_flags, 0u);
  EXPECT_FALSE(s.display_mode);

  s = ParseArguments("clip /P /G /K /N /M0 /E-1");
  EXPECT_EQ(s.open_flags, 0x2000u | 0x200000 | 0x8000000 | 0x80000 | 0x400000);
  EXPECT_EQ(s.read_speed, 0);

  s = ParseArguments("clip /L-5 /F");
  EXPECT_EQ(s.loop_count, 0);
  EXPECT_TRUE(s.fast_mode);
  EXPECT_EQ(s.open_flags, 0x1000u);
  EXPECT_EQ(s.frame_rate, (Fraction{0, 0}));

  s = ParseArguments("clip /F-0");
  EXPECT_TRUE(s.fast_mode);
  s = ParseArguments("clip /F29.97 /L0");
  EXPECT_FALSE(s.fast_mode);
  EXPECT_EQ(s.frame_rate, (Fraction{2997, 100}));
  EXPECT_EQ(s.loop_count, 0);

  s = ParseArguments("clip /T-2");
  EXPECT_TRUE(s.has_sound_track);
  EXPECT_EQ(s.sound_track, -2);
  EXPECT_EQ(s.open_flags, 0x4000u);
  s = ParseArguments("clip /T0");
  EXPECT_FALSE(s.has_sound_track);
  EXPECT_EQ(s.open_flags, 0u);

  s = ParseArguments("clip /U-1 /I-1 /A-3 /D-8 /B-1 /M-1");
  EXPECT_EQ(s.disabled_controls, 0u);
  EXPECT_EQ(s.window_style, 0u);
  EXPECT_EQ(s.scaling_mode, 0u);
  EXPECT_FALSE(s.display_mode);
  EXPECT_EQ(s.blit_style, 0u);
  EXPECT_EQ(s.open_flags, 0u);

  s = ParseArguments("clip /I102 /U5 /#-5 /Z /S /Q /J /C");
  EXPECT_TRUE(s.topmost);
  EXPECT_EQ(s.window_style, 2u);
  EXPECT_EQ(s.disabled_controls, 5u);
  EXPECT_EQ(s.parent_window, -5);
  EXPECT_TRUE(s.waveout && s.summary && s.statistics && s.keep_playing && s.hide_cursor);
  EXPECT_FALSE(s.black_fill);
  s = ParseArguments("clip /I5");
  EXPECT_FALSE(s.topmost);
  EXPECT_EQ(s.window_style, 2u);
  s = ParseArguments("clip /I1 /R");
  EXPECT_TRUE(s.black_fill);
  EXPECT_EQ(s.window_style, 2u);

  s = ParseArguments("clip /B11");
  EXPECT_EQ(s.blit_style, 0u);
}

TEST(PlayerOptionsTest, DisplayOptions) {
  struct Case {
    std::string arguments;
    uint32_t mode;
    bool grayscale, alpha;
    uint32_t open_flags, copy_flags;
  };
  const Case cases[] = {
      {"clip /A1", 1, false, false, 0x10000000, 0},
      {"clip /A8", 7, false, false, 0x70000000, 0},
      {"clip /A99", 7, false, false, 0x70000000, 0},
      {"clip /A205", 5, true, false, 0x50000000 | 0x20000, 0},
      {"clip /A1100", 0, true, true, 0x20000 | 0x100000, 0x100800},
      {"clip /A1007", 7, false, true, 0x70000000 | 0x100000, 0x100800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const PlayerSettings s = ParseArguments(c.arguments);
    EXPECT_EQ(s.scaling_mode, c.mode);
    EXPECT_EQ(s.grayscale, c.grayscale);
    EXPECT_EQ(s.show_alpha, c.alpha);
    EXPECT_EQ(s.open_flags, c.open_flags);
    EXPECT_EQ(s.copy_flags, c.copy_flags);
  }
}

TEST(PlayerOptionsTest, DisplayResolutions) {
  struct Case {
    int32_t code;
    bool valid;
    int32_t width, height;
    std::vector<int> depths;
  };
  const Case cases[] = {
      {1, true, 320, 200, {16}},
      {8, true, 640, 480, {16}},
      {113, true, 1280, 1024, {24}},
      {210, true, 960, 720, {32}},
      {304, true, 400, 300, {8}},
      {409, true, 800, 600, {16, 32, 24}},
      {511, true, 1024, 768, {32, 24, 16}},
      {612, true, 1152, 864, {32, 24}},
      {0, false, 0, 0, {}},
      {14, false, 0, 0, {}},
      {700, false, 0, 0, {}},
      {701, false, 0, 0, {}},
      {100, false, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const PlayerSettings s = ParseArguments("clip /D" + std::to_string(c.code));
    ASSERT_EQ(s.display_mode.has_value(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(s.buffer_flags, 0u);
      EXPECT_EQ(s.screen, (PixelSize{1024, 768}));
      continue;
    }
    EXPECT_EQ(s.display_mode->width, c.width);
    EXPECT_EQ(s.display_mode->height, c.height);
    EXPECT_EQ(s.display_mode->depths, c.depths);
    EXPECT_EQ(s.buffer_flags, 0x800000u);
    EXPECT_EQ(s.screen, (PixelSize{c.width, c.height}));
  }
}

struct SourceCase {
  Sources sources;
  OptionOutcome outcome;
  std::string switches;
  std::string names;
};

TEST(PlayerOptionsTest, SourcesAndCancellation) {
  const OptionOutcome play = OptionOutcome::kPlay;
  const OptionOutcome help = OptionOutcome::kHelp;
  const std::string long_blank_run(509, ' ');
  const SourceCase cases[] = {
      {{"vp", ":2048~~~~~~/P"}, play, "", ":2048"},
      {{"vp /L", ":2048~~~~"}, play, "L=bare", ":2048"},
      {{"vp clip", ":2048~~~~"}, play, "", ":2048|clip"},
      {{"vp clip", long_blank_run + "/P~~~"}, play, "P", "clip"},
      {{"vp clip", long_blank_run + " /P"}, help, "", "/|clip"},
      {{"vp /-L clip", "/L5"}, play, "", "clip"},
      {{"vp /-l clip", "/L5 /l3"}, play, "", "clip"},
      {{"vp /-L", "clip/L5x"}, play, "", "clip"},
      {{"vp /-P", "clip /P2"}, play, "", "clip"},
      {{"vp /-F", "clip /F25;1.5x"}, play, "", "clip"},
      {{"vp /-B clip", "/B1x"}, play, "", "clip"},
      {{"vp /W\"1 2\" /-W clip"}, play, "", "clip"},
      {{"vp /W\"1/2\"x /-W clip"}, play, "", "x|clip"},
      {{"vp /Wide/B2 /-W clip"}, play, "B=2", "clip"},
      {{"vp /W\"1 2 /-W clip"}, help, "", ""},
      {{"vp /L3", "clip /-L"}, play, "L=3", "clip"},
      {{"vp clip /-"}, play, "", "clip"},
      {{"vp /- clip"}, play, "", "clip"},
      {{"vp //-XL5 clip"}, help, "", "/L5|clip"},
      {{"vp /F/-X5 clip"}, play, "F=bare", "5|clip"},
      {{"vp /Z clip /-Z /Z"}, play, "Z", "clip"},
      {{"vp clip /!", "", "/L4"}, play, "L=4 !", "clip"},
      {{"vp clip /! /-!", "", "/L4"}, play, "", "clip"},
      {{"vp clip /!2", "", "/L4"}, help, "", "clip|/!2"},
      {{"vp clip", "", "/L4"}, play, "", "clip"},
      {{"vp clip /! /L2", "", "/L4 /-S"}, play, "L=2 !", "clip"},
      {{"vp /S clip /!", "", "/-S more"}, play, "!", "clip|more"},
      {{"vp clip /!", "", std::string(254, ' ') + "/L4"}, play, "L=bare !", "clip"},
      {{"\"C:\\Program Files\\vp.exe\" clip"}, play, "", "clip"},
      {{"\"C:\\unclosed vp.exe clip /P"}, help, "", ""},
      {{"vp\t \x01 clip"}, play, "", "clip"},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.sources.command_line + " | " + c.sources.resource);
    const PlayerSettings settings = Parse(c.sources);
    EXPECT_EQ(settings.outcome, c.outcome);
    EXPECT_EQ(Describe(settings), c.switches);
    EXPECT_EQ(Names(settings), c.names);
  }
}

TEST(PlayerOptionsTest, NameForms) {
  struct Case {
    std::string arguments;
    std::vector<MovieName> names;
  };
  using F = MovieName::Form;
  const std::string suffix = " - Vexa Video Player";
  const std::string plain_title = "Vexa Video Player";
  const Case cases[] = {
      {"clip", {{F::kPlain, "clip", "clip.vxa", 0, "clip.vxa" + suffix}}},
      {"dir.x\\clip", {{F::kPlain, "dir.x\\clip", "dir.x\\clip.vxa", 0, "clip.vxa" + suffix}}},
      {"clip.", {{F::kPlain, "clip.", "clip.", 0, "clip." + suffix}}},
      {"C:clip", {{F::kPlain, "C:clip", "C:clip.vxa", 0, "clip.vxa" + suffix}}},
      {"a.vxa,b.vxa", {{F::kPlain, "a.vxa,b.vxa", "a.vxa,b.vxa", 0, "a.vxa,b.vxa" + suffix}}},
      {"a.vxa , b.vxa",
       {{F::kPlain, "a.vxa", "a.vxa", 0, "a.vxa" + suffix},
        {F::kPlain, "b.vxa", "b.vxa", 0, "b.vxa" + suffix}}},
      {"\"my clip\",x",
       {{F::kPlain, "my clip", "my clip.vxa", 0, "my clip.vxa" + suffix},
        {F::kPlain, "x", "x.vxa", 0, "x.vxa" + suffix}}},
      {"\" padded \"", {{F::kPlain, "padded", "padded.vxa", 0, "padded.vxa" + suffix}}},
      {"\"unclosed name",
       {{F::kPlain, "unclosed name", "unclosed name.vxa", 0, "unclosed name.vxa" + suffix}}},
      {"\"\" clip", {{F::kPlain, "clip", "clip.vxa", 0, "clip.vxa" + suffix}}},
      {":", {{F::kExe, ":", "", 0, plain_title}}},
      {":12x", {{F::kExe, ":12x", "", 12, plain_title}}},
      {":99999999999", {{F::kExe, ":99999999999", "", 2147483647, plain_title}}},
      {"movie.dat|4096", {{F::kFileOffset, "movie.dat|4096", "movie.dat", 4096, plain_title}}},
      {"a|b|7", {{F::kFileOffset, "a|b|7", "a", 0, plain_title}}},
      {"|5", {{F::kFileOffset, "|5", "", 5, plain_title}}},
      {"x:|3", {{F::kFileOffset, "x:|3", "x:", 3, plain_title}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const PlayerSettings s = ParseArguments(c.arguments);
    ASSERT_EQ(s.files.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(s.files[i].form, c.names[i].form);
      EXPECT_EQ(s.files[i].name, c.names[i].name);
      EXPECT_EQ(s.files[i].file, c.names[i].file);
      EXPECT_EQ(s.files[i].offset, c.names[i].offset);
      EXPECT_EQ(s.files[i].title, c.names[i].title);
    }
  }
}

TEST(PlayerOptionsTest, ScreensaverArguments) {
  struct Case {
    std::string module, command_line;
    OptionOutcome outcome;
    uint32_t mode;
  };
  const OptionOutcome play = OptionOutcome::kPlay;
  const Case cases[] = {
      {"vexaplay.exe", "vexaplay.exe /s clip", play, 0},
      {"saver.scr", "saver.scr", play, 1},
      {"SAVER.SCR\"", "saver.scr /S", play, 2},
      {"saver.Scr", "saver.scr -s", play, 2},
      {"saver.scrx", "saver.scrx /c clip", play, 0},
      {"saver.scr", "saver.scr /x", play, 1},
      {"saver.scr", "\"C:\\my-saver.scr\" /c", OptionOutcome::kNoSettings, 3},
      {"saver.scr", "C:\\x-s.scr", play, 1},
      {"saver.scr", "C:\\x.scr /p 1234", play, 1234},
      {"saver.scr", "C:\\x.scr /p:5678", play, 5678},
      {"saver.scr", "C:\\x.scr /pfoo 42 7", play, 42},
      {"saver.scr", "C:\\x.scr /p 2", play, 2},
      {"saver.scr", "C:\\x.scr /p 3", OptionOutcome::kNoSettings, 3},
      {"saver.scr", "C:\\x.scr /p", OptionOutcome::kExit, 0},
      {"saver.scr", "C:\\x.scr /a", OptionOutcome::kExit, 1},
      {"saver.scr", "C:\\x.scr /", play, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module + " : " + c.command_line);
    const PlayerSettings s = Parse({c.command_line, "clip", "", c.module});
    EXPECT_EQ(s.outcome, c.outcome);
    EXPECT_EQ(s.saver_mode, c.mode);
  }
}

TEST(PlayerOptionsTest, ScreensaverOverrides) {
  const PlayerSettings run =
      Parse({"saver.scr /s other", "clip /B1 /D8 /L3 /U1 /T5", "", "saver.scr"});
  ASSERT_EQ(run.outcome, OptionOutcome::kPlay);
  EXPECT_EQ(Names(run), "clip");  // the command line carries only the saver argument
  EXPECT_EQ(Describe(run), "L=3 T=5 U=1 D=8 B=1");  // as read; the settings below override
  EXPECT_EQ(run.blit_style, 2u);
  EXPECT_EQ(run.loop_count, 0);
  EXPECT_EQ(run.disabled_controls, 15u);
  EXPECT_EQ(run.window_style, 2u);
  EXPECT_TRUE(run.black_fill && run.hide_cursor && run.topmost);
  EXPECT_TRUE(run.display_mode);
  EXPECT_EQ(run.sound_track, 5);
  EXPECT_EQ(run.start_delay_ms, 0u);

  const PlayerSettings preview = Parse({"saver.scr /p 4660", "clip /B1 /D8", "", "saver.scr"});
  ASSERT_EQ(preview.outcome, OptionOutcome::kPlay);
  EXPECT_EQ(preview.saver_mode, 4660u);
  EXPECT_EQ(preview.parent_window, 4660);
  EXPECT_FALSE(preview.display_mode);
  EXPECT_EQ(preview.buffer_flags, 0u);
  EXPECT_TRUE(preview.has_sound_track);
  EXPECT_EQ(preview.sound_track, -1);
  EXPECT_EQ(preview.open_flags, 0x4000u);
  EXPECT_EQ(preview.start_delay_ms, 500u);
  EXPECT_EQ(preview.loop_count, 0);
  EXPECT_EQ(preview.disabled_controls, 15u);
  EXPECT_EQ(preview.window_style, 2u);
  EXPECT_EQ(preview.blit_style, 2u);

  EXPECT_EQ(Parse({"saver.scr /s", "", "", "saver.scr"}).outcome, OptionOutcome::kHelp);
}

}  // namespace
}  // namespace vx
