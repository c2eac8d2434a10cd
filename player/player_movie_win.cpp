// One movie after another: opening, the display buffer and the window's place, the idle
// loop with its steps, the end of a movie and the closing image.
#include <algorithm>

#include "player/app/closing_image.h"
#include "player/app/window_layout.h"
#include "player/codec/pixel_format.h"
#include "player/options/playback_size.h"
#include "player/player_win.h"

namespace vx {
namespace {

// Scaling modes that Interlaced reports. An interlaced movie's window is repainted in full after
// set-up.
constexpr uint32_t kInterlacedModes[] = {2, 5, 6};

uint32_t ScalingMode(const Movie* movie) {
  return (movie->flags & kOpenScalingMask) >> kOpenScalingShift;
}

// StartNextMovie calls this before each open, and SetUpMovie calls it again before reopening with
// a doubling mode.
void ApplyLibraryOptions(const PlayerSettings& s) {
  if (s.rate_override) SetRateOverride(s.frame_rate.numerator, s.frame_rate.denominator);
  if (s.has_sound_track) {
    const uint32_t track = uint32_t(s.sound_track);
    SetSoundTracks(1, &track);
  }
  if (s.open_flags & kOpenSimulatedSpeed) SetSimulatedReadSpeed(uint32_t(s.read_speed));
  if (s.open_flags & kOpenReadBufferSize) SetReadBufferSize(uint32_t(s.read_buffer));
}

std::string ModulePath() {
  char module[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, module, sizeof module);
  return module;
}

// Opens a movie stored inside a file (the executable for ":" names) at its offset.
Movie* OpenInsideFile(Player& p, const MovieName& name, uint32_t flags) {
  const bool own = name.form == MovieName::Form::kExe;
  // The container stays open across opens of one movie, so a reopen reuses it and seeks again.
  // CloseCurrentMovie closes it.
  if (p.container == kNoFile) {
    p.container = OpenFileForReading(own ? ModulePath().c_str() : name.file.c_str());
  }
  if (p.container == kNoFile || !SeekFile(p.container, uint64_t(name.offset))) {
    SetLastErrorText(own ? "Error opening EXE file." : "Error opening file.");
    return nullptr;
  }
  return OpenMovie(MovieInput::Handle(p.container), flags | kOpenFileHandle);
}

Movie* OpenNamed(Player& p, const MovieName& name, uint32_t flags) {
  if (name.form == MovieName::Form::kPlain)
    return OpenMovie(MovieInput::File(name.file.c_str()), flags);
  return OpenInsideFile(p, name, flags);
}

void CloseContainer(Player& p) {
  if (p.container != kNoFile) CloseFile(p.container);
  p.container = kNoFile;
}

PixelSize ScreenSize(const PlayerSettings& s) {
  const ScreenMode mode = DisplayScreenMode();
  // With a /D mode, its resolution is used. Otherwise the current screen mode is used, and
  // settings.screen when that mode reports no width.
  if (s.display_mode || mode.width <= 0) return s.screen;
  return {mode.width, mode.height};
}

// The playback size; a preview fills its parent's client area.
PlaybackSize WorkOutSize(const Player& p, const Movie* movie) {
  const PlayerSettings& s = p.settings;
  Fraction width = s.width_request, height = s.height_request;
  // A preview asks for the parent's client size, at least 1 pixel, because a 0 request would mean
  // none.
  if (s.saver_mode > kSaverConfigure) {
    RECT client{};
    GetClientRect(GetParent(p.window), &client);
    width = {std::max<int64_t>(client.right, 1), 1};
    height = {std::max<int64_t>(client.bottom, 1), 1};
  }
  return ComputePlaybackSize(width, height, {movie->display_width, movie->display_height},
                             ScreenSize(s), ScalingMode(movie));
}

void CloseBuffer(Player& p) {
  if (p.buffer) CloseDisplayBuffer(p.buffer);
  p.buffer = nullptr;
}

bool MakeBuffer(Player& p, uint32_t width, uint32_t height, uint32_t flags) {
  // An unchanged buffer is kept, so consecutive movies of the same size and flags reuse it.
  if (p.buffer && p.buffer_flags == flags && p.buffer_width == width && p.buffer_height == height) {
    return true;
  }
  DisplayModeRequest request;
  if (p.settings.display_mode) {
    request = {p.settings.display_mode->width, p.settings.display_mode->height,
               p.settings.display_mode->depths};
  }
  DisplayBuffer* made = CreateDisplayBuffer(p.window, width, height, flags, &request);
  // When the first attempt fails while a buffer is open, that buffer is closed and creation is
  // tried once more.
  if (!made && p.buffer) {
    CloseBuffer(p);
    made = CreateDisplayBuffer(p.window, width, height, flags, &request);
  }
  if (!made) return false;
  // On the retry path the old buffer is already closed, so this closes it only after the first
  // attempt succeeded.
  CloseBuffer(p);
  p.buffer = made;
  p.buffer_flags = flags;
  p.buffer_width = width;
  p.buffer_height = height;
  return true;
}

WindowFrame MeasureFrame(HWND window) {
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // The left and top borders are the client origin's offset from the window's corner. The extra
  // width and height are the outer size minus the client size.
  return {origin.x - outer.left, origin.y - outer.top, (outer.right - outer.left) - client.right,
          (outer.bottom - outer.top) - client.bottom};
}

// Sizes and places the window for an area of the given size, and tells the buffer. A later
// movie keeps the window's top-left unless `centre_on_screen`.
void PlaceWindow(Player& p, uint32_t width, uint32_t height, bool centre_on_screen) {
  const PlayerSettings& s = p.settings;
  p.area_width = width;
  p.area_height = height;
  // A preview draws at its client origin and leaves the window where it is.
  if (s.saver_mode > kSaverConfigure) {
    p.area_x = p.area_y = 0;
    SetDisplayPosition(p.buffer, 0, 0);
    return;
  }
  const PixelSize screen = ScreenSize(s);
  LayoutRequest request;
  request.area_width = int32_t(width);
  request.area_height = int32_t(height);
  request.screen_width = int32_t(screen.width);
  request.screen_height = int32_t(screen.height);
  request.frame = MeasureFrame(p.window);
  request.cover_screen = s.black_fill;
  // When centring, the /X and /Y positions are not passed on.
  if (!centre_on_screen) {
    request.x = s.x;
    request.y = s.y;
  }
  // Room for the statistics line is asked for only while statistics show.
  if (p.statistics) {
    request.line_width = p.line_width;
    request.line_height = p.line_height;
  }
  WindowLayout layout = LayoutWindow(request);
  // A later movie keeps the top-left saved by CloseCurrentMovie, except when centring or covering
  // the screen.
  if (p.window_placed && !centre_on_screen && !s.black_fill) {
    layout.x = p.window_rect.left;
    layout.y = p.window_rect.top;
  }
  p.area_x = layout.area_x;
  p.area_y = layout.area_y;
  SetWindowPos(p.window, nullptr, layout.x, layout.y, layout.width, layout.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SetDisplayPosition(p.buffer, p.area_x, p.area_y);
  p.window_placed = true;
}

void ShowPlayerWindow(Player& p) {
  if (IsWindowVisible(p.window)) return;
  ShowWindow(p.window, SW_SHOW);
  UpdateWindow(p.window);
  // A fresh mouse baseline is taken each time the window becomes visible.
  GetCursorPos(&p.last_mouse);
  p.mouse_moves = 0;
}

// The movie, its buffer and its place. False after an error box.
bool SetUpMovie(Player& p, const MovieName& name) {
  const PlayerSettings& s = p.settings;
  Movie* movie = OpenNamed(p, name, s.open_flags);
  if (movie) {
    const PlaybackSize size = WorkOutSize(p, movie);
    // The size is worked out from the first open, to learn whether a doubling mode is needed.
    if (size.scaling_mode != 0) {
      // The opener doubles instead of the buffer stretching: open again with that mode.
      CloseMovie(movie);
      // Library options are applied again before the reopen, as they are before the first open.
      ApplyLibraryOptions(s);
      movie = OpenNamed(p, name, s.open_flags | size.scaling_mode << kOpenScalingShift);
    }
  }
  if (!movie) {
    FailWithBox(LastErrorText(), kErrorCaption);
    return false;
  }
  p.movie = movie;
  p.flow->MovieStarted();
  p.first_frame_shown = false;
  StartBackgroundDecode(movie);
  // Worked out again from the movie actually opened, since a doubling reopen changes its display
  // size and so its stretch bits.
  const PlaybackSize size = WorkOutSize(p, movie);
  const uint32_t flags = s.blit_style | s.buffer_flags | size.stretch_flags;
  // The buffer has the movie's display size, and the stretch comes from the destination size set
  // next.
  if (!MakeBuffer(p, movie->display_width, movie->display_height, flags)) {
    FailWithBox(DisplayBufferErrorText(), kErrorCaption);
    return false;
  }
  SetDisplayDestinationSize(p.buffer, uint32_t(size.target.width), uint32_t(size.target.height));
  // The destination size is read back and the window is placed to that, not to the requested
  // target.
  uint32_t width = 0, height = 0;
  GetDisplayDestinationSize(p.buffer, &width, &height);
  p.image_x = p.image_y = 0;
  PlaceWindow(p, width, height, false);
  ShowPlayerWindow(p);
  if (Interlaced(movie)) InvalidateRect(p.window, nullptr, FALSE);
  return true;
}

void CloseCurrentMovie(Player& p) {
  if (p.movie) CloseMovie(p.movie);
  p.movie = nullptr;
  CloseContainer(p);
  // The window rect is saved for PlaceWindow to keep the next movie's top-left. With black fill,
  // placement is not kept.
  if (!p.settings.black_fill) GetWindowRect(p.window, &p.window_rect);
}

void PaintBlack(HWND window) {
  HDC dc = GetDC(window);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window, dc);
}

void ShowClosingImage(Player& p) {
  TakeSummarySnapshot();
  // The image is opened before the current movie closes. If it fails to open, the window is
  // destroyed.
  Movie* image = OpenMovie(MovieInput::Memory(kClosingImageMovie), kOpenMemory);
  CloseCurrentMovie(p);
  if (!image) {
    p.destroying = true;
    DestroyWindow(p.window);
    return;
  }
  p.movie = image;
  PaintBlack(p.window);
  p.flow->ClosingImageStarted(NowMs());
  // Statistics and the user's pause do not carry over to the image.
  p.statistics = false;
  p.user_paused = false;
  p.first_frame_shown = false;
  // The current buffer is reused only when it is large enough and its pixel format takes the
  // image. The image is then centred in it.
  const bool fits = p.buffer && p.buffer_width >= kClosingImageWidth &&
                    p.buffer_height >= kClosingImageHeight &&
                    CanCopyClosingImageInto(DisplayBufferPixelFormat(p.buffer));
  if (fits) {
    ClearDisplayBuffer(p.buffer);
    p.image_x = CentredOffset(int32_t(p.buffer_width), int32_t(kClosingImageWidth), false);
    p.image_y = CentredOffset(int32_t(p.buffer_height), int32_t(kClosingImageHeight), false);
  } else {
    CloseBuffer(p);  // also gives back a changed display mode
    const uint32_t style = p.settings.blit_style;
    // The new buffer uses only the blit style, without the stretch or display-mode flags, and the
    // window is centred for it.
    if (!MakeBuffer(p, kClosingImageWidth, kClosingImageHeight, style)) {
      FailWithBox(DisplayBufferErrorText(), kErrorCaption);
      return;
    }
    p.image_x = p.image_y = 0;
    PlaceWindow(p, kClosingImageWidth, kClosingImageHeight, true);
  }
  StartBackgroundDecode(image);
}

// Copies the shown frame into the buffer; false when it was skipped.
bool CopyFrame(Player& p) {
  uint8_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  // A buffer that fails to lock counts as a skipped frame.
  if (!LockDisplayBuffer(p.buffer, &pixels, &pitch)) return false;
  const PixelFormatCode format = DisplayBufferPixelFormat(p.buffer);
  // image_x is 0 except in a buffer the closing image was centred in, always an RGB one.
  pixels += p.image_y * pitch + p.image_x * BytesPerPixel(format);
  uint32_t flags = format | p.settings.copy_flags;
  if (p.full_copy) flags |= kCopyWhole;
  // The rows passed are those below image_y, so the copy stays inside the buffer.
  const CopyResult result =
      CopyMovieFrame(p.movie, pixels, pitch, int(p.buffer_height - p.image_y),
                     int(p.movie->display_width), int(p.movie->display_height), flags);
  UnlockDisplayBuffer(p.buffer);
  // A whole copy is requested for one frame only.
  p.full_copy = false;
  const bool may_skip = !(flags & kOpenNoSkip) && !(p.movie->flags & kOpenNoSkip);
  // A skipped copy still counts as copied when either no-skip test is set.
  return result != CopyResult::kSkipped || !may_skip;
}

void Step(Player& p) {
  Movie* movie = p.movie;
  // While background decoding is not finished, this pass does nothing.
  if (!FinishBackgroundDecode(movie)) return;
  if (MovieFailed(movie)) {
    p.flow->EndThisMovie();
    return;
  }
  // The movie advances while frames remain. On the last frame it advances only once the flow
  // reports that frame reached.
  if (movie->current_frame != movie->frame_count || p.flow->LastFrameReached()) MovieNext(movie);
  StartBackgroundDecode(movie);
  const bool copied = CopyFrame(p);
  if (copied && DisplayBufferNeedsBlit(p.buffer)) {
    const DisplayRect whole{p.image_x, p.image_y, int32_t(movie->display_width),
                            int32_t(movie->display_height)};
    // A rectangle and offset are passed only when the image is offset, as the centred closing
    // image is. Otherwise the whole buffer is blitted.
    BlitDisplayBuffer(p.buffer, p.image_x || p.image_y ? &whole : nullptr, p.image_x || p.image_y);
  }
  p.first_frame_shown = true;
  if (p.statistics) DrawStatisticsLine();
  // While the user has paused, each step is followed by a pause again, so playback does not run
  // on.
  if (p.user_paused) MoviePause(movie, true);
}

void SleepAsAccounted(Player& p) {
  const int64_t due = p.sleep.Due();
  if (due <= 0) return;
  const uint64_t before = NowMs();
  Sleep(DWORD(due));
  // The time actually slept is reported back, not the time that was due.
  p.sleep.Slept(int64_t(NowMs() - before));
}

}  // namespace

bool Interlaced(const Movie* movie) {
  const uint32_t mode = ScalingMode(movie);
  return std::find(std::begin(kInterlacedModes), std::end(kInterlacedModes), mode) !=
         std::end(kInterlacedModes);
}

bool StartNextMovie() {
  Player& p = ThePlayer();
  ApplyLibraryOptions(p.settings);
  const MovieName name = p.flow->TakeName();
  if (name.form == MovieName::Form::kPlain) {
    // A true result from the version check stops the movie from starting.
    if (RunVersionCheck()) return false;
    SetWindowTextA(p.window, name.title.c_str());
  } else {
    SetWindowTextA(p.window, kPlayerTitle);
  }
  return SetUpMovie(p, name);
}

void EndMovie() {
  Player& p = ThePlayer();
  MoviePause(p.movie, true);
  // The flow decides whether the closing image follows or the next movie starts.
  if (p.flow->MovieEnded() == PlaybackFlow::After::kClosingImage) {
    ShowClosingImage(p);
    return;
  }
  CloseCurrentMovie(p);
  StartNextMovie();
}

void IdlePass() {
  Player& p = ThePlayer();
  const PlayerSettings& s = p.settings;
  const uint64_t now = NowMs();
  // Before the start delay ends, while destroying, or with no movie, the pass only adds 1 ms to
  // the sleep.
  if (p.destroying || !p.movie || now - p.start_ms < s.start_delay_ms) {
    p.sleep.Add(1);
  } else {
    const bool waiting = MovieWait(p.movie);
    if (!p.flow->Proceeds(waiting)) {
      p.sleep.Add(1);
    } else if (p.flow->EndPending()) {
      EndMovie();
    } else {
      Step(p);
    }
  }
  // A further 5 ms is added while paused, or while inactive without /J.
  if (p.user_paused || (!p.active && !s.keep_playing)) p.sleep.Add(5);
  SleepAsAccounted(p);
  // The window is destroyed once the closing image is over. The destroying flag keeps this from
  // running twice.
  if (!p.destroying && p.flow->ClosingImageOver(NowMs(), p.movie == nullptr)) {
    p.destroying = true;
    DestroyWindow(p.window);
  }
  // A preview ends when its parent window no longer exists.
  if (!p.destroying && s.saver_mode > kSaverConfigure && !IsWindow(GetParent(p.window))) {
    p.destroying = true;
    DestroyWindow(p.window);
  }
}

void CloseAll() {
  Player& p = ThePlayer();
  // The movie and container are closed before the buffer.
  CloseCurrentMovie(p);
  CloseBuffer(p);
}

}  // namespace vx
