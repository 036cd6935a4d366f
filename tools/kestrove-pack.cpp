// kestrove-pack: builds the bundle from the readable content sources.
//
//   kestrove-pack [--font-family FAMILY] CONTENT_DIR BUNDLE_DIR [REMOTE_DIR]
//
// - CONTENT_DIR/swf/NAME.json (a symbol library source, see docs/symbol-libraries.md) becomes
//   BUNDLE_DIR/asset/swf/NAME.swf: the zlib-compressed library with its images embedded as PNG.
//   Images without a source file (CONTENT_DIR/swf/NAME/IMAGE.png) are drawn as labelled rectangles;
//   the labels use FAMILY, by default the client's stand-in for its embedded font (PackLabel.h).
// - CONTENT_DIR/tones/[FOLDER/]NAME.json (a tone description: {"notes": [[hertz, ms, amplitude 0..1],
//   ...]}, hertz 0 being a rest) becomes BUNDLE_DIR/asset/media/[FOLDER/]NAME.mp3, mono, 22050 Hz,
//   encoded with LAME.
// - CONTENT_DIR/media/[FOLDER/]NAME.json (a picture description: width, height, color, alpha, label,
//   labelColor (when not given white, or dark on a box where dark words read better), "art" ("scene",
//   "figure", "emblem", "frame" or "pointer": made-up art without text in place of the labelled box, drawArt), and "format":
//   "png" (the default) or "jpg") becomes BUNDLE_DIR/asset/media/[FOLDER/]NAME.png (or .jpg, opaque,
//   quality 85), drawn as a labelled rectangle like the library images.
// - CONTENT_DIR/atf/[FOLDER/]NAME.json (a picture description as for media/) becomes
//   BUNDLE_DIR/asset/media/atfiOs/[FOLDER/]NAME.atf, .../atfAndroid/... and .../atfWindows/...: the
//   picture in our ATF container (docs/atf.md).
// - CONTENT_DIR/starlingswf/NAME.json (a GPU art library: "img" maps each image symbol to a picture
//   description with pivotX and pivotY; every other kind table is copied into the description as it
//   stands) becomes the library folder BUNDLE_DIR/asset/media/starlingswf/png/NAME/: NAME.bytes (the
//   zlib-compressed description) and the atlas NAME_atlas.xml with NAME_atlas.png; and the same under
//   .../starlingswf/iOS/NAME/ with the atlas picture as NAME_atlas.atf.
// - CONTENT_DIR/art/NAME.json (a GPU art library source with every kind: "img", "s9" and "shapeImg" map
//   each symbol to a picture description, with pivotX/pivotY for images and "grid" [x, y, width, height]
//   for nine-slices, and "frame" [x, y, width, height] for a trimmed region (the picture is drawn at
//   its trimmed size; the region's frame restores the full size); "mc" and "bdc" clips may use the clip
//   shorthand; a "particle" entry {"pex": FILE, "texture": NAME} becomes [the text of
//   CONTENT_DIR/art/NAME/FILE, NAME]; the other kind tables are copied)
//   becomes the library folder BUNDLE_DIR/asset/media/starlingswf/png/NAME/: NAME.bytes (the
//   zlib-compressed description) and one atlas, NAME_atlas.xml with NAME_atlas.png; its "sounds"
//   ({SOUND: {"notes": ...}}, tone notes as below) become SOUND.mp3 in that folder, the library's sounds.
// - CONTENT_DIR/atlas/NAME.json ({"frames": {region name: picture description, with pivotX/pivotY}})
//   becomes the standalone atlas BUNDLE_DIR/asset/media/NAME.xml with NAME.png (shelf-packed, pivots in
//   the region lines).
// - CONTENT_DIR/bundle/... is copied as it stands to BUNDLE_DIR/...
// - CONTENT_DIR/app/Default.json (a picture description) becomes the splash BUNDLE_DIR/Default.jpg,
//   outside asset/ (the content update never replaces it).
// - The tables CONTENT_DIR/json/NAME.json become the members "json/NAME.json" (sorted by name) of
//   BUNDLE_DIR/asset/media/alljson.zip; the sounds BUNDLE_DIR/asset/media/NAME.mp3 made from the tones
//   directly in tones/ become the members "NAME.mp3" of BUNDLE_DIR/asset/media/allsound.zip (both
//   written with libzip); those of its folders stay loose files only.
// - With REMOTE_DIR: REMOTE_DIR/media/alljson.zip, the newer table archive a resource server publishes:
//   the same tables with CONTENT_DIR/remote/json/NAME.json in place of (or besides) those of json/.
// - Last, BUNDLE_DIR/asset/md5.json, the bundle manifest: {"md5": digest} of every file under asset/ by
//   its key (its path below asset/, "/"-separated), the manifest itself left out.
#include <cairo.h>
#include <lame/lame.h>

#include <cmath>
#include <vector>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "PackLabel.h"
#include "PictureFiles.h"
#include "gpu/Atf.h"
#include "rt/Base64.h"
#include "rt/ByteArray.h"
#include "rt/Json.h"
#include "rt/Md5.h"
#include "rt/Zip.h"

