// brennok-picture-pack SVG_DIR PNG_DIR OUT_PACK
//
// The last step of the picture build: checks the rendered sources against the
// catalogue and writes the picture pack that is linked into the game. Prints
// every problem and exits with status 1 when there is any, so the build stops.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/picture-pack/PictureBuild.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SVG_DIR PNG_DIR OUT_PACK\n", argv[0]);
    return 2;
  }
  const picture_build::Collected collected =
      picture_build::CollectSources(assets::Catalogue(), argv[1], argv[2]);
  for (const std::string& error : collected.errors) std::fprintf(stderr, "picture build: %s\n", error.c_str());
  if (!collected.errors.empty()) return 1;

  const std::vector<std::uint8_t> pack = assets::EncodePack(collected.sources);
  if (pack.empty()) {
    std::fprintf(stderr, "picture build: cannot encode the pack\n");
    return 1;
  }
  const std::filesystem::path out = argv[3];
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
