#!/bin/sh
# Starts Brennok in its own folder: the game finds its sounds in the current
# directory and its videos beside the executable.
cd "$(dirname "$(readlink -f "$0")")/../share/brennok" || exit 1
exec ./brennok "$@"
