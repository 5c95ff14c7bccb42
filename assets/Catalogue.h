// The catalogue of every picture the game owns.
//
// One row per picture: the sheet or screen that holds it, its name, its exact
// size, what kind of picture it is and which SVG source under
// assets/svg/<sheet>/ it is rendered from. A sprite pair comes from one source
// named after the sprite: the sprite row and the mask row name each other as
// partners. Two names that show the same picture (Form2 Picture3 and Picture10)
// share one source. The picture build checks every rendered source against
// this table, and the game looks pictures up through it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

enum class PictureKind {
  Plain,   // an opaque picture: background, button, bar, banner
  Sprite,  // a figure in colour on pure black
  Mask,    // the figure's pure black silhouette on pure white
};

struct CataloguedPicture {
  std::string_view sheet;    // "Form7", "Form5"...
  std::string_view name;     // "Picture11", "background"...
  int width = 0;
  int height = 0;
  PictureKind kind = PictureKind::Plain;
  std::string_view source;   // assets/svg/<sheet>/<source>.svg
  std::string_view partner;  // the other picture of a sprite pair; empty for plain pictures
};

// "Form7 Picture1 (75 x 127)", for messages and test names.
std::string Describe(const CataloguedPicture& picture);

// Every picture, grouped by sheet.
std::span<const CataloguedPicture> Catalogue();

// The row of that picture, or nullptr.
const CataloguedPicture* FindInCatalogue(std::string_view sheet, std::string_view name);

// The sheets and screens, each once, in catalogue order.
std::vector<std::string_view> CatalogueSheets();

// The sources of one sheet, each once, in catalogue order.
std::vector<std::string_view> SourcesOf(std::string_view sheet);

// The kind of a source: Sprite for a figure source, Plain otherwise.
PictureKind SourceKind(std::string_view sheet, std::string_view source);

}  // namespace assets
