// Video player entry point.
#include <windows.h>

#include "player/player_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return vx::RunPlayer(instance);
}