namespace fs = std::filesystem;
using rt::Value;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool writeFile(const fs::path& p, std::string_view bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

unsigned parseColour(const Value& v, unsigned fallback) {
  if (v.isNumber()) return v.toUint();
  std::string s = v.asString();
  if (!s.empty() && s[0] == '#') return static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
  return fallback;
}

cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string labelFamily = pack::kDefaultLabelFamily;

// The relative luminance of an RGB colour, and whether dark words read better than white ones on it
// (the higher contrast ratio of the two).
double luminance(unsigned rgb) {
  auto lin = [](unsigned c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((rgb >> 16) & 255) + 0.7152 * lin((rgb >> 8) & 255) + 0.0722 * lin(rgb & 255);
}
constexpr long kDarkLabel = 0x202020;
bool darkReadsBetter(unsigned colour) {
  const double box = luminance(colour) + 0.05;
  return box / (luminance(kDarkLabel) + 0.05) > 1.05 / box;
}

// Made-up art without any text, for the pictures that stand for painted art (a scene behind a screen, a
// comic page, a card's face): "scene" (a sky over hills and a ground, wide pictures), "figure" (a
// figure against a backdrop in a frame, card faces and portraits), "emblem" (badges), "frame"
// (a card's frame) and "pointer" (the guides' pointing hand). Its shapes and shades come
// from the picture's colour and, by a hash, its source name, so that two pictures differ; the colour
// itself stays in each (a scene's sky at the top, a figure's backdrop, an emblem's disc, a frame's band),
// so that a picture is still told by its colour on the screen.
struct Shade {
  double r, g, b;
};
Shade shadeOf(unsigned colour, double k) {
  auto c = [k](unsigned v) {
    double x = v / 255.0;
    return k >= 0 ? x + (1 - x) * k : x * (1 + k);
  };
  return {c((colour >> 16) & 255), c((colour >> 8) & 255), c(colour & 255)};
}
void setShade(cairo_t* cr, const Shade& s, double alpha) { cairo_set_source_rgba(cr, s.r, s.g, s.b, alpha); }
void stopShade(cairo_pattern_t* p, double at, const Shade& s, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, at, s.r, s.g, s.b, alpha);
}

void drawArt(cairo_t* cr, int w, int h, unsigned colour, double alpha, const std::string& art,
             const std::string& where) {
  uint32_t seed = 2166136261u;
  for (unsigned char c : where) seed = (seed ^ c) * 16777619u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / double(1u << 24);
  };
  if (art == "emblem") {
    // A round medal with a star in a ring, on a clear ground.
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    setShade(cr, shadeOf(colour, 0), alpha);
    cairo_arc(cr, cx, cy, r * 0.95, 0, 2 * M_PI);
    cairo_fill(cr);
    setShade(cr, shadeOf(colour, 0.75), alpha);
    cairo_set_line_width(cr, std::max(1.0, r * 0.08));
    cairo_arc(cr, cx, cy, r * 0.78, 0, 2 * M_PI);
    cairo_stroke(cr);
    const int points = 5 + int(next() * 3);
    cairo_new_path(cr);
    for (int i = 0; i < points * 2; ++i) {
      double a = -M_PI / 2 + i * M_PI / points, rr = (i % 2 ? 0.25 : 0.58) * r;
      cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    setShade(cr, shadeOf(colour, 0.85), alpha);
    cairo_fill(cr);
    return;
  }
  if (art == "pointer") {
    // A pointing hand, its fingertip at the top-left corner and the hand below and to the right of it:
    // the index finger stretched out of a fist with the thumb on its side and a cuff at the wrist, in the
    // picture's colour with a dark outline. Drawn upright in a 40 x 60 box, then turned to point up-left.
    const double k = std::min(w, h) / 64.0;
    cairo_save(cr);
    cairo_scale(cr, k, k);
    cairo_translate(cr, 4, 4);
    cairo_rotate(cr, -M_PI / 4);
    auto roundBox = [cr](double x, double y, double bw, double bh, double r) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, x + bw - r, y + r, r, -M_PI / 2, 0);
      cairo_arc(cr, x + bw - r, y + bh - r, r, 0, M_PI / 2);
      cairo_arc(cr, x + r, y + bh - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
    };
    const Shade ink = shadeOf(colour, -0.7), cuff = shadeOf(colour, 0.7);
    auto part = [&](const Shade& fill) {
      setShade(cr, fill, alpha);
      cairo_fill_preserve(cr);
      setShade(cr, ink, alpha);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    };
    roundBox(-6, 40, 24, 10, 3);  // the cuff
    part(cuff);
    roundBox(-5, 0, 11, 30, 5.5);  // the index finger
    part(shadeOf(colour, 0));
    roundBox(-9, 18, 27, 24, 7);  // the fist
    part(shadeOf(colour, 0));
    roundBox(-14, 22, 11, 16, 5.5);  // the thumb
    part(shadeOf(colour, 0));
    setShade(cr, ink, alpha);
    cairo_set_line_width(cr, 1.5);
    for (double y : {25.0, 31.0, 37.0}) {  // the folded fingers
      cairo_move_to(cr, 7, y);
      cairo_line_to(cr, 17, y);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    return;
  }
  if (art == "frame") {
    // A card's frame: a bevelled band round a darker panel.
    cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 0, h);
    stopShade(panel, 0, shadeOf(colour, -0.55), alpha);
    stopShade(panel, 1, shadeOf(colour, -0.8), alpha);
    cairo_set_source(cr, panel);
    cairo_paint(cr);
    cairo_pattern_destroy(panel);
    const double band = std::max(3.0, std::min(w, h) * 0.06);
    setShade(cr, shadeOf(colour, 0), alpha);
    cairo_set_line_width(cr, band);
    cairo_rectangle(cr, band / 2, band / 2, w - band, h - band);
    cairo_stroke(cr);
    setShade(cr, shadeOf(colour, 0.5), alpha);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    cairo_stroke(cr);
    setShade(cr, shadeOf(colour, 0.8), alpha * 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, band + 2, band + 2, w - 2 * band - 4, h - 2 * band - 4);
    cairo_stroke(cr);
    return;
  }
  if (art == "figure") {
    // The backdrop in the picture's own colour.
    setShade(cr, shadeOf(colour, 0), alpha);
    cairo_paint(cr);
    // The figure: the outline of shoulders and a head, darker than the backdrop.
    const double cx = w * (0.45 + next() * 0.1), head = std::min(w, h) * (0.15 + next() * 0.05);
    const double neck = h * 0.36 + head;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.42, h * 1.02);
    cairo_curve_to(cr, cx - w * 0.40, neck + head * 0.6, cx - head * 1.4, neck, cx, neck);
    cairo_curve_to(cr, cx + head * 1.4, neck, cx + w * 0.40, neck + head * 0.6, cx + w * 0.42, h * 1.02);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, h * 0.36, head, 0, 2 * M_PI);
    setShade(cr, shadeOf(colour, -0.6), alpha);
    cairo_set_line_width(cr, std::max(2.0, w / 60.0));
    cairo_stroke(cr);
    // A frame.
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, 0, w, h);
    stopShade(edge, 0, shadeOf(colour, 0.65), alpha);
    stopShade(edge, 1, shadeOf(colour, -0.5), alpha);
    cairo_set_source(cr, edge);
    const double lw = std::max(2.0, std::min(w, h) / 28.0);
    cairo_set_line_width(cr, lw);
    cairo_rectangle(cr, lw / 2, lw / 2, w - lw, h - lw);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
    return;
  }
  // A scene: the sky in the picture's own colour, lighter towards the horizon, a sun or moon high up,
  // three rows of low hills and the ground in front (the lower eighth).
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  stopShade(sky, 0, shadeOf(colour, 0), alpha);
  stopShade(sky, 0.85, shadeOf(colour, 0), alpha);
  stopShade(sky, 0.92, shadeOf(colour, 0.12), alpha);
  stopShade(sky, 1, shadeOf(colour, 0.05), alpha);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  const double sr = std::min(w, h) * 0.06, sx = w * (0.15 + next() * 0.45), sy = h * (0.12 + next() * 0.12);
  cairo_pattern_t* sun = cairo_pattern_create_radial(sx, sy, sr * 0.3, sx, sy, sr * 2);
  cairo_pattern_add_color_stop_rgba(sun, 0, 1, 0.97, 0.85, alpha);
  cairo_pattern_add_color_stop_rgba(sun, 0.45, 1, 0.93, 0.75, alpha * 0.8);
  cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.9, 0.7, 0);
  cairo_set_source(cr, sun);
  cairo_arc(cr, sx, sy, sr * 2, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(sun);
  for (int row = 0; row < 3; ++row) {
    const double base = h * (0.9 + row * 0.03), amp = h * (0.025 - row * 0.006);
    const double f1 = 1 + next() * 2.5, f2 = 3 + next() * 4, p1 = next() * 6.3, p2 = next() * 6.3;
    cairo_new_path(cr);
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 4) {
      double t = double(x) / w;
      cairo_line_to(cr, x, base - amp * (0.6 * std::sin(t * f1 * M_PI + p1) + 0.4 * std::sin(t * f2 * M_PI + p2)));
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setShade(cr, shadeOf(colour, -0.2 - row * 0.22), alpha);
    cairo_fill(cr);
  }
  cairo_pattern_t* ground = cairo_pattern_create_linear(0, h * 0.96, 0, h);
  stopShade(ground, 0, shadeOf(colour, -0.7), alpha * 0.6);
  stopShade(ground, 1, shadeOf(colour, -0.85), alpha);
  cairo_set_source(cr, ground);
  cairo_rectangle(cr, 0, h * 0.96, w, h * 0.04);
  cairo_fill(cr);
}

