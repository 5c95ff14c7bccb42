// Reading the texts of SVG sources and checking their glyphs; see TextGlyphs.h.
#include "tools/picture-pack/TextGlyphs.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace picture_build {
namespace {

namespace fs = std::filesystem;

// The character of a numeric entity, or 0 when it is not a number.
char32_t Number(std::string_view digits, int base) {
  // The copy gives strtoul a null-terminated string, which a string_view need not be.
  const std::string text(digits);
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, base);
  // All of the digits must be consumed and the value must lie within Unicode: "#x41" gives 'A',
  // while "12a" in base 10 gives 0. A value of 0 itself, as in "&#0;", also comes back as 0 and is
  // treated as no entity.
  return end == text.c_str() + text.size() && value <= 0x10FFFF ? static_cast<char32_t>(value) : 0;
}

// Appends the UTF-8 character data `raw` to `out`, decoding XML entities.
void AppendCharacters(std::string_view raw, std::u32string& out) {
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] == '&') {
      const std::size_t end = raw.find(';', i);
      if (end != std::string_view::npos) {
        const std::string_view name = raw.substr(i + 1, end - i - 1);
        char32_t decoded = 0;
        if (name == "amp") decoded = U'&';
        else if (name == "lt") decoded = U'<';
        else if (name == "gt") decoded = U'>';
        else if (name == "quot") decoded = U'"';
        else if (name == "apos") decoded = U'\'';
        else if (name.size() > 2 && name[0] == '#' && (name[1] == 'x' || name[1] == 'X'))
          decoded = Number(name.substr(2), 16);
        else if (name.size() > 1 && name[0] == '#')
          decoded = Number(name.substr(1), 10);
        // An unknown name, a bad number or a missing ';' falls through to the UTF-8 path, which
        // appends the '&' itself and resumes scanning right after it.
        if (decoded != 0) {
          out.push_back(decoded);
          i = end + 1;
          continue;
        }
      }
    }
    FcChar32 character = 0;
    // FcUtf8ToUcs4 returns the number of bytes it consumed, or a non-positive value when the bytes
    // are not valid UTF-8.
    const int length = FcUtf8ToUcs4(reinterpret_cast<const FcChar8*>(raw.data() + i), &character,
                                    static_cast<int>(raw.size() - i));
    if (length <= 0) {
      out.push_back(U'\uFFFD');  // not UTF-8: reported as a character no font has
      // Only one byte is skipped, so decoding resynchronises on the next byte.
      ++i;
      continue;
    }
    out.push_back(static_cast<char32_t>(character));
    i += static_cast<std::size_t>(length);
  }
}

// The value of attribute `name` of an element's start tag, or "".
std::string Attribute(const std::string& tag, const std::string& name) {
  for (std::size_t at = tag.find(name + "="); at != std::string::npos; at = tag.find(name + "=", at + 1)) {
    // The name must be preceded by whitespace: searching for "style=" skips "font-style=" because
    // '-' comes before it.
    if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
    const std::size_t open = at + name.size() + 1;
    // The quote must follow '=' directly, so `name = "x"` written with spaces is not found. The
    // value ends at the next quote of the same kind.
    if (open >= tag.size() || (tag[open] != '"' && tag[open] != '\'')) continue;
    const std::size_t close = tag.find(tag[open], open + 1);
    // An unclosed quote ends the search with "" rather than trying later occurrences.
    if (close == std::string::npos) return "";
    return tag.substr(open + 1, close - open - 1);
  }
  return "";
}

std::string Trimmed(std::string text) {
  // Quotes are removed wherever they appear, then surrounding whitespace: " 'DejaVu Sans'" becomes
  // "DejaVu Sans".
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\'' || c == '"'; }), text.end());
  const auto not_space = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), not_space));
  text.erase(std::find_if(text.rbegin(), text.rend(), not_space).base(), text.end());
  return text;
}

