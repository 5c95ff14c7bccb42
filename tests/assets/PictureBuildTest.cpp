// The picture build's checks: what it accepts, what fails the build, and the
// alpha threshold that splits a figure from its ground.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "tools/picture-pack/PictureBuild.h"

namespace {

namespace fs = std::filesystem;
using assets::CataloguedPicture;
using assets::PictureKind;

// Alpha 128 or more makes an opaque pixel with its colour kept. Alpha 127 or less becomes all
// zero, colour included, so 127 and 128 sit on either side of the split.
TEST(ThresholdFigure, SplitsAtHalfAlpha) {
  const struct {
    std::uint8_t alpha;
    bool figure;
  } cases[] = {{0, false}, {1, false}, {127, false}, {128, true}, {200, true}, {255, true}};
  for (const auto& c : cases) {
    // A 1 x 1 image whose four bytes are red, green, blue and alpha.
    const RgbaImage rendered{1, 1, {40, 80, 120, c.alpha}};
    const RgbaImage figure = picture_build::ThresholdFigure(rendered);
    const std::vector<std::uint8_t> expected =
        c.figure ? std::vector<std::uint8_t>{40, 80, 120, 255} : std::vector<std::uint8_t>{0, 0, 0, 0};
    EXPECT_EQ(figure.rgba, expected) << int{c.alpha};
    EXPECT_EQ(picture_build::FigurePixels(figure), c.figure ? 1u : 0u);
  }
}

// Writes 8-bit RGBA through libpng's simplified API. The png_image is zero-initialised with its
// version set, a row stride of 0 lets libpng derive rows from the width, and the call returns
// false when writing fails.
bool WriteRgbaPng(const fs::path& path, const RgbaImage& image) {
  fs::create_directories(path.parent_path());
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

// Every pixel gets the same colour and the given alpha, four bytes each, so the buffer holds width
// * height * 4 bytes.
RgbaImage Filled(int width, int height, std::uint8_t alpha) {
  RgbaImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {90, 60, 30, alpha});
  return image;
}

// A small catalogue: one plain picture shown under two names, one sprite pair.
constexpr CataloguedPicture kSmallCatalogue[] = {
    {"Form2", "Picture3", 4, 2, PictureKind::Plain, "Picture10", ""},
    {"Form2", "Picture10", 4, 2, PictureKind::Plain, "Picture10", ""},
    {"Form7", "Picture1", 3, 3, PictureKind::Sprite, "Picture1", "Picture2"},
    {"Form7", "Picture2", 3, 3, PictureKind::Mask, "Picture1", "Picture1"},
};

// Builds svg/ and png/ trees by sheet under a temporary root. SetUp writes only the two catalogue
// sources, Picture10 and Picture1; Picture3 and the mask Picture2 get no files because they are
// shown from those sources.
class CollectSources : public testing::Test {
 public:
  void SetUp() override {
    // The process id in the folder name keeps concurrent runs apart, and remove_all clears a
    // leftover from an earlier run.
    root_ = fs::temp_directory_path() / ("picture-build-test-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    AddSource("Form2", "Picture10", Filled(4, 2, 255));
    RgbaImage figure = Filled(3, 3, 0);
    // In a 3 x 3 image, pixel 4 is (1, 1), and byte 3 of a pixel is its alpha.
    figure.rgba[4 * 4 + 3] = 255;  // the middle pixel
    AddSource("Form7", "Picture1", figure);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes a matching SVG and PNG pair. The root viewBox uses a comma and a double space, and a
  // nested rect carries its own viewBox, so the build must read the svg element's viewBox and
  // accept either separator.
  void AddSource(const std::string& sheet, const std::string& source, const RgbaImage& rendering) {
    fs::create_directories(svg() / sheet);
    std::ofstream(svg() / sheet / (source + ".svg"))
        << "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << rendering.width
        << "\" height=\"" << rendering.height << "\"\n     viewBox=\"0,0 " << rendering.width << "  "
        << rendering.height << "\">\n<rect viewBox=\"1 1 1 1\"/></svg>";
    ASSERT_TRUE(WriteRgbaPng(png() / sheet / (source + ".png"), rendering));
  }
  std::vector<std::string> Errors() {
    // Runs the whole collection against the small catalogue and keeps only its errors.
    return picture_build::CollectSources(kSmallCatalogue, svg(), png()).errors;
  }
  fs::path svg() const { return root_ / "svg"; }
  fs::path png() const { return root_ / "png"; }

  fs::path root_;
};

TEST_F(CollectSources, AcceptsCompleteRenderingsOncePerSource) {
  const picture_build::Collected collected = picture_build::CollectSources(kSmallCatalogue, svg(), png());
  EXPECT_TRUE(collected.errors.empty()) << collected.errors.front();
  // Two sources, each collected once in catalogue order, even though four names use them.
  ASSERT_EQ(collected.sources.size(), 2u);
  EXPECT_EQ(collected.sources[0].source, "Picture10");
  EXPECT_FALSE(collected.sources[0].figure);
  EXPECT_EQ(collected.sources[1].source, "Picture1");
  // The sprite's source is marked as a figure and thresholded: only the middle pixel, whose alpha
  // is 255, counts.
  EXPECT_TRUE(collected.sources[1].figure);
  EXPECT_EQ(picture_build::FigurePixels(collected.sources[1].image), 1u);
}

// Each broken state of the sources, and the error it must produce.
TEST_F(CollectSources, EveryProblemFailsTheBuild) {
  const struct {
    const char* what;
    std::function<void(CollectSources&)> spoil;
    const char* error;
  } cases[] = {
      {"svg deleted", [](CollectSources& t) { fs::remove(t.svg() / "Form7" / "Picture1.svg"); },
       "Form7/Picture1: missing source"},
      {"rendering missing", [](CollectSources& t) { fs::remove(t.png() / "Form2" / "Picture10.png"); },
       "Form2/Picture10: no rendering"},
      {"rendering broken", [](CollectSources& t) { std::ofstream(t.png() / "Form2" / "Picture10.png") << "PNG?"; },
       "Form2/Picture10: no rendering"},
      {"wrong size", [](CollectSources& t) { t.AddSource("Form2", "Picture10", Filled(5, 2, 255)); },
       "Form2/Picture10: viewBox \"0 0 5 2\", the catalogue size needs \"0 0 4 2\""},
      {"wrong rendering size",
       [](CollectSources& t) {
         ASSERT_TRUE(WriteRgbaPng(t.png() / "Form2" / "Picture10.png", Filled(4, 3, 255)));
       },
       "Form2/Picture10: rendered 4 x 3, the catalogue says 4 x 2"},
      {"no viewBox", [](CollectSources& t) { std::ofstream(t.svg() / "Form7" / "Picture1.svg") << "<svg width=\"3\">"; },
       "Form7/Picture1: viewBox \"\", the catalogue size needs \"0 0 3 3\""},
      {"plain with a hole",
       [](CollectSources& t) {
         RgbaImage holed = Filled(4, 2, 255);
         // Pixel 5 of a 4 x 2 image is (1, 1); an alpha of 254 is enough to break a plain
         // picture's opacity.
         holed.rgba[5 * 4 + 3] = 254;
         t.AddSource("Form2", "Picture10", holed);
       },
       "Form2/Picture10: a plain picture must be opaque, it is not at (1, 1)"},
      {"empty figure", [](CollectSources& t) { t.AddSource("Form7", "Picture1", Filled(3, 3, 127)); },
       "Form7/Picture1: the figure has no opaque pixel"},
      {"svg named after a mask", [](CollectSources& t) { t.AddSource("Form7", "Picture2", Filled(3, 3, 255)); },
       "Form7/Picture2.svg: not a source in the catalogue"},
      {"svg of a second name", [](CollectSources& t) { t.AddSource("Form2", "Picture3", Filled(4, 2, 255)); },
       "Form2/Picture3.svg: not a source in the catalogue"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs again for each case, deleting the root and rewriting both sources, so each case
    // spoils a complete set.
    SetUp();
    c.spoil(*this);
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // rfind at position 0 checks that the error starts with the expected text, which may be
    // followed by more.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
}

}  // namespace