// A placeholder picture: a filled rectangle with a border and its label (white, or dark where dark words
// read better on the box's colour, unless labelColour is given); PNG, or JPEG when asked.
std::string placeholderPng(int w, int h, unsigned colour, double alpha, const std::string& label,
                           const std::string& where, bool jpeg = false, long labelColour = -1,
                           const std::string& art = {}) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  if (!art.empty()) {
    drawArt(cr, w, h, colour, alpha, art, where);
  } else {
    cairo_set_source_rgba(cr, ((colour >> 16) & 255) / 255.0, ((colour >> 8) & 255) / 255.0,
                          (colour & 255) / 255.0, alpha);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha > 0 ? 0.8 : 0);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    cairo_stroke(cr);
  }
  if (!label.empty() && alpha > 0 && art.empty()) {
    if (labelColour < 0 && darkReadsBetter(colour)) labelColour = kDarkLabel;
    if (labelColour >= 0)
      cairo_set_source_rgba(cr, ((labelColour >> 16) & 255) / 255.0, ((labelColour >> 8) & 255) / 255.0,
                            (labelColour & 255) / 255.0, alpha);
    double size = std::min(14.0, h / 2.0);
    int missing =
        pack::drawLabel(cr, label, labelFamily, size, 4, std::max(0.0, std::min(16.0, h - 2.0) - size));
    if (missing > 0)
      std::fprintf(stderr, "kestrove-pack: %s: %d characters of the label \"%s\" have no glyph in any font\n",
                   where.c_str(), missing, label.c_str());
  }
  cairo_destroy(cr);
  std::string png;
  if (jpeg) {
    // Opaque: the premultiplied colour over black.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    png = pictures::encodeJpeg(w, h, [&](int x, int y) {
      return reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] | 0xFF000000u;
    });
  } else {
    cairo_surface_write_to_png_stream(s, appendPng, &png);
  }
  cairo_surface_destroy(s);
  return png;
}

