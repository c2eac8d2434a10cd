// What the shell does when the Flash control cannot be created: offer the player's download
// page, or run the installer stored in the archive. Windows only.
#pragma once

#include <string>

namespace stub {

// Asks the question of the project's settings and acts on the answer; the caller ends the
// program afterwards whatever the answer was.
void HandleFlashPlayerMissing();

// Extracts the archive's "player\distrib.exe" to the first free swfplayerN.exe of the shadow
// directory, runs it, waits for it and deletes it, also when extraction fails.
void RunStoredInstaller();

}  // namespace stub
