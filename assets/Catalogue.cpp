// The catalogue table of every picture; see Catalogue.h.
#include "assets/Catalogue.h"

#include <algorithm>
#include <array>

namespace assets {
namespace {

// Short aliases keep each table row readable.
constexpr PictureKind Plain = PictureKind::Plain;
constexpr PictureKind Sprite = PictureKind::Sprite;
constexpr PictureKind Mask = PictureKind::Mask;

// Sprites have odd numbers and their masks the next even number, except the
// bomb, whose mask is Picture29 and sprite Picture30. Form7 Picture9 is the
// Thug's punch, kept on the sheet although the battle never draws it.
constexpr std::array kPictures = std::to_array<CataloguedPicture>({
    // Intro: the skip button in its two looks and the pointer-with-hourglass icon.
    {"Form1", "Picture2", 116, 52, Plain, "Picture4", ""},
    {"Form1", "Picture4", 116, 52, Plain, "Picture4", ""},
    {"Form1", "Picture3", 116, 52, Plain, "Picture3", ""},
    {"Form1", "icon48", 48, 48, Sprite, "icon48", "icon48mask"},
    {"Form1", "icon48mask", 48, 48, Mask, "icon48", "icon48"},
    {"Form1", "icon32", 32, 32, Sprite, "icon32", "icon32mask"},
    {"Form1", "icon32mask", 32, 32, Mask, "icon32", "icon32"},
    // Main menu: the two buttons, normal and highlighted, and the two hints.
    {"Form2", "Picture3", 249, 61, Plain, "Picture10", ""},
    {"Form2", "Picture10", 249, 61, Plain, "Picture10", ""},
    {"Form2", "Picture9", 249, 61, Plain, "Picture9", ""},
    {"Form2", "Picture4", 249, 61, Plain, "Picture8", ""},
    {"Form2", "Picture8", 249, 61, Plain, "Picture8", ""},
    {"Form2", "Picture7", 249, 61, Plain, "Picture7", ""},
    {"Form2", "Picture11", 403, 114, Plain, "Picture14", ""},
    {"Form2", "Picture14", 403, 114, Plain, "Picture14", ""},
    {"Form2", "Picture12", 403, 114, Plain, "Picture12", ""},
    // Loading screen: the title artwork and the loading bar.
    {"Form3", "background", 1000, 520, Plain, "background", ""},
    {"Form3", "Picture1", 878, 40, Plain, "Picture1", ""},
    // Battle screen: the sewer, the clip bar and the countdown box.
    {"Form5", "background", 1000, 520, Plain, "background", ""},
    {"Form5", "Picture1", 509, 29, Plain, "Picture1", ""},
    {"Form5", "Image1", 110, 50, Plain, "Image1", ""},
    // Player walking left (1-7) and right (9-15), the six pistol poses, the bomb, the blast fire.
    {"Form6", "Picture1", 75, 127, Sprite, "Picture1", "Picture2"},
    {"Form6", "Picture2", 75, 127, Mask, "Picture1", "Picture1"},
    {"Form6", "Picture3", 75, 127, Sprite, "Picture3", "Picture4"},
    {"Form6", "Picture4", 75, 127, Mask, "Picture3", "Picture3"},
    {"Form6", "Picture5", 75, 127, Sprite, "Picture5", "Picture6"},
    {"Form6", "Picture6", 75, 127, Mask, "Picture5", "Picture5"},
    {"Form6", "Picture7", 75, 127, Sprite, "Picture7", "Picture8"},
    {"Form6", "Picture8", 75, 127, Mask, "Picture7", "Picture7"},
    {"Form6", "Picture9", 75, 127, Sprite, "Picture9", "Picture10"},
    {"Form6", "Picture10", 75, 127, Mask, "Picture9", "Picture9"},
    {"Form6", "Picture11", 75, 127, Sprite, "Picture11", "Picture12"},
    {"Form6", "Picture12", 75, 127, Mask, "Picture11", "Picture11"},
    {"Form6", "Picture13", 75, 127, Sprite, "Picture13", "Picture14"},
    {"Form6", "Picture14", 75, 127, Mask, "Picture13", "Picture13"},
    {"Form6", "Picture15", 75, 127, Sprite, "Picture15", "Picture16"},
    {"Form6", "Picture16", 75, 127, Mask, "Picture15", "Picture15"},
    {"Form6", "Picture17", 119, 127, Sprite, "Picture17", "Picture18"},
    {"Form6", "Picture18", 119, 127, Mask, "Picture17", "Picture17"},
    {"Form6", "Picture19", 119, 127, Sprite, "Picture19", "Picture20"},
    {"Form6", "Picture20", 119, 127, Mask, "Picture19", "Picture19"},
    {"Form6", "Picture21", 119, 127, Sprite, "Picture21", "Picture22"},
    {"Form6", "Picture22", 119, 127, Mask, "Picture21", "Picture21"},
    {"Form6", "Picture23", 119, 127, Sprite, "Picture23", "Picture24"},
    {"Form6", "Picture24", 119, 127, Mask, "Picture23", "Picture23"},
    {"Form6", "Picture25", 119, 127, Sprite, "Picture25", "Picture26"},
    {"Form6", "Picture26", 119, 127, Mask, "Picture25", "Picture25"},
    {"Form6", "Picture27", 119, 127, Sprite, "Picture27", "Picture28"},
    {"Form6", "Picture28", 119, 127, Mask, "Picture27", "Picture27"},
    {"Form6", "Picture30", 32, 31, Sprite, "Picture30", "Picture29"},
    {"Form6", "Picture29", 32, 31, Mask, "Picture30", "Picture30"},
    {"Form6", "Picture31", 92, 123, Sprite, "Picture31", "Picture32"},
    {"Form6", "Picture32", 92, 123, Mask, "Picture31", "Picture31"},
    {"Form6", "Picture33", 92, 123, Sprite, "Picture33", "Picture34"},
    {"Form6", "Picture34", 92, 123, Mask, "Picture33", "Picture33"},
    {"Form6", "Picture35", 92, 123, Sprite, "Picture35", "Picture36"},
    {"Form6", "Picture36", 92, 123, Mask, "Picture35", "Picture35"},
    {"Form6", "Picture37", 92, 123, Sprite, "Picture37", "Picture38"},
    {"Form6", "Picture38", 92, 123, Mask, "Picture37", "Picture37"},
    {"Form6", "Picture39", 92, 123, Sprite, "Picture39", "Picture40"},
    {"Form6", "Picture40", 92, 123, Mask, "Picture39", "Picture39"},
    {"Form6", "Picture41", 92, 123, Sprite, "Picture41", "Picture42"},
    {"Form6", "Picture42", 92, 123, Mask, "Picture41", "Picture41"},
    // Thug walking and punching, Thug fallen; Bruiser walking and fallen; Crawler walking and curled.
    {"Form7", "Picture1", 75, 127, Sprite, "Picture1", "Picture2"},
    {"Form7", "Picture2", 75, 127, Mask, "Picture1", "Picture1"},
    {"Form7", "Picture3", 75, 127, Sprite, "Picture3", "Picture4"},
    {"Form7", "Picture4", 75, 127, Mask, "Picture3", "Picture3"},
    {"Form7", "Picture5", 75, 127, Sprite, "Picture5", "Picture6"},
    {"Form7", "Picture6", 75, 127, Mask, "Picture5", "Picture5"},
    {"Form7", "Picture7", 75, 127, Sprite, "Picture7", "Picture8"},
    {"Form7", "Picture8", 75, 127, Mask, "Picture7", "Picture7"},
    {"Form7", "Picture9", 90, 127, Sprite, "Picture9", "Picture10"},
    {"Form7", "Picture10", 90, 127, Mask, "Picture9", "Picture9"},
    {"Form7", "Picture11", 99, 58, Sprite, "Picture11", "Picture12"},
    {"Form7", "Picture12", 99, 58, Mask, "Picture11", "Picture11"},
    {"Form7", "Picture13", 75, 127, Sprite, "Picture13", "Picture14"},
    {"Form7", "Picture14", 75, 127, Mask, "Picture13", "Picture13"},
    {"Form7", "Picture15", 75, 127, Sprite, "Picture15", "Picture16"},
    {"Form7", "Picture16", 75, 127, Mask, "Picture15", "Picture15"},
    {"Form7", "Picture17", 75, 127, Sprite, "Picture17", "Picture18"},
    {"Form7", "Picture18", 75, 127, Mask, "Picture17", "Picture17"},
    {"Form7", "Picture19", 75, 127, Sprite, "Picture19", "Picture20"},
    {"Form7", "Picture20", 75, 127, Mask, "Picture19", "Picture19"},
    {"Form7", "Picture21", 124, 54, Sprite, "Picture21", "Picture22"},
    {"Form7", "Picture22", 124, 54, Mask, "Picture21", "Picture21"},
    {"Form7", "Picture23", 102, 85, Sprite, "Picture23", "Picture24"},
    {"Form7", "Picture24", 102, 85, Mask, "Picture23", "Picture23"},
    {"Form7", "Picture25", 102, 85, Sprite, "Picture25", "Picture26"},
    {"Form7", "Picture26", 102, 85, Mask, "Picture25", "Picture25"},
    {"Form7", "Picture27", 102, 85, Sprite, "Picture27", "Picture28"},
    {"Form7", "Picture28", 102, 85, Mask, "Picture27", "Picture27"},
    {"Form7", "Picture29", 102, 85, Sprite, "Picture29", "Picture30"},
    {"Form7", "Picture30", 102, 85, Mask, "Picture29", "Picture29"},
    // Brute walking and slumped.
    {"Form8", "Picture1", 137, 168, Sprite, "Picture1", "Picture2"},
    {"Form8", "Picture2", 137, 168, Mask, "Picture1", "Picture1"},
    {"Form8", "Picture3", 137, 168, Sprite, "Picture3", "Picture4"},
    {"Form8", "Picture4", 137, 168, Mask, "Picture3", "Picture3"},
    {"Form8", "Picture5", 137, 168, Sprite, "Picture5", "Picture6"},
    {"Form8", "Picture6", 137, 168, Mask, "Picture5", "Picture5"},
    {"Form8", "Picture7", 137, 168, Sprite, "Picture7", "Picture8"},
    {"Form8", "Picture8", 137, 168, Mask, "Picture7", "Picture7"},
    {"Form8", "Picture9", 137, 168, Sprite, "Picture9", "Picture10"},
    {"Form8", "Picture10", 137, 168, Mask, "Picture9", "Picture9"},
    {"Form8", "Picture11", 156, 155, Sprite, "Picture11", "Picture12"},
    {"Form8", "Picture12", 156, 155, Mask, "Picture11", "Picture11"},
    // Shop.
    {"Form9", "background", 845, 449, Plain, "background", ""},
    // Hint banners.
    {"Form11", "Picture1", 721, 119, Plain, "Picture1", ""},
    {"Form11", "Picture2", 721, 119, Plain, "Picture2", ""},
    {"Form11", "Picture3", 721, 119, Plain, "Picture3", ""},
    {"Form11", "Picture4", 721, 119, Plain, "Picture4", ""},
    {"Form11", "Picture5", 721, 119, Plain, "Picture5", ""},
    {"Form11", "Picture6", 721, 119, Plain, "Picture6", ""},
    {"Form11", "Picture7", 721, 119, Plain, "Picture7", ""},
    {"Form11", "Picture8", 721, 119, Plain, "Picture8", ""},
});

}  // namespace

// The span views the static table, so the rows it shows, and pointers taken from them, stay valid
// for the whole run.
std::span<const CataloguedPicture> Catalogue() { return kPictures; }

// For example, the bomb's sprite row gives "Form6 Picture30 (32 x 31)".
std::string Describe(const CataloguedPicture& picture) {
  return std::string(picture.sheet) + " " + std::string(picture.name) + " (" + std::to_string(picture.width) +
         " x " + std::to_string(picture.height) + ")";
}

// A linear scan that returns the first row whose sheet and name both match. The pointer is into
// the static table; null means the pair is not catalogued.
const CataloguedPicture* FindInCatalogue(std::string_view sheet, std::string_view name) {
  for (const CataloguedPicture& picture : kPictures) {
    if (picture.sheet == sheet && picture.name == name) return &picture;
  }
  return nullptr;
}

// Sheets come in order of first appearance: Form1, Form2, Form3, Form5, Form6, Form7, Form8,
// Form9, Form11. The find skips repeats, and the search is quadratic in the table size.
std::vector<std::string_view> CatalogueSheets() {
  std::vector<std::string_view> sheets;
  for (const CataloguedPicture& picture : kPictures) {
    if (std::find(sheets.begin(), sheets.end(), picture.sheet) == sheets.end()) {
      sheets.push_back(picture.sheet);
    }
  }
  return sheets;
}

// Gives the sheet's distinct source names in order of first appearance. Form1 gives Picture4,
// Picture3, icon48, icon32; an unknown sheet gives an empty list.
std::vector<std::string_view> SourcesOf(std::string_view sheet) {
  std::vector<std::string_view> sources;
  for (const CataloguedPicture& picture : kPictures) {
    // Rows of other sheets are passed over, and a source already collected is not added again.
    if (picture.sheet == sheet &&
        std::find(sources.begin(), sources.end(), picture.source) == sources.end()) {
      sources.push_back(picture.source);
    }
  }
  return sources;
}

// Looks the source up as a picture name on the same sheet and gives Sprite only when that row is a
// Sprite. A Mask or Plain row, or no row, gives Plain. For example, Form6 Picture30, the bomb,
// gives Sprite, while Form1 Picture4 gives Plain.
PictureKind SourceKind(std::string_view sheet, std::string_view source) {
  const CataloguedPicture* picture = FindInCatalogue(sheet, source);
  return picture != nullptr && picture->kind == Sprite ? Sprite : Plain;
}

}  // namespace assets
