// BuildVersion: which source this program was built from, as the source
// control describes it at build time (`git describe --always --dirty`:
// "24bc0a0", "24bc0a0-dirty" with changes not committed), or "unknown" for a
// build outside a checkout. Replays write it down, and the simulator warns
// when a replay comes from another build.
#pragma once

const char* BuildVersion();
