// Checking and converting the rendered picture sources; see PictureBuild.h.
#include "tools/picture-pack/PictureBuild.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

namespace picture_build {
namespace {

namespace fs = std::filesystem;
using assets::CataloguedPicture;
using assets::PictureKind;

std::string Where(std::string_view sheet, std::string_view source) {
  // Keys take the same "<sheet>/<name>" form that SvgFiles produces, so the two sets can be
  // compared directly.
  return std::string(sheet) + "/" + std::string(source);
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// The first pixel that is not fully opaque, as "(x, y)", or "" when all are.
std::string FirstTransparentPixel(const RgbaImage& image) {
  // i counts pixels, not bytes. A pixel's position comes from its index: with width 10, index 23
  // is reported as (3, 2).
  for (std::size_t i = 0; i * 4 < image.rgba.size(); ++i) {
    if (image.rgba[i * 4 + 3] != 255) {
      const std::size_t width = static_cast<std::size_t>(image.width);
      return "(" + std::to_string(i % width) + ", " + std::to_string(i / width) + ")";
    }
  }
  return "";
}

// The viewBox of the SVG's root element, its numbers separated by single
// spaces, or "" when it has none.
std::string ViewBox(const fs::path& svg) {
  std::ifstream file(svg);
  std::stringstream text;
  text << file.rdbuf();
  const std::string content = text.str();
  const std::size_t root = content.find("<svg");
  if (root == std::string::npos) return "";
  // The tag runs from "<svg" up to, but not including, its first '>'.
  const std::string tag = content.substr(root, content.find('>', root) - root);
  std::smatch match;
  if (!std::regex_search(tag, match, std::regex(R"(viewBox\s*=\s*["']([^"']*)["'])"))) return "";
  std::string numbers;
  std::istringstream parts(std::regex_replace(match[1].str(), std::regex(","), " "));
  for (std::string part; parts >> part;) numbers += (numbers.empty() ? "" : " ") + part;
  return numbers;
}

// Every SVG file under svg_dir as "<sheet>/<name>".
std::set<std::string> SvgFiles(const fs::path& svg_dir) {
  std::set<std::string> files;
  std::error_code error;
  // An iteration error stops the walk without a report, so an unreadable or missing svg_dir yields
  // an empty set.
  for (fs::recursive_directory_iterator it(svg_dir, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".svg") {
      // Only the directory that holds the file names the sheet, so a deeper path such as a/b/x.svg
      // is keyed as "b/x".
      files.insert(Where(it->path().parent_path().filename().string(), it->path().stem().string()));
    }
  }
  return files;
}

}  // namespace

RgbaImage ThresholdFigure(const RgbaImage& rendered) {
  RgbaImage figure = rendered;
  // i + 3 < size skips any trailing partial pixel instead of writing past it.
  for (std::size_t i = 0; i + 3 < figure.rgba.size(); i += 4) {
    if (figure.rgba[i + 3] >= assets::kFigureAlpha) {
      figure.rgba[i + 3] = 255;
    } else {
      std::fill_n(&figure.rgba[i], 4, std::uint8_t{0});
    }
  }
  return figure;
}

std::size_t FigurePixels(const RgbaImage& figure) {
  std::size_t count = 0;
  // Starting at 3 and stepping by 4 visits only the alpha bytes.
  for (std::size_t i = 3; i < figure.rgba.size(); i += 4) count += figure.rgba[i] == 255 ? 1 : 0;
  return count;
}

Collected CollectSources(std::span<const CataloguedPicture> catalogue, const fs::path& svg_dir,
                         const fs::path& png_dir) {
  Collected collected;
  std::set<std::string> known;
  for (const CataloguedPicture& row : catalogue) {
    const std::string where = Where(row.sheet, row.source);
    // Several rows can share one source. Only the first row in catalogue order is checked and
    // collected, and its width and height are the ones the source must match.
    if (!known.insert(where).second) continue;
    // The row that names the source itself tells whether it is a figure; for
    // a shared plain source it is the row of the same name.
    const auto source_row = std::find_if(catalogue.begin(), catalogue.end(), [&](const CataloguedPicture& r) {
      return r.sheet == row.sheet && r.name == row.source;
    });
    // A source with no row of its own name is treated as plain and must therefore be fully opaque.
    const bool figure = source_row != catalogue.end() && source_row->kind == PictureKind::Sprite;

    const fs::path svg = svg_dir / row.sheet / (std::string(row.source) + ".svg");
    if (!fs::exists(svg)) {
      collected.errors.push_back(where + ": missing source " + svg.string());
      // Each failed check records one error and skips the source, so a source yields at most one
      // error and never reaches `sources`.
      continue;
    }
    // For a 64 x 48 row this is "0 0 64 48". A viewBox with another origin, or one written as
    // "64.0", does not match.
    const std::string expected_view = "0 0 " + std::to_string(row.width) + " " + std::to_string(row.height);
    const std::string view = ViewBox(svg);
    if (view != expected_view) {
      collected.errors.push_back(where + ": viewBox \"" + view + "\", the catalogue size needs \"" + expected_view +
                                 "\"");
      continue;
    }
    const fs::path png = png_dir / row.sheet / (std::string(row.source) + ".png");
    RgbaImage rendered;
    if (!ReadPng(png.string(), rendered)) {
      collected.errors.push_back(where + ": no rendering " + png.string());
      continue;
    }
    if (rendered.width != row.width || rendered.height != row.height) {
      collected.errors.push_back(where + ": rendered " + SizeText(rendered.width, rendered.height) +
                                 ", the catalogue says " + SizeText(row.width, row.height));
      continue;
    }
    assets::SourceImage source{std::string(row.sheet), std::string(row.source), figure, {}};
    if (figure) {
      source.image = ThresholdFigure(rendered);
      if (FigurePixels(source.image) == 0) {
        collected.errors.push_back(where + ": the figure has no opaque pixel");
        continue;
      }
    } else {
      const std::string transparent = FirstTransparentPixel(rendered);
      if (!transparent.empty()) {
        collected.errors.push_back(where + ": a plain picture must be opaque, it is not at " + transparent);
        continue;
      }
      source.image = std::move(rendered);
    }
    collected.sources.push_back(std::move(source));
  }
  // Sources that failed a check are still in `known`, so only SVGs that no catalogue row names are
  // reported here.
  for (const std::string& file : SvgFiles(svg_dir)) {
    if (!known.contains(file)) collected.errors.push_back(file + ".svg: not a source in the catalogue");
  }
  return collected;
}

}  // namespace picture_build
