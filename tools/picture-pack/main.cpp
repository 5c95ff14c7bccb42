// brennok-picture-pack SVG_DIR PNG_DIR FONTS_CONF OUT_PACK
//
// The last step of the picture build: checks the texts of the sources against
// the project's fonts and the rendered sources against the catalogue, and
// writes the picture pack that is linked into the game. Prints every problem
// and exits with status 1 when there is any, so the build stops.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/picture-pack/PictureBuild.h"
#include "tools/picture-pack/TextGlyphs.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s SVG_DIR PNG_DIR FONTS_CONF OUT_PACK\n", argv[0]);
    return 2;
  }
  const picture_build::FontCheck fonts(argv[3]);
  if (!fonts.ok()) {
    std::fprintf(stderr, "picture build: cannot load the fonts of %s\n", argv[3]);
    return 1;
  }
  std::vector<std::string> errors = fonts.CheckAll(argv[1]);
  picture_build::Collected collected = picture_build::CollectSources(assets::Catalogue(), argv[1], argv[2]);
  errors.insert(errors.end(), collected.errors.begin(), collected.errors.end());
  for (const std::string& error : errors) std::fprintf(stderr, "picture build: %s\n", error.c_str());
  if (!errors.empty()) return 1;

  const std::vector<std::uint8_t> pack = assets::EncodePack(collected.sources);
  if (pack.empty()) {
    std::fprintf(stderr, "picture build: cannot encode the pack\n");
    return 1;
  }
  const std::filesystem::path out = argv[4];
  const std::filesystem::path partial = out.string() + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    if (!file) {
      std::fprintf(stderr, "picture build: cannot write %s\n", partial.c_str());
      return 1;
    }
  }
  std::filesystem::rename(partial, out);
  return 0;
}
