// Reading and writing PNG files, for the picture build, the gallery and snapshots.
//
// The game itself reads no image file at run time; these helpers serve the
// tools that build the pictures and the snapshots that show what a player sees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Picture.h"

// An image with its alpha channel: 4 bytes per pixel, R, G, B, A.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads any PNG as 8-bit RGBA. Returns false (and leaves `out` empty) on a
// missing or broken file.
bool ReadPng(const std::string& path, RgbaImage& out);

// Writes the picture as an opaque 8-bit RGB PNG. Returns false on failure.
bool WritePng(const Picture& picture, const std::string& path);
// The same PNG in memory, for a caller that chooses how the file is made;
// empty on failure.
std::vector<std::uint8_t> EncodePng(const Picture& picture);
