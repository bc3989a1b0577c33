// The process's surroundings as the program wants them before and while the runtime starts.
#pragma once

namespace quellor::platform {

// Before the application object: the X11 platform unless one is asked for, no MIT-SHM.
void PrepareDisplayEnvironment();
// The working folder becomes the folder of the executable.
void ChangeToProgramFolder();
// The program's icon, a resource named DEFAULT_ICON, serves every window and the taskbar.
void SetApplicationIcon();

}  // namespace quellor::platform