// The placeholder picture of a description (width, height, color, alpha, label), or its made-up art
// ("art": one of drawArt's styles, drawn without its label).
std::string describedPng(const Value& desc, const std::string& defaultLabel, const std::string& where,
                         bool jpeg = false) {
  return placeholderPng(std::max(1, desc["width"].toInt()), std::max(1, desc["height"].toInt()),
                        parseColour(desc["color"], 0x446688),
                        jpeg                ? 1.0
                        : desc.has("alpha") ? desc["alpha"].toNumber()
                                            : 1.0,
                        desc["label"].isString() ? desc["label"].asString() : defaultLabel, where, jpeg,
                        desc.has("labelColor") ? long(parseColour(desc["labelColor"], 0xFFFFFF)) : -1,
                        desc["art"].isString() ? desc["art"].asString() : std::string());
}

// Reads a source file holding one JSON object; reports what is wrong with it.
bool readSource(const fs::path& source, Value& out) {
  std::string err;
  if (!rt::JSON::tryParse(readFile(source), out, &err) || !out.isObject()) {
    std::fprintf(stderr, "kestrove-pack: %s: %s\n", source.c_str(), err.c_str());
    return false;
  }
  return true;
}

// An image symbol's [pivotX, pivotY] (0 where not a number).
Value pivotOf(const Value& desc) {
  return Value::array({desc["pivotX"].isNumber() ? desc["pivotX"] : Value(0),
                       desc["pivotY"].isNumber() ? desc["pivotY"] : Value(0)});
}

// A library description as the runtime reads it: the zlib-compressed JSON text.
std::string compressedJson(const Value& description) {
  rt::ByteArray bytes = rt::ByteArray::fromString(rt::JSON::stringify(description));
  bytes.compress();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length());
}

// CONTENT_DIR/media/FOLDER/NAME.json -> BUNDLE_DIR/asset/media/FOLDER/NAME.png (or .jpg).
bool packPicture(const fs::path& source, const fs::path& folder, const fs::path& bundle) {
  Value desc;
  if (!readSource(source, desc)) return false;
  std::string name = source.stem().string();
  bool jpeg = desc["format"].isString() && desc["format"].asString() == "jpg";
  fs::path out = (bundle / "asset" / "media" / folder / (name + (jpeg ? ".jpg" : ".png"))).lexically_normal();
  if (!writeFile(out, describedPng(desc, name, source.filename().string(), jpeg))) {
    std::fprintf(stderr, "kestrove-pack: cannot write %s\n", out.c_str());
    return false;
  }
  return true;
}

// CONTENT_DIR/atf/SUB/NAME.json -> BUNDLE_DIR/asset/media/atf<platform>/SUB/NAME.atf, one for each platform.
bool packAtf(const fs::path& source, const fs::path& sub, const fs::path& bundle) {
  Value desc;
  if (!readSource(source, desc)) return false;
  std::string err;
  std::string name = source.stem().string();
  auto atf = gpu::atf::write(describedPng(desc, name, source.filename().string()), &err);
  if (!atf) {
    std::fprintf(stderr, "kestrove-pack: %s: %s\n", source.c_str(), err.c_str());
    return false;
  }
  for (const char* folder : {"atfiOs", "atfAndroid", "atfWindows"}) {
    fs::path out = (bundle / "asset" / "media" / folder / sub / (name + ".atf")).lexically_normal();
    if (!writeFile(out, *atf)) {
      std::fprintf(stderr, "kestrove-pack: cannot write %s\n", out.c_str());
      return false;
    }
  }
  return true;
}

// Pictures on shelves of one atlas 512 pixels wide, 2 pixels apart; a wider picture widens the atlas to
// its own width (it is drawn whole, on a shelf of its own).
struct AtlasPacker {
  static constexpr int kWidth = 512, kGap = 2;
  int width = kWidth;
  struct Placed {
    std::string symbol;
    int x, y, w, h;
    Value desc;
  };
  std::vector<Placed> placed;
  int x = 0, y = 0, shelf = 0;

  // Places the picture that desc describes; answers where it went.
  const Placed& place(const std::string& symbol, const Value& desc) {
    int w = std::max(1, desc["width"].toInt()), h = std::max(1, desc["height"].toInt());
    width = std::max(width, w);
    if (x + w > width) {
      x = 0;
      y += shelf + kGap;
      shelf = 0;
    }
    placed.push_back({symbol, x, y, w, h, desc});
    x += w + kGap;
    shelf = std::max(shelf, h);
    return placed.back();
  }