// The first family an element sets, by attribute or style property, or ""
// when it sets none.
std::string FamilyOf(const std::string& tag) {
  std::string families = Attribute(tag, "font-family");
  if (families.empty()) {
    const std::string style = Attribute(tag, "style");
    const std::size_t property = style.find("font-family");
    // When the style has no font-family, the colon search starts at the end of the string, finds
    // nothing, and the function returns "".
    const std::size_t colon = style.find(':', property == std::string::npos ? style.size() : property);
    if (colon == std::string::npos) return "";
    // From "fill:red; font-family: 'Liberation Serif', serif" this takes " 'Liberation Serif',
    // serif", stopping at ';' or at the end of the style.
    families = style.substr(colon + 1, style.find(';', colon) - colon - 1);
  }
  // Only the first entry of the list is kept; the fallbacks after the comma are not checked.
  return Trimmed(families.substr(0, families.find(',')));
}

std::string TagName(const std::string& tag) {
  // The '<' and an optional '/' are skipped, and the name ends at whitespace, '>' or '/': "<text
  // x=..." gives "text" and "</tspan>" gives "tspan".
  std::size_t start = tag[1] == '/' ? 2 : 1;
  std::size_t end = start;
  while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>' && tag[end] != '/') {
    ++end;
  }
  return tag.substr(start, end - start);
}

