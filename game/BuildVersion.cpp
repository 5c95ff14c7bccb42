#include "game/BuildVersion.h"

// Written by the build (game/BuildVersion.cmake) when the version changes.
#include "BuildVersionText.h"

const char* BuildVersion() { return BRENNOK_BUILD_VERSION; }