  // Draws every placed picture into the atlas; answers its PNG bytes and the atlas XML's region lines.
  // withPivots: a picture's pivotX and pivotY (when numbers) go into its region line.
  void draw(const std::string& sourceName, std::string* atlasPng, std::string* regions,
            bool withPivots = false) const {
    cairo_surface_t* atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, std::max(1, y + shelf));
    cairo_t* cr = cairo_create(atlas);
    for (const auto& p : placed) {
      std::string png = describedPng(p.desc, p.symbol, sourceName + " " + p.symbol);
      struct Reader {
        const std::string* data;
        size_t pos;
      } reader{&png, 0};
      cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(
          [](void* closure, unsigned char* out, unsigned int length) {
            auto* r = static_cast<Reader*>(closure);
            if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
            std::copy_n(r->data->data() + r->pos, length, out);
            r->pos += length;
            return CAIRO_STATUS_SUCCESS;
          },
          &reader);
      cairo_set_source_surface(cr, picture, p.x, p.y);
      cairo_paint(cr);
      cairo_surface_destroy(picture);
      *regions += "  <SubTexture name=\"" + p.symbol + "\" x=\"" + std::to_string(p.x) + "\" y=\"" +
                  std::to_string(p.y) + "\" width=\"" + std::to_string(p.w) + "\" height=\"" +
                  std::to_string(p.h) + "\"";
      Value frame = p.desc["frame"];
      if (frame.isArray() && frame.size() == 4)
        *regions += " frameX=\"" + std::to_string(frame[0].toInt()) + "\" frameY=\"" +
                    std::to_string(frame[1].toInt()) + "\" frameWidth=\"" + std::to_string(frame[2].toInt()) +
                    "\" frameHeight=\"" + std::to_string(frame[3].toInt()) + "\"";
      if (withPivots && p.desc["pivotX"].isNumber() && p.desc["pivotY"].isNumber())
        *regions += " pivotX=\"" + rt::JSON::stringify(p.desc["pivotX"]) + "\" pivotY=\"" +
                    rt::JSON::stringify(p.desc["pivotY"]) + "\"";
      *regions += "/>\n";
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png_stream(atlas, appendPng, atlasPng);
    cairo_surface_destroy(atlas);
  }
};

// The atlas XML of the regions an AtlasPacker drew, for the atlas picture file named picture.
std::string atlasXml(const std::string& picture, const std::string& regions) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"" + picture + "\">\n" +
         regions + "</TextureAtlas>\n";
}

// CONTENT_DIR/atlas/NAME.json ({"frames": {region name: picture description with pivotX/pivotY}}) ->
// the standalone atlas BUNDLE_DIR/asset/media/NAME.xml with NAME.png.
bool packAtlas(const fs::path& source, const fs::path& bundle) {
  Value src;
  if (!readSource(source, src)) return false;
  std::string name = source.stem().string();
  if (!src["frames"].isObject() || src["frames"].size() == 0) {
    std::fprintf(stderr, "kestrove-pack: %s: no frames\n", source.c_str());
    return false;
  }
  AtlasPacker packer;
  for (const auto& [frame, desc] : src["frames"].entries()) packer.place(frame, desc);
  std::string atlasPng, regions;
  packer.draw(source.filename().string(), &atlasPng, &regions, true);
  fs::path media = bundle / "asset" / "media";
  bool ok = writeFile(media / (name + ".xml"), atlasXml(name + ".png", regions)) &&
            writeFile(media / (name + ".png"), atlasPng);
  if (!ok) std::fprintf(stderr, "kestrove-pack: cannot write the atlas %s\n", name.c_str());
  return ok;
}

// CONTENT_DIR/starlingswf/NAME.json -> the library folders of NAME (PNG and ATF forms).
bool packArtLibrary(const fs::path& source, const fs::path& bundle) {
  Value src;
  if (!readSource(source, src)) return false;
  std::string name = source.stem().string();
  AtlasPacker packer;
  for (const auto& [sym, desc] : src["img"].entries()) packer.place(sym, desc);
  Value img = Value::object();
  for (const auto& p : packer.placed) img.set(p.symbol, pivotOf(p.desc));
  std::string atlasPng, regions, err;
  packer.draw(source.filename().string(), &atlasPng, &regions);
  auto atlasAtf = gpu::atf::write(atlasPng, &err);
  if (!atlasAtf) {
    std::fprintf(stderr, "kestrove-pack: %s: %s\n", source.c_str(), err.c_str());
    return false;
  }
  Value description = Value::object();
  for (const auto& [kind, table] : src.entries())
    if (kind != "img") description.set(kind, table);
  description.set("img", img);
  std::string compressed = compressedJson(description);
  fs::path folder = bundle / "asset" / "media" / "starlingswf";
  bool ok =
      writeFile(folder / "png" / name / (name + ".bytes"), compressed) &&
      writeFile(folder / "png" / name / (name + "_atlas.xml"), atlasXml(name + "_atlas.png", regions)) &&
      writeFile(folder / "png" / name / (name + "_atlas.png"), atlasPng) &&
      writeFile(folder / "iOS" / name / (name + ".bytes"), compressed) &&
      writeFile(folder / "iOS" / name / (name + "_atlas.xml"), atlasXml(name + "_atlas.atf", regions)) &&
      writeFile(folder / "iOS" / name / (name + "_atlas.atf"), *atlasAtf);
  if (!ok) std::fprintf(stderr, "kestrove-pack: cannot write the library folders of %s\n", name.c_str());
  return ok;
}