std::string Utf8(char32_t character) {
  FcChar8 bytes[8] = {};
  const int length = FcUcs4ToUtf8(static_cast<FcChar32>(character), bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::string CodePoint(char32_t character) {
  char text[16];
  // The code point is written with at least four hex digits: 0x41 gives "U+0041" and 0x1F600 gives
  // "U+1F600".
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

std::string Lower(std::string text) {
  // The text is lowered byte by byte, which changes only ASCII letters under the default C locale.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

}  // namespace

std::vector<SvgText> TextsOf(const std::string& svg) {
  std::vector<SvgText> texts;
  // One entry per open element: its name and the family in effect inside it.
  std::vector<std::pair<std::string, std::string>> open;
  int text_depth = 0;
  std::size_t i = 0;
  while (i < svg.size()) {
    if (svg.compare(i, 4, "<!--") == 0) {
      const std::size_t end = svg.find("-->", i);
      // An unterminated comment ends the scan.
      i = end == std::string::npos ? svg.size() : end + 3;
      continue;
    }
    if (svg[i] == '<') {
      const std::size_t end = svg.find('>', i);
      if (end == std::string::npos) break;
      const std::string tag = svg.substr(i, end - i + 1);
      i = end + 1;
      // Processing instructions and declarations such as <?xml ...> and <!DOCTYPE ...> are skipped
      // and never opened.
      if (tag[1] == '?' || tag[1] == '!') continue;
      const std::string name = TagName(tag);
      if (tag[1] == '/') {
        // A closing tag pops elements until one with its name is popped, so unclosed children go
        // with it; every popped text element lowers text_depth. A closing tag with no match
        // empties the stack.
        while (!open.empty()) {
          const std::string closed = open.back().first;
          open.pop_back();
          if (closed == "text") --text_depth;
          if (closed == name) break;
        }
        continue;
      }
      // A self-closing element is never pushed, because it cannot hold character data.
      if (tag[tag.size() - 2] == '/') continue;  // an empty element
      const std::string own = FamilyOf(tag);
      // An element that sets no family inherits the family of its parent; a root element with none
      // gets "".
      open.emplace_back(name, own.empty() && !open.empty() ? open.back().second : own);
      if (name == "text") ++text_depth;
      continue;
    }
    // A run of character data extends to the next '<' or to the end of the file.
    const std::size_t end = std::min(svg.find('<', i), svg.size());
    // Only character data inside a text element is kept, including data inside its tspans, and it
    // takes the family of the innermost open element.
    if (text_depth > 0 && !open.empty()) {
      SvgText run{open.back().second, {}};
      AppendCharacters(std::string_view(svg).substr(i, end - i), run.text);
      const bool blank = std::all_of(run.text.begin(), run.text.end(),
                                     [](char32_t c) { return c == U' ' || c == U'\n' || c == U'\t' || c == U'\r'; });
      // Runs made only of whitespace, such as the indentation between tags, are dropped.
      if (!blank) texts.push_back(std::move(run));
    }
    i = end;
  }
  return texts;
}

// If any step fails, config_ stays null.
FontCheck::FontCheck(const fs::path& fonts_conf) {
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return;
  // The project's file names no cache; this check keeps one in the temporary
  // folder, so that fontconfig has somewhere to write it.
  std::error_code error;
  const std::string cache = (fs::temp_directory_path(error) / "brennok-fontconfig-cache").string();
  const std::string cache_conf = "<fontconfig><cachedir>" + cache + "</cachedir></fontconfig>";
  // The project's font file is loaded first, then the cache-directory snippet, then the font list
  // is built. A failure at any step destroys the half-built config.
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(fonts_conf.c_str()), FcTrue) ||
      !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(cache_conf.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return;
  }
  config_ = config;
}

FontCheck::~FontCheck() {
  if (config_ != nullptr) FcConfigDestroy(config_);
}

std::vector<std::string> FontCheck::Check(const std::string& where, const SvgText& text) const {
  // Text with no family anywhere up its tree is checked as "serif".
  const std::string family = text.family.empty() ? "serif" : text.family;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
      FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str())), &FcPatternDestroy);
  if (!pattern) return {where + ": unreadable font-family \"" + family + "\""};
  // These are the usual fontconfig match steps: apply the config's rules, then fill in defaults,
  // then match.
  FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> match(FcFontMatch(config_, pattern.get(), &result),
                                                                &FcPatternDestroy);
  FcChar8* matched_family = nullptr;
  FcCharSet* charset = nullptr;
  // `charset` points into `match` and stays valid only while `match` lives, which lasts until this
  // function returns.
  if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &matched_family) != FcResultMatch ||
      FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &charset) != FcResultMatch) {
    return {where + ": no project font for font-family \"" + family + "\""};
  }
  const std::string resolved = reinterpret_cast<const char*>(matched_family);
  static const std::set<std::string> kGeneric = {"serif", "sans-serif", "monospace", "times new roman"};
  // Generic names are accepted whatever family they resolve to. Any other name must resolve to
  // itself, ignoring case: "Liberation Serif" resolving to "DejaVu Serif" gives this single error,
  // and no glyphs are checked.
  if (!kGeneric.contains(Lower(family)) && Lower(resolved) != Lower(family)) {
    return {where + ": font-family \"" + family + "\" is not one of the project's fonts (it would be drawn in " +
            resolved + ")"};
  }
  std::vector<std::string> problems;
  std::set<char32_t> reported;
  for (char32_t character : text.text) {
    if (character == U' ' || character == U'\n' || character == U'\t' || character == U'\r') continue;
    // `reported` limits each missing character to one problem per text run, however often it
    // repeats.
    if (!FcCharSetHasChar(charset, static_cast<FcChar32>(character)) && reported.insert(character).second) {
      problems.push_back(where + ": \"" + Utf8(character) + "\" (" + CodePoint(character) + ") has no glyph in " +
                         resolved);
    }
  }
  return problems;
}

std::vector<std::string> FontCheck::CheckAll(const fs::path& svg_dir) const {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(svg_dir, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file() && it->path().extension() == ".svg") files.push_back(it->path());
  }
  // Sorting the paths makes the problems come out in the same order on every run, whatever order
  // the directory walk produces.
  std::sort(files.begin(), files.end());
  std::vector<std::string> problems;
  for (const fs::path& file : files) {
    std::ifstream stream(file);
    std::stringstream content;
    content << stream.rdbuf();
    const std::string where = file.parent_path().filename().string() + "/" + file.filename().string();
    for (const SvgText& text : TextsOf(content.str())) {
      for (std::string& problem : Check(where, text)) problems.push_back(std::move(problem));
    }
  }
  return problems;
}

}  // namespace picture_build
