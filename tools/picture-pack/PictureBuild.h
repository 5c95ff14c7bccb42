// The checks and conversions of the picture build.
//
// The build renders every SVG under assets/svg/<sheet>/ to a PNG, then this
// code checks the rendered sources against the catalogue and turns them into
// the images the pack stores: figures thresholded on their alpha channel,
// plain pictures as they are. Any problem (a catalogued source without an SVG
// or without its rendering, a wrong size or viewBox, an SVG the catalogue does
// not know, a plain picture that is not opaque, a figure with no figure pixel)
// is an error that fails the build.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "assets/Catalogue.h"
#include "assets/PicturePack.h"

namespace picture_build {

// Keeps the colour of pixels whose alpha reaches the figure threshold and
// makes them opaque; every other pixel becomes transparent black.
RgbaImage ThresholdFigure(const RgbaImage& rendered);

// The number of opaque pixels of a thresholded figure.
std::size_t FigurePixels(const RgbaImage& figure);

struct Collected {
  std::vector<assets::SourceImage> sources;  // one per source, in catalogue order
  std::vector<std::string> errors;           // empty when the build may go on
};

// Reads <png_dir>/<sheet>/<source>.png for every source of `catalogue`, checks
// it and converts it; `svg_dir` holds the SVG sources, <svg_dir>/<sheet>/<source>.svg.
Collected CollectSources(std::span<const assets::CataloguedPicture> catalogue,
                         const std::filesystem::path& svg_dir, const std::filesystem::path& png_dir);

}  // namespace picture_build