// Expands the source shorthand of a movie clip ("children" shown on every frame of "frameCount"
// frames) into the frame records the runtime reads.
Value expandClip(const Value& src) {
  if (src.has("frames")) return src;
  Value out = Value::object();
  Value children = src["children"].isArray() ? src["children"] : Value::array();
  int count = src["frameCount"].isNumber() ? src["frameCount"].toInt() : 1;
  if (count < 1) count = 1;
  Value objCount = Value::object();
  Value records = Value::array();
  for (const auto& child : children.items()) {
    std::string sym = child[0].toString();
    int index = objCount[sym].isArray() ? objCount[sym][1].toInt() : 0;
    objCount.set(sym, Value::array({child[1], index + 1}));
    // A frame record is the child record with the instance index at 10 and the kind's tail after it:
    // the sizes, then the blend name (filters and editable properties are not carried by frame records).
    auto at = [&child](size_t i) { return i < child.size() ? child[i] : Value(nullptr); };
    Value rec = Value::array();
    for (size_t i = 0; i < 10; ++i) rec.push(at(i));
    rec.push(index);
    std::string kind = child[1].toString();
    std::vector<size_t> tail;  // child indices, in frame record order
    if (kind == "text")
      tail = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20};
    else if (kind == "s9" || kind == "shapeImg")
      tail = {10, 11, 13};
    else if (kind == "comp")
      tail = {12};
    else if (kind != "particle")  // a particle child carries nothing after its head
      tail = {11};
    for (size_t i : tail) rec.push(at(i));
    records.push(rec);
  }
  Value frames = Value::array();
  for (int f = 0; f < count; ++f) frames.push(records);
  out.set("frames", frames);
  out.set("labels", src["labels"].isArray() ? src["labels"] : Value::array());
  out.set("objCount", objCount);
  out.set("loop", src["loop"].truthy());
  if (src.has("frameEvents")) out.set("frameEvents", src["frameEvents"]);
  return out;
}

bool packLibrary(const fs::path& source, const fs::path& bundle) {
  Value src;
  if (!readSource(source, src)) return false;
  std::string name = source.stem().string();
  Value lib = Value::object();
  lib.set("linkage", src["linkage"].isObject() ? src["linkage"] : Value::object());
  for (const char* kind : {"spr", "btn", "shape"})
    lib.set(kind, src[kind].isObject() ? src[kind] : Value::object());
  Value clips = Value::object();
  for (const auto& [sym, rec] : src["mc"].entries()) clips.set(sym, expandClip(rec));
  lib.set("mc", clips);
  Value img = Value::object();
  Value images = Value::object();
  for (const auto& [sym, desc] : src["img"].entries()) {
    img.set(sym, pivotOf(desc));
    fs::path file = source.parent_path() / name / (sym + ".png");
    std::string png =
        fs::exists(file) ? readFile(file) : describedPng(desc, sym, source.filename().string() + " " + sym);
    images.set(sym, rt::base64Encode(png));
  }
  lib.set("img", img);
  lib.set("images", images);
  fs::path out = bundle / "asset" / "swf" / (name + ".swf");
  if (!writeFile(out, compressedJson(lib))) {
    std::fprintf(stderr, "kestrove-pack: cannot write %s\n", out.c_str());
    return false;
  }
  return true;
}

bool encodeTones(const Value& notes, std::string& mp3Out, const std::string& where);

