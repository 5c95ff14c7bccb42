// BuildVersion: the version this program calls itself (brennok --version),
// set when it is built (game/BuildVersion.cmake): the release it is
// ("1.0.0"), or how far from the last release the source was and whether it
// had changes not committed ("1.0.0-5-g24bc0a0-dirty"), or what the packager
// set with -DBRENNOK_VERSION=. Replays write it down, and the simulator warns
// when a replay comes from another build.
#pragma once

const char* BuildVersion();
