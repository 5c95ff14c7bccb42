// brennok-gallery OUTDIR
//
// Writes every built-in picture as OUTDIR/<sheet>.<picture>.png (masks and
// second names included) and OUTDIR/contact-sheet.png, all pictures on one
// labelled page, to look the game's art over. Labels use Liberation Serif
// from the system's fonts.
#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/Catalogue.h"
#include "assets/Pictures.h"
#include "platform/PngFile.h"
#include "tools/gallery/ContactSheet.h"
#include "tools/gallery/LabelFont.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  int failures = 0;
  for (const assets::CataloguedPicture& row : assets::Catalogue()) {
    const std::string file = (out / (std::string(row.sheet) + "." + std::string(row.name) + ".png")).string();
    const Picture* picture = assets::Find(row.sheet, row.name);
    if (picture == nullptr || !WritePng(*picture, file)) {
      std::fprintf(stderr, "cannot write %s\n", file.c_str());
      ++failures;
    }
  }
  const LabelFont font(BRENNOK_LABEL_FONT, 15);
  const LabelFont heading_font(BRENNOK_LABEL_FONT, 26);
  if (!font.ok() || !heading_font.ok()) {
    std::fprintf(stderr, "cannot open the label font %s\n", BRENNOK_LABEL_FONT);
    return 1;
  }
  const std::string sheet = (out / "contact-sheet.png").string();
  if (!WritePng(DrawContactSheet(font, heading_font), sheet)) {
    std::fprintf(stderr, "cannot write %s\n", sheet.c_str());
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}