// CONTENT_DIR/art/[FOLDER/]NAME.json -> BUNDLE_DIR/asset/media/starlingswf/png/[FOLDER/]NAME/ (description
// and atlas, and one NAME.mp3 per entry of "sounds"); a library in a folder is loaded by its folder
// name under the short name NAME.
bool packArtSource(const fs::path& source, const fs::path& sub, const fs::path& bundle) {
  Value src;
  if (!readSource(source, src)) return false;
  std::string name = source.stem().string();
  // Every textured symbol on the one atlas.
  AtlasPacker packer;
  Value description = Value::object();
  for (const char* kind : {"img", "s9", "shapeImg"}) {
    Value table = Value::object();
    for (const auto& [sym, desc] : src[kind].entries()) {
      const auto& p = packer.place(sym, desc);
      if (std::string(kind) == "img") {
        table.set(sym, pivotOf(desc));
      } else if (std::string(kind) == "s9") {
        table.set(sym, desc["grid"].isArray() ? desc["grid"] : Value::array({0, 0, p.w, p.h}));
      } else {
        table.set(sym, Value::array());
      }
    }
    description.set(kind, table);
  }
  std::string atlasPng, regions;
  packer.draw(source.filename().string(), &atlasPng, &regions);
  for (const auto& [kind, table] : src.entries()) {
    if (kind == "img" || kind == "s9" || kind == "shapeImg" || kind == "sounds") continue;
    if (kind == "mc" || kind == "bdc") {
      Value clips = Value::object();
      for (const auto& [sym, rec] : table.entries()) clips.set(sym, expandClip(rec));
      description.set(kind, clips);
    } else if (kind == "particle") {
      // Emitter descriptions are read from their files, by plain file name only.
      Value emitters = Value::object();
      for (const auto& [sym, rec] : table.entries()) {
        if (!rec.isObject()) {
          emitters.set(sym, rec);
          continue;
        }
        fs::path pex = rec["pex"].toString();
        if (pex.empty() || pex != pex.filename() || pex == "." || pex == "..") {
          std::fprintf(stderr, "kestrove-pack: %s: %s: not a plain file name\n", source.c_str(), sym.c_str());
          return false;
        }
        std::string xml = readFile(source.parent_path() / name / pex);
        if (xml.empty()) {
          std::fprintf(stderr, "kestrove-pack: %s: cannot read %s\n", source.c_str(), pex.c_str());
          return false;
        }
        emitters.set(sym, Value::array({xml, rec["texture"]}));
      }
      description.set(kind, emitters);
    } else {
      description.set(kind, table);
    }
  }
  fs::path folder = bundle / "asset" / "media" / "starlingswf" / "png";
  if (!sub.empty() && sub != ".") folder /= sub;
  folder /= name;
  // The library's sounds: tone notes by sound name, a plain file name each.
  for (const auto& [sound, rec] : src["sounds"].entries()) {
    fs::path file = sound + ".mp3";
    std::string mp3;
    if (sound.empty() || file != file.filename() || sound == "." || sound == ".." ||
        sound.find_first_of("/\\") != std::string::npos) {
      std::fprintf(stderr, "kestrove-pack: %s: sound %s: not a plain file name\n", source.c_str(), sound.c_str());
      return false;
    }
    if (!encodeTones(rec["notes"], mp3, source.string() + ": " + sound)) return false;
    if (!writeFile(folder / file, mp3)) return false;
  }
  bool ok = writeFile(folder / (name + ".bytes"), compressedJson(description)) &&
            writeFile(folder / (name + "_atlas.xml"), atlasXml(name + "_atlas.png", regions)) &&
            writeFile(folder / (name + "_atlas.png"), atlasPng);
  if (!ok) std::fprintf(stderr, "kestrove-pack: cannot write the library folder of %s\n", name.c_str());
  return ok;
}

// Encodes tone notes as MP3: sine notes one after another, each faded in and out over 5 ms. At most
// kMaxNotes notes of at most a minute each.
bool encodeTones(const Value& notes, std::string& mp3Out, const std::string& where) {
  constexpr size_t kMaxNotes = 1000;
  if (!notes.isArray() || notes.size() > kMaxNotes) {
    std::fprintf(stderr, "kestrove-pack: %s: no notes, or more than %zu\n", where.c_str(), kMaxNotes);
    return false;
  }
  const int rate = 22050;
  std::vector<short> pcm;
  for (size_t i = 0; i < notes.size(); ++i) {
    Value n = notes[i];
    double hz = n[0].toNumber(), ms = n[1].toNumber(), amp = n[2].toNumber();
    if (!std::isfinite(hz) || !std::isfinite(ms) || !std::isfinite(amp)) {
      std::fprintf(stderr, "kestrove-pack: %s: note %zu is not three numbers\n", where.c_str(), i);
      return false;
    }
    size_t count = size_t(std::clamp(ms, 0.0, 60000.0) * rate / 1000);
    size_t ramp = rate / 200;
    for (size_t k = 0; k < count; ++k) {
      double env = std::min({1.0, double(k) / ramp, double(count - k) / ramp});
      double v = hz > 0 ? std::sin(2 * M_PI * hz * double(k) / rate) * std::clamp(amp, 0.0, 1.0) * env : 0;
      pcm.push_back(short(v * 32000));
    }
  }
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 32);
  lame_set_bWriteVbrTag(lame, 0);
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }
  std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200 + 16384);
  int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), int(pcm.size()), mp3.data(), int(mp3.size()));
  int m = n >= 0 ? lame_encode_flush(lame, mp3.data() + n, int(mp3.size()) - n) : -1;
  lame_close(lame);
  if (n < 0 || m < 0) {
    std::fprintf(stderr, "kestrove-pack: %s: encoding failed\n", where.c_str());
    return false;
  }
  mp3Out.assign(reinterpret_cast<const char*>(mp3.data()), size_t(n + m));
  return true;
}

// Encodes a tone description as MP3 (see encodeTones).
bool packTones(const fs::path& source, const fs::path& folder, const fs::path& bundle) {
  Value desc = rt::JSON::parse(readFile(source));
  std::string mp3;
  if (!encodeTones(desc["notes"], mp3, source.string())) return false;
  fs::path out = bundle / "asset" / "media" / folder / (source.stem().string() + ".mp3");
  fs::create_directories(out.parent_path());
  return writeFile(out, mp3);
}

// The files *.EXT of the folders (later folders replace earlier ones by name), as archive members named
// PREFIX + file name, sorted by name.
std::vector<std::pair<std::string, std::string>> membersOf(const std::vector<fs::path>& folders,
                                                           const std::string& ext,
                                                           const std::string& prefix) {
  std::map<std::string, std::string> byName;
  for (const auto& folder : folders) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ext)
        byName[e.path().filename().string()] = readFile(e.path());
  }
  std::vector<std::pair<std::string, std::string>> members;
  for (auto& [name, bytes] : byName) members.emplace_back(prefix + name, std::move(bytes));
  return members;
}

bool writeArchive(const fs::path& out, const std::vector<std::pair<std::string, std::string>>& members) {
  std::string why;
  std::string bytes = rt::Zip::write(members, &why);
  if (bytes.empty() || !(fs::create_directories(out.parent_path()), writeFile(out, bytes))) {
    std::fprintf(stderr, "kestrove-pack: cannot write %s %s\n", out.c_str(), why.c_str());
    return false;
  }
  return true;
}

using Deep = fs::recursive_directory_iterator;

// Packs every *.json of dir (directly in it, or below it with Iterator Deep); none when there
// is no such folder. Answers whether all packed.
template <class Iterator = fs::directory_iterator, class Pack>
bool packEach(const fs::path& dir, Pack pack) {
  bool ok = true;
  if (fs::is_directory(dir))
    for (const auto& e : Iterator(dir))
      if (e.is_regular_file() && e.path().extension() == ".json") ok = pack(e.path()) && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc >= 5 && std::string(argv[1]) == "--font-family") {
    labelFamily = argv[2];
    first = 3;
  }
  if (argc - first != 2 && argc - first != 3) {
    std::fprintf(stderr, "usage: kestrove-pack [--font-family FAMILY] CONTENT_DIR BUNDLE_DIR [REMOTE_DIR]\n");
    return 2;
  }
  fs::path content = argv[first], bundle = argv[first + 1];
  fs::path remote = argc - first == 3 ? fs::path(argv[first + 2]) : fs::path();
  bool ok = true;
  ok = packEach(content / "swf", [&](const fs::path& f) { return packLibrary(f, bundle); }) && ok;
  auto below = [&](const fs::path& f, const char* dir) {
    return fs::relative(f.parent_path(), content / dir);
  };
  ok = packEach<Deep>(content / "tones",
                      [&](const fs::path& f) { return packTones(f, below(f, "tones"), bundle); }) &&
       ok;
  ok = packEach<Deep>(content / "media",
                      [&](const fs::path& f) { return packPicture(f, below(f, "media"), bundle); }) &&
       ok;
  ok = packEach(content / "starlingswf", [&](const fs::path& f) { return packArtLibrary(f, bundle); }) && ok;
  ok = packEach<Deep>(content / "atf",
                      [&](const fs::path& f) { return packAtf(f, below(f, "atf"), bundle); }) &&
       ok;
  // Pictures and emitter files of a library sit in a folder beside it: only *.json is packed.
  ok = packEach<Deep>(content / "art",
                      [&](const fs::path& f) { return packArtSource(f, below(f, "art"), bundle); }) &&
       ok;
  ok = packEach(content / "atlas", [&](const fs::path& f) { return packAtlas(f, bundle); }) && ok;
  if (fs::is_directory(content / "bundle")) {
    for (const auto& e : fs::recursive_directory_iterator(content / "bundle")) {
      if (!e.is_regular_file()) continue;
      fs::path rel = fs::relative(e.path(), content / "bundle");
      fs::create_directories((bundle / rel).parent_path());
      fs::copy_file(e.path(), bundle / rel, fs::copy_options::overwrite_existing);
    }
  }
  if (fs::is_regular_file(content / "app" / "Default.json")) {
    Value desc;
    std::string err;
    if (!rt::JSON::tryParse(readFile(content / "app" / "Default.json"), desc, &err) || !desc.isObject()) {
      std::fprintf(stderr, "kestrove-pack: Default.json: %s\n", err.c_str());
      ok = false;
    } else {
      fs::create_directories(bundle);
      ok = writeFile(bundle / "Default.jpg", describedPng(desc, "Default", "Default.json", true)) && ok;
    }
  }
  if (fs::is_directory(content / "json"))
    ok = writeArchive(bundle / "asset" / "media" / "alljson.zip",
                      membersOf({content / "json"}, ".json", "json/")) &&
         ok;
  ok = writeArchive(bundle / "asset" / "media" / "allsound.zip",
                    membersOf({bundle / "asset" / "media"}, ".mp3", "")) &&
       ok;
  if (!remote.empty())
    ok = writeArchive(remote / "media" / "alljson.zip",
                      membersOf({content / "json", content / "remote" / "json"}, ".json", "json/")) &&
         ok;
  // The bundle manifest, keys in sorted order so that the same bundle gives the same text.
  fs::path asset = bundle / "asset";
  if (fs::is_directory(asset)) {
    std::vector<std::string> keys;
    for (const auto& e : fs::recursive_directory_iterator(asset)) {
      if (!e.is_regular_file()) continue;
      std::string key = fs::relative(e.path(), asset).generic_string();
      if (key != "md5.json") keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    Value manifest = Value::object();
    for (const auto& key : keys)
      manifest.set(key, Value::object({{"md5", rt::md5Hex(readFile(asset / key))}}));
    if (!writeFile(asset / "md5.json", rt::JSON::stringify(manifest))) {
      std::fprintf(stderr, "kestrove-pack: cannot write %s\n", (asset / "md5.json").c_str());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
