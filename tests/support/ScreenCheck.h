// The screen check: does a drawn frame let the player read its texts and reach its buttons?
//
// A frame (ScreenFrame) is what the program records beside a screenshot when "run.screenDump" is on
// (FILE.screen.json and FILE.screen.png, see loadScreenFrame): its visible texts and its objects that take
// taps, both trees, in drawing order. checkScreen() reports, for every text:
// - "cut": the laid-out text is wider or taller than its field, and the field neither scrolls nor sizes
//   itself to the text;
// - "covered": what is drawn above the field hides more than a quarter of the text's rectangle: pixels
//   where it is more than half opaque (read from two probes of different colours drawn in the field's
//   place: over a pixel an object of opacity a leaves 1 - a of their difference);
// - "unreadable": the contrast between the text's colour and the pixels behind it (the frame drawn
//   without the field) is below 3:1 for the greater part of the text's rectangle (not judged for a text
//   in a bitmap font, whose characters are pictures of their own colours, as a battle's big life count);
// - "raw": the text still holds a placeholder ("{value2}": a name in braces) that its values did not fill;
// and for every visible button (at least a quarter of it shows through what is drawn above it, read from
// its probes as for texts): "covered" when more than a quarter of the presses on its shape where it shows
// reach another object (the program's record). A press where the button lies under an opaque object
// drawn above it (more than half opaque, as its probes tell) is not counted: the player sees no button
// there (the globe's buttons turning under the home screen's header), and what is seen of it is what
// must take the taps; for a frame made without presses, when objects that take taps, drawn
// above it and not inside it, lie over more than a quarter of its rectangle. A tap-taker that spans the
// whole stage (a modal dialog's blocker) covers nothing: what lies under a dialog is meant to be out of
// reach.
// A text of which no more than a twentieth shows is not seen (it lies under another screen) and is not
// checked; nor is one under a dialog drawn above it (the record's drawing order tells; it is still
// reported cut or raw): a stage-wide tap-taker that covers what lies under it, drawing a picture, shape
// or quad of its own (a dialog's dim or box). A layer that takes taps and draws nothing (a guide's lock,
// a combined screen's transparent tap layer) hides nothing: the texts under it are what the player reads
// and are checked. A tree's root (a path of one name: the display list's "stage", the GPU tree's "gpu")
// and a container that holds the object are no blocker at all: what lies under them is the screen the
// player is on. A button under any other stage-wide tap-taker (a dialog's blocker, a guide's lock) is out
// of reach by design and not checked.
// On the screenshot itself: "blank" for an opaque fill of the page colour (white) larger than a panel
// (kBlankArea): a screen or a panel whose picture did not come, or a backdrop that hides the screen's own
// art (the largest such rectangle is reported). Not while a white veil lies over the stage (the record's
// "veils": a transition fading the screen from or to white, as a battle's table and movies do).
// For every series of three or more like rows or cards laid in one line on the stage (the record's
// "rows": a screen's task cards): "first row cut" when the first of them, where the series opens, is partly off the stage
// on the side it opens on. Not judged: a series in a scrolling list (a clipping container smaller than
// the stage: the player may have scrolled it), nor icons smaller than a row (kRowSize).
// For every control of two looks (the record's "looks": two sibling buttons at one place, one named as
// the other with a 2 after it, one shown for each state, as a switch's chosen and other button):
// "states alike" when its two looks, each drawn alone, cannot be told apart by their lightness: fewer
// than a twentieth of the pixels differ by a contrast of 2:1 (the player must see at a glance which
// option is chosen). For every display-list button with a pressed look (the record's "pressed" looks: its
// look at rest and pressed): "pressed alike" when the press changes nothing the player sees, fewer than a
// hundredth of its pixels differ by kPressContrast (a press may darken or move the button but a little;
// a button that shows nothing at rest, its pictures hidden over art of its screen's own, is not judged).
// Not judged under a dialog (for these and the boxes below: a stage-wide tap-taker drawn above that
// draws a picture, shape or quad of its own, a dialog's dim or box; a transparent layer that takes taps
// hides nothing).
// For every picture (a bitmap or image of the record's "boxes") drawn upright, opaque and at its own
// size or larger on the stage, no icon (kLabelSide on each side: an icon's marks are no words) and no
// larger than half the stage, not under a dialog, not under a picture drawn above it that covers most of
// it (four fifths: a frame over a head picture), read on the screenshot inside its frame (kBoxInset):
// "unreadable" when nothing is drawn above it (no text, tap-taker or smaller picture with its centre in
// it) but it is marked (a label drawn into the picture: pixels that differ from its most common one),
// and not one of the marks reaches a contrast of kLabelContrast with the box's colour: words of
// (nearly) the box's own colour, white on a white or pale box.
// For every picture, shape or quad of the record's "boxes" drawn opaque, upright and no larger than half
// the stage, not under a dialog nor cut by the stage's edge (the part seen of a card flying in): "empty box" when it is at least a small panel (kEmptyBoxArea) and
// "empty plate" when an empty text field (the record's "emptyTexts") lies on it (a name plate whose name
// never came), when the screenshot shows it of one colour inside its frame (kBoxInset: framed or not)
// and it holds nothing a player can read or press: no text, tap-taker or smaller picture drawn above it
// with its centre in it (nor a tap-taker around it: a button's own face; nor an empty field the player
// types into), and no picture loader there (the record's "loaders": the picture it shows is the
// content's, one still loading fills the box once it comes).
// Of frames taken one after another (seriesReports): a text covered only while a movement passes over it
// (in a frame or two between frames, close in time, where it is not covered) is not reported.
// Each report names the screen, the object's path in its tree (none for the screenshot) and its
// rectangle (stage pixels).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"

struct ScreenRect {
  double x = 0, y = 0, w = 0, h = 0;
};

struct ScreenText {
  std::string tree, path, text;
  ScreenRect rect, textRect;
  double textWidth = 0, textHeight = 0, width = 0, height = 0;
  bool scrolls = false, autoSize = false;
  uint32_t colour = 0;
  bool bitmapFont = false;  // drawn in a bitmap font's character pictures: their ink is not colour
  // Crops of textRect's size: the frame without the field; the frame with each probe in its place.
  std::shared_ptr<fl::BitmapData> behind, probeA, probeB;
  int order = -1;  // its place in the drawing order among texts and tap-takers; -1: not known
};

struct ScreenTap {
  std::string tree, path;
  ScreenRect rect;
  bool button = false;
  // A button's part on the stage and the frame with each probe just above it there; none: all of it shows.
  ScreenRect shown;
  std::shared_ptr<fl::BitmapData> probeA, probeB;
  // Presses tried on its own shape, and of them those that reach something else (by the tree's hit
  // test); no presses: the rectangles of the tap-takers above it decide.
  int pressPoints = 0, blockedPoints = 0;
  int order = -1;  // as a text's
  // The presses one by one, a text a row of points 4 pixels apart from shown's corner + 2: '.' off its
  // shape, 'o' reaching it, 'x' reaching another; none: the two counts alone decide.
  std::vector<std::string> pressMap = {};
};

// A series of like objects (the same size) that a container lays in one line, in its children's order,
// and the part of the stage that shows them.
struct ScreenRows {
  std::string tree, path;
  ScreenRect view;
  std::vector<ScreenRect> items;
};

// A picture, shape or quad drawn on the stage (its rectangle clipped to what shows).
struct ScreenBox {
  std::string tree, path;
  ScreenRect rect;
  int order = -1;      // as a text's
  double scale = 1;    // the scale it is drawn at
  double opacity = 1;  // with its containers'
  bool picture = true;  // a bitmap or image (false: a shape or quad, which carries no drawn-in words)
};

// A control's two looks, each drawn alone in its rectangle: the one on show and its other state's.
struct ScreenLooks {
  std::string tree, path, other, kind;  // kind: "switch" (other: the twin's path) or "pressed" (at rest, pressed)
  ScreenRect rect;
  int order = -1;
  std::shared_ptr<fl::BitmapData> shown, otherLook;
};

// An object the record marks by its place alone: an empty text field, a picture loader.
struct ScreenMark {
  std::string tree, path;
  ScreenRect rect;
  bool input = false;  // an empty field the player types into: a control
};

struct ScreenFrame {
  std::string screen;
  double width = 960, height = 640;
  std::vector<ScreenText> texts;
  std::vector<ScreenTap> taps;  // drawing order
  std::vector<ScreenRows> rows;
  std::vector<ScreenBox> boxes;          // drawing order
  std::vector<ScreenLooks> looks;
  std::vector<ScreenRect> veils;         // white quads over the stage: a transition's fade
  std::vector<ScreenMark> emptyTexts;    // visible text fields that show no text
  std::vector<ScreenMark> loaders;       // picture loaders, loaded or still loading
  std::shared_ptr<fl::BitmapData> shot;  // the screenshot; none: not checked for blank fills
};

struct ScreenReport {
  std::string screen, kind, path, text;
  ScreenRect rect;
  std::string describe() const {
    std::ostringstream s;
    s << screen << ": " << kind << (path.empty() ? "" : " ") << path << " [" << rect.x << ", " << rect.y
      << ", " << rect.w << " x " << rect.h << "]";
    if (!text.empty()) s << " \"" << text << "\"";
    return s.str();
  }
};

// The probes' colours (the program's kScreenProbeColour and kScreenProbeColour2).
constexpr uint32_t kScreenProbeA = 0xFF00FF, kScreenProbeB = 0x00FF00;
// A panel's area in stage pixels (a 240 x 160 dialog box): a white fill larger than that is reported.
constexpr double kBlankArea = 240 * 160;
// A labelled picture's least side (smaller ones are icons and marks), and the frame inside its edge that
// is not read (a picture's border).
constexpr double kLabelSide = 36;
// The contrast a picture's label must reach somewhere against its box. Smoothed strokes thinner than two
// pixels fall short of their ink's own colour: a label in ink of 3:1 measures about 2.5:1 to 2.9:1 at
// its best pixel, one of the box's own colour family (white on pale yellow, grey or green) below 2:1.
constexpr double kLabelContrast = 2.0;
constexpr int kBoxInset = 3;
// The least area of an empty box (a small panel, 120 x 80); its frame (kBoxInset) is not read for its one
// colour.
constexpr double kEmptyBoxArea = 120 * 80;
constexpr size_t kEmptyMarks = 12;
// How far a button's pressed look must differ from its look at rest somewhere (a hundredth of its pixels):
// a press that darkens or moves it shows, one drawn as the look at rest does not.
constexpr double kPressContrast = 1.25;

namespace screencheck {

inline double luminance(uint32_t rgb) {
  auto lin = [](uint32_t c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin((rgb >> 16) & 0xFF) + 0.7152 * lin((rgb >> 8) & 0xFF) + 0.0722 * lin(rgb & 0xFF);
}

inline double contrast(uint32_t a, uint32_t b) {
  double la = luminance(a), lb = luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// The opacity of what lies above a pixel, from that pixel over the two probes.
inline double opacityAbove(uint32_t overA, uint32_t overB) {
  double d = 0;
  for (int s : {16, 8, 0}) d += std::abs(int((overA >> s) & 0xFF) - int((overB >> s) & 0xFF));
  return 1.0 - d / (3 * 255.0);
}

// The pixels of two probe crops that what lies above hides (more than half opaque), and all of them.
inline std::pair<int, int> hiddenPixels(const std::shared_ptr<fl::BitmapData>& a,
                                        const std::shared_ptr<fl::BitmapData>& b) {
  int hidden = 0, all = 0;
  if (!a || !b) return {0, 0};
  for (int y = 0; y < std::min(a->height(), b->height()); ++y)
    for (int x = 0; x < std::min(a->width(), b->width()); ++x) {
      ++all;
      hidden += opacityAbove(a->getPixel(x, y), b->getPixel(x, y)) > 0.5;
    }
  return {hidden, all};
}

// Whether a tap-taker drawn above an object of that tree and path is a layer that holds back the presses
// on it: it spans the stage and is neither a tree's root nor a container of the object (a dialog's
// blocker, a guide's lock that lets the guided button alone through).
inline bool layerOver(const ScreenFrame& f, const ScreenTap& m, const std::string& tree, const std::string& path) {
  if (m.rect.w * m.rect.h < 0.9 * f.width * f.height) return false;
  if (m.path.find('/') == std::string::npos) return false;  // a tree's root
  return !(m.tree == tree && path.rfind(m.path + "/", 0) == 0);
}

// Whether a tap-taker drawn above an object of that tree and path is a dialog's blocker over it: such a
// layer that draws a picture, shape or quad (a dim, a box): itself, or something inside it drawn after it.
inline bool dialogOver(const ScreenFrame& f, const ScreenTap& m, const std::string& tree, const std::string& path) {
  return layerOver(f, m, tree, path) && std::any_of(f.boxes.begin(), f.boxes.end(), [&](const ScreenBox& b) {
    return b.tree == m.tree && (b.path == m.path || (b.path.rfind(m.path + "/", 0) == 0 && (m.order < 0 || b.order > m.order)));
  });
}

// Whether an object of that tree, path and place in the drawing order lies under a dialog.
inline bool underDialog(const ScreenFrame& f, const std::string& tree, const std::string& path, int order) {
  return order >= 0 && std::any_of(f.taps.begin(), f.taps.end(), [&](const ScreenTap& m) {
           return m.order > order && dialogOver(f, m, tree, path);
         });
}

// A w x h crop of the record's picture at x, y; null when empty.
inline std::shared_ptr<fl::BitmapData> crop(const fl::BitmapData& atlas, double x, double y, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  auto c = std::make_shared<fl::BitmapData>(w, h, false);
  c->copyPixels(atlas, {x, y, double(w), double(h)}, {0, 0});
  return c;
}

// The page colour: white, each channel at least 0xF0 (a fill of near-whites reads as one white area).
inline bool pageColour(uint32_t rgb) {
  return ((rgb >> 16) & 0xFF) >= 0xF0 && ((rgb >> 8) & 0xFF) >= 0xF0 && (rgb & 0xFF) >= 0xF0;
}

// The largest rectangle of the picture whose pixels are all of the page colour; empty when there is none.
// It goes over every pixel of every screenshot of a run, in the tests' unoptimised code, where each use
// of a container is a call of its own: its columns and its stack are plain arrays.
inline ScreenRect largestBlank(const fl::BitmapData& shot) {
  const int w = shot.width(), h = shot.height();
  std::vector<int> runs(size_t(w) + 1, 0), columns(size_t(w) + 1, 0);
  int* const run = runs.data();         // per column, the page-coloured pixels up from this row
  int* const rising = columns.data();  // columns of rising runs, `open` of them; the last column's 0 closes them all
  ScreenRect best;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) run[x] = pageColour(shot.getPixel(x, y)) ? run[x] + 1 : 0;
    int open = 0;
    for (int x = 0; x <= w; ++x) {
      while (open > 0 && run[x] <= run[rising[open - 1]]) {
        const int height = run[rising[--open]];
        const int left = open == 0 ? 0 : rising[open - 1] + 1;
        if (double(height) * (x - left) > best.w * best.h)
          best = {double(left), double(y - height + 1), double(x - left), double(height)};
      }
      rising[open++] = x;
    }
  }
  return best;
}

// A row or card of a series, along the line the series lies on: smaller ones are icons of an object (a
// stage's stars), cut only where that object is.
constexpr double kRowSize = 64;

// Whether a series' first object is cut on the side the series opens on: the side away from its
// second object, along the line they lie on. At least some of it shows (none: it is scrolled away). A
// series in a clipping container that does not span the stage is a scrolling list, which the player
// may have moved: only series laid on the stage are judged.
inline bool firstCut(const ScreenRows& r, double stageWidth, double stageHeight) {
  if (r.items.size() < 3) return false;  // two alike are a pair (a card and its place), not yet a list
  if (r.view.x > 0.5 || r.view.y > 0.5 || r.view.w < stageWidth - 0.5 || r.view.h < stageHeight - 0.5)
    return false;
  const ScreenRect &a = r.items[0], &b = r.items[1];
  const bool across = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
  if ((across ? a.w : a.h) < kRowSize) return false;
  const double lo = across ? a.x : a.y, hi = lo + (across ? a.w : a.h);
  const double viewLo = across ? r.view.x : r.view.y, viewHi = viewLo + (across ? r.view.w : r.view.h);
  if (hi <= viewLo + 0.5 || lo >= viewHi - 0.5) return false;  // not shown at all
  const bool forward = across ? b.x > a.x : b.y > a.y;
  return forward ? lo < viewLo - 0.5 : hi > viewHi + 0.5;
}

// Whether two looks of one control can be told apart: at least a share (1/parts) of their pixels differ by
// a contrast of bound.
inline bool lookApart(const fl::BitmapData& a, const fl::BitmapData& b, double bound, int parts) {
  int apart = 0, all = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      ++all;
      apart += contrast(a.getPixel(x, y) & 0xFFFFFF, b.getPixel(x, y) & 0xFFFFFF) >= bound;
    }
  return all == 0 || apart * parts >= all;
}

// Whether a look shows anything: not one colour throughout (a button whose pictures are hidden, as the
// rule panel's tabs other than the chosen one, over art of the panel's own).
inline bool showsSomething(const fl::BitmapData& a) {
  const uint32_t first = a.getPixel(0, 0) & 0xFFFFFF;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.getPixel(x, y) & 0xFFFFFF) != first) return true;
  return false;
}

inline bool centreIn(const ScreenRect& inner, const ScreenRect& outer) {
  const double cx = inner.x + inner.w / 2, cy = inner.y + inner.h / 2;
  return cx >= outer.x && cx < outer.x + outer.w && cy >= outer.y && cy < outer.y + outer.h;
}

// What the screenshot shows inside a box's frame: its most common colour, whether it is the box's own
// (at least seven tenths of the pixels: a label takes a small part of its picture) and some pixels
// differ from it (marks, at least a hundredth of the pixels: a label's strokes, not a few smoothed edge
// pixels) and the highest contrast of those with it. A pixel of a colour seen on the line just around
// the box is what lies behind it (a rounded picture's corners), no mark.
struct BoxPixels {
  uint32_t colour = 0;
  bool marked = false;
  double best = 1;
};

inline BoxPixels boxPixels(const fl::BitmapData& shot, const ScreenRect& r) {
  BoxPixels out;
  const int x0 = std::max(0, int(r.x) + kBoxInset), y0 = std::max(0, int(r.y) + kBoxInset);
  const int x1 = std::min(shot.width(), int(r.x + r.w) - kBoxInset), y1 = std::min(shot.height(), int(r.y + r.h) - kBoxInset);
  if (x1 <= x0 || y1 <= y0) return out;
  std::vector<uint32_t> seen;
  seen.reserve(size_t(x1 - x0) * size_t(y1 - y0));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) seen.push_back(shot.getPixel(x, y) & 0xFFFFFF);
  std::vector<uint32_t> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  size_t run = 0, bestRun = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    run = i > 0 && sorted[i] == sorted[i - 1] ? run + 1 : 1;
    if (run > bestRun) bestRun = run, out.colour = sorted[i];
  }
  auto distance = [](uint32_t p, uint32_t q) {
    int d = 0;
    for (int s : {16, 8, 0}) d += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
    return d;
  };
  std::vector<uint32_t> around;
  const int ax0 = int(r.x) - 1, ay0 = int(r.y) - 1, ax1 = int(r.x + r.w), ay1 = int(r.y + r.h);
  auto ring = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < shot.width() && y < shot.height()) around.push_back(shot.getPixel(x, y) & 0xFFFFFF);
  };
  for (int x = ax0; x <= ax1; ++x) ring(x, ay0), ring(x, ay1);
  for (int y = ay0 + 1; y < ay1; ++y) ring(ax0, y), ring(ax1, y);
  std::sort(around.begin(), around.end());
  around.erase(std::unique(around.begin(), around.end()), around.end());
  auto behind = [&](uint32_t p) {
    return std::any_of(around.begin(), around.end(), [&](uint32_t q) { return distance(p, q) < 24; });
  };
  size_t marks = 0;
  for (uint32_t p : seen)
    if (distance(p, out.colour) >= 60 && !behind(p)) {
      ++marks;
      out.best = std::max(out.best, contrast(p, out.colour));
    }
  out.marked = bestRun * 10 >= seen.size() * 7 && marks * 100 >= seen.size();
  return out;
}

// Whether the screenshot shows the rectangle as a box of one colour: all but a few pixels (kEmptyMarks)
// inside its frame within a small distance of the most common one (a smoothed edge's neighbours count
// as it; the strokes of a label, even a small one in a corner, do not), and the box seen apart from what
// lies around it (by its frame or its colour).
inline bool oneColour(const fl::BitmapData& shot, const ScreenRect& r) {
  const int ix = kBoxInset, iy = kBoxInset;
  const int x0 = std::max(0, int(r.x) + ix), y0 = std::max(0, int(r.y) + iy);
  const int x1 = std::min(shot.width(), int(r.x + r.w) - ix), y1 = std::min(shot.height(), int(r.y + r.h) - iy);
  if (x1 <= x0 || y1 <= y0) return false;
  std::vector<uint32_t> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) seen.push_back(shot.getPixel(x, y) & 0xFFFFFF);
  std::vector<uint32_t> sorted = seen;
  std::sort(sorted.begin(), sorted.end());
  uint32_t common = sorted[0];
  size_t run = 0, bestRun = 0;
  for (size_t i = 0; i < sorted.size(); ++i) {
    run = i > 0 && sorted[i] == sorted[i - 1] ? run + 1 : 1;
    if (run > bestRun) bestRun = run, common = sorted[i];
  }
  auto apart = [&](uint32_t p) {
    int d = 0;
    for (int s : {16, 8, 0}) d += std::abs(int((p >> s) & 0xFF) - int(((common >> s) & 0xFF)));
    return d >= 24;
  };
  size_t other = 0;
  for (uint32_t p : seen) other += apart(p);
  if (other >= kEmptyMarks) return false;
  // Seen as a box at all: its frame (the band inside its edge) or what lies around it differs from its
  // colour; one that draws nothing (a holder's transparent shape) is of the colour around it.
  size_t edge = 0, around = 0, aroundApart = 0;
  for (int y = int(r.y) - 1; y <= int(r.y + r.h); ++y)
    for (int x = int(r.x) - 1; x <= int(r.x + r.w); ++x) {
      if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height() || (x >= x0 && x < x1 && y >= y0 && y < y1)) continue;
      const bool outside = x < int(r.x) || y < int(r.y) || x >= int(r.x + r.w) || y >= int(r.y + r.h);
      const bool differs = apart(shot.getPixel(x, y) & 0xFFFFFF);
      if (outside) {
        ++around;
        aroundApart += differs;
      } else {
        edge += differs;
      }
    }
  return edge >= kEmptyMarks || around == 0 || aroundApart * 2 > around;
}

inline ScreenRect rectOf(const rt::Value& v) {
  return {v.at(0).toNumber(), v.at(1).toNumber(), v.at(2).toNumber(), v.at(3).toNumber()};
}

}  // namespace screencheck

inline std::vector<ScreenReport> checkScreen(const ScreenFrame& f) {
  using namespace screencheck;
  std::vector<ScreenReport> out;
  auto report = [&](const char* kind, const std::string& path, const ScreenRect& r, const std::string& text) {
    out.push_back({f.screen, kind, path, text, r});
  };
  static const std::regex placeholder("\\{[A-Za-z_][A-Za-z0-9_]*\\}");
  for (const ScreenText& t : f.texts) {
    if (!t.scrolls && !t.autoSize && (t.textWidth > t.width + 0.5 || t.textHeight > t.height + 0.5))
      report("cut", t.path, t.rect, t.text);
    if (std::regex_search(t.text, placeholder)) report("raw", t.path, t.rect, t.text);
    if (underDialog(f, t.tree, t.path, t.order)) continue;  // under a dialog's dim or box
    const auto [hidden, probed] = hiddenPixels(t.probeA, t.probeB);
    if (probed > 0 && hidden * 20 >= probed * 19) continue;  // not seen: under another screen
    if (hidden * 4 > probed) report("covered", t.path, t.textRect, t.text);
    if (t.bitmapFont) continue;  // its characters' pictures carry their own colours
    int low = 0, all = 0;
    for (int y = 0; t.behind && y < t.behind->height(); ++y)
      for (int x = 0; x < t.behind->width(); ++x) {
        ++all;
        low += contrast(t.colour, t.behind->getPixel(x, y)) < 3.0;
      }
    if (low * 2 > all) report("unreadable", t.path, t.textRect, t.text);
  }
  const double stageArea = f.width * f.height;
  for (size_t i = 0; i < f.taps.size(); ++i) {
    const ScreenTap& b = f.taps[i];
    const int x0 = int(std::max(0.0, std::floor(b.rect.x))), y0 = int(std::max(0.0, std::floor(b.rect.y)));
    const int x1 = int(std::min(f.width, std::ceil(b.rect.x + b.rect.w))),
              y1 = int(std::min(f.height, std::ceil(b.rect.y + b.rect.h)));
    if (!b.button || x1 <= x0 || y1 <= y0) continue;
    bool modal = false;  // under a dialog's blocker (either tree): out of reach by design
    for (size_t j = i + 1; j < f.taps.size(); ++j) modal = modal || layerOver(f, f.taps[j], b.tree, b.path);
    if (modal) continue;
    if (const auto [hidden, all] = hiddenPixels(b.probeA, b.probeB); (all - hidden) * 4 < all) continue;  // not seen
    if (!b.pressMap.empty()) {
      int own = 0, blocked = 0;
      for (size_t j = 0; j < b.pressMap.size(); ++j)
        for (size_t i = 0; i < b.pressMap[j].size(); ++i) {
          const char c = b.pressMap[j][i];
          if (c != 'o' && c != 'x') continue;
          const int px = 2 + 4 * int(i), py = 2 + 4 * int(j);
          if (b.probeA && b.probeB && px < std::min(b.probeA->width(), b.probeB->width()) &&
              py < std::min(b.probeA->height(), b.probeB->height()) &&
              opacityAbove(b.probeA->getPixel(px, py), b.probeB->getPixel(px, py)) > 0.5)
            continue;  // hidden under what is drawn above it
          ++own;
          blocked += c == 'x';
        }
      if (blocked * 4 > own) report("covered", b.path, b.rect, "");
      continue;
    }
    if (b.pressPoints > 0) {
      if (b.blockedPoints * 4 > b.pressPoints) report("covered", b.path, b.rect, "");
      continue;
    }
    std::vector<char> over(size_t(x1 - x0) * size_t(y1 - y0), 0);
    for (size_t j = i + 1; j < f.taps.size(); ++j) {
      const ScreenTap& o = f.taps[j];
      const bool inside = o.tree == b.tree && o.path.rfind(b.path + "/", 0) == 0;
      if (inside || o.rect.w * o.rect.h >= 0.9 * stageArea) continue;
      for (int y = std::max(y0, int(std::floor(o.rect.y))); y < std::min(y1, int(std::ceil(o.rect.y + o.rect.h))); ++y)
        for (int x = std::max(x0, int(std::floor(o.rect.x))); x < std::min(x1, int(std::ceil(o.rect.x + o.rect.w)));
             ++x)
          over[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)] = 1;
    }
    if (std::count(over.begin(), over.end(), 1) * 4 > long(over.size())) report("covered", b.path, b.rect, "");
  }
  for (const ScreenRows& r : f.rows)
    if (firstCut(r, f.width, f.height)) report("first row cut", r.path, r.items[0], "");
  if (f.shot && f.veils.empty()) {
    const ScreenRect blank = largestBlank(*f.shot);
    if (blank.w * blank.h > kBlankArea) report("blank", "", blank, "");
  }
  for (const ScreenLooks& l : f.looks) {
    if (!l.shown || !l.otherLook || underDialog(f, l.tree, l.path, l.order)) continue;
    if (l.kind == "pressed") {
      if (showsSomething(*l.shown) && !lookApart(*l.shown, *l.otherLook, kPressContrast, 100))
        report("pressed alike", l.path, l.rect, "");
    } else if (!lookApart(*l.shown, *l.otherLook, 2.0, 20)) {
      report("states alike", l.path, l.rect, l.other);
    }
  }
  if (f.shot)
    for (const ScreenBox& b : f.boxes) {
      const double area = b.rect.w * b.rect.h;
      if (!b.picture || b.rect.w < kLabelSide || b.rect.h < kLabelSide || area > stageArea / 2 || b.scale < 0.99 ||
          b.opacity < 0.99 || underDialog(f, b.tree, b.path, b.order))
        continue;
      auto later = [&](int order) { return order > b.order; };
      const bool spanned = std::any_of(f.boxes.begin(), f.boxes.end(), [&](const ScreenBox& o) {
        const double w = std::min(o.rect.x + o.rect.w, b.rect.x + b.rect.w) - std::max(o.rect.x, b.rect.x),
                     h = std::min(o.rect.y + o.rect.h, b.rect.y + b.rect.h) - std::max(o.rect.y, b.rect.y);
        return later(o.order) && w > 0 && h > 0 && w * h >= 0.8 * area;
      });
      const bool above =
          std::any_of(f.texts.begin(), f.texts.end(), [&](const ScreenText& t) { return later(t.order) && centreIn(t.textRect, b.rect); }) ||
          std::any_of(f.taps.begin(), f.taps.end(), [&](const ScreenTap& t) {
            return later(t.order) && t.rect.w * t.rect.h < area && centreIn(t.rect, b.rect);
          }) ||
          std::any_of(f.boxes.begin(), f.boxes.end(), [&](const ScreenBox& o) {
            return later(o.order) && o.rect.w * o.rect.h < area && centreIn(o.rect, b.rect);
          });
      if (spanned || above) continue;
      const BoxPixels px = boxPixels(*f.shot, b.rect);
      if (px.marked && px.best < kLabelContrast) report("unreadable", b.path, b.rect, "");
    }
  if (f.shot)
    for (const ScreenBox& b : f.boxes) {
      const double area = b.rect.w * b.rect.h;
      if (b.opacity < 0.99 || area > stageArea / 2 || b.rect.w < kLabelSide / 2 || b.rect.h < kLabelSide / 2 ||
          underDialog(f, b.tree, b.path, b.order))
        continue;
      auto on = [&](const ScreenRect& r) { return centreIn(r, b.rect); };
      const bool plate = std::any_of(f.emptyTexts.begin(), f.emptyTexts.end(), [&](const ScreenMark& t) {
        return !t.input && on(t.rect) && t.rect.w * t.rect.h <= area;
      });
      // A box thinner than a label is a bar (a progress bar at nought) or a line, no panel.
      if ((area < kEmptyBoxArea || b.rect.w < kLabelSide || b.rect.h < kLabelSide) && !plate) continue;
      // One cut by the stage's edge shows part of its picture (a card flying in): its label may lie off it.
      if (b.rect.x <= 0 || b.rect.y <= 0 || b.rect.x + b.rect.w >= f.width || b.rect.y + b.rect.h >= f.height) continue;
      const bool holds =
          std::any_of(f.texts.begin(), f.texts.end(), [&](const ScreenText& t) { return t.order > b.order && on(t.textRect); }) ||
          std::any_of(f.taps.begin(), f.taps.end(), [&](const ScreenTap& t) {
            const bool around = t.tree == b.tree && b.path.rfind(t.path + "/", 0) == 0;
            return (t.order > b.order || around) && t.rect.w * t.rect.h <= 2 * area && on(t.rect);
          }) ||
          std::any_of(f.boxes.begin(), f.boxes.end(), [&](const ScreenBox& o) {
            return o.order > b.order && o.rect.w * o.rect.h <= area && on(o.rect);
          }) ||
          std::any_of(f.loaders.begin(), f.loaders.end(), [&](const ScreenMark& l) { return on(l.rect); }) ||
          std::any_of(f.emptyTexts.begin(), f.emptyTexts.end(), [&](const ScreenMark& t) { return t.input && on(t.rect); });
      if (!holds && oneColour(*f.shot, b.rect)) report(plate ? "empty plate" : "empty box", b.path, b.rect, "");
    }
  return out;
}

// What the check of one frame keeps for judging it beside the frames taken just before and after it:
// the time it was taken (the program's clock, ms; negative: not known), its reports and its texts.
struct ScreenSeen {
  double ms = -1;
  std::vector<ScreenReport> reports;
  std::vector<std::string> texts;  // their paths
};

inline ScreenSeen seenOf(const ScreenFrame& f, double ms) {
  ScreenSeen s{ms, checkScreen(f), {}};
  for (const ScreenText& t : f.texts) s.texts.push_back(t.path);
  return s;
}

// The longest a text may lie covered in frames taken one after another and still be passed over by a
// movement: from the last frame before that shows it not covered to the first after (a playback's frames
// are 50 ms apart, about 110 ms on a loaded machine; a caller on a slower one passes a longer limit).
constexpr double kPassingCoverMs = 300;

// The reports of frames taken one after another, in their order. A text reported covered in a frame is
// passed over by a movement when the frames it is covered in running, together with the frames just
// before and after them where it is not covered (shown elsewhere or gone: a card flying off under a
// panel), span no more than `within`: a gain label rising across a card, a card flying at a panel that
// shakes, not a text the player cannot read. A text covered in the first or last frame, or beside a
// frame of unknown time, is reported as one frame alone would be; so is every other report.
inline std::vector<ScreenReport> seriesReports(const std::vector<ScreenSeen>& frames, double within = kPassingCoverMs) {
  auto covered = [](const ScreenSeen& n, const std::string& path) {
    return std::any_of(n.reports.begin(), n.reports.end(),
                       [&](const ScreenReport& o) { return o.kind == "covered" && o.path == path; });
  };
  std::vector<ScreenReport> out;
  for (size_t i = 0; i < frames.size(); ++i)
    for (const ScreenReport& r : frames[i].reports) {
      const auto& texts = frames[i].texts;
      bool passing = false;
      if (r.kind == "covered" && std::find(texts.begin(), texts.end(), r.path) != texts.end()) {
        size_t first = i, last = i;
        while (first > 0 && covered(frames[first - 1], r.path)) --first;
        while (last + 1 < frames.size() && covered(frames[last + 1], r.path)) ++last;
        if (first > 0 && last + 1 < frames.size()) {
          const double from = frames[first - 1].ms, to = frames[last + 1].ms;
          bool known = true;
          for (size_t j = first - 1; j <= last + 1; ++j) known = known && frames[j].ms >= 0;
          passing = known && to >= from && to - from <= within;
        }
      }
      if (!passing) out.push_back(r);
    }
  return out;
}

// The frame recorded beside the screenshot png (FILE.png: FILE.screen.json, FILE.screen.png); nullopt
// when the record is missing or unreadable.
inline std::optional<ScreenFrame> loadScreenFrame(const std::string& png) {
  using namespace screencheck;
  const std::string base = png.size() > 4 && png.substr(png.size() - 4) == ".png" ? png.substr(0, png.size() - 4) : png;
  std::ifstream in(base + ".screen.json");
  rt::Value v;
  if (!in || !rt::JSON::tryParse(std::string(std::istreambuf_iterator<char>(in), {}), v)) return std::nullopt;
  auto atlas = fl::BitmapData::loadPng(base + ".screen.png");
  if (!atlas) return std::nullopt;
  ScreenFrame f;
  f.screen = v.get("screen").toString();
  f.width = v.get("width").toNumber();
  f.height = v.get("height").toNumber();
  for (const rt::Value& t : v.get("texts").items()) {
    ScreenText s;
    s.tree = t.get("tree").toString();
    s.path = t.get("path").toString();
    s.text = t.get("text").toString();
    s.rect = rectOf(t.get("rect"));
    s.textRect = rectOf(t.get("textRect"));
    s.textWidth = t.get("textWidth").toNumber();
    s.textHeight = t.get("textHeight").toNumber();
    s.width = t.get("width").toNumber();
    s.height = t.get("height").toNumber();
    s.scrolls = t.get("scrolls").truthy();
    s.autoSize = t.get("autoSize").truthy();
    s.colour = t.get("color").toUint() & 0xFFFFFF;
    s.bitmapFont = t.has("bitmapFont") && t.get("bitmapFont").truthy();
    s.order = t.has("order") ? t.get("order").toInt() : -1;
    const double cx = t.get("crop").at(0).toNumber(), cy = t.get("crop").at(1).toNumber();
    const int w = int(s.textRect.w), h = int(s.textRect.h);
    s.behind = crop(*atlas, cx, cy, w, h);
    s.probeA = crop(*atlas, cx + w, cy, w, h);
    s.probeB = crop(*atlas, cx + 2 * w, cy, w, h);
    f.texts.push_back(std::move(s));
  }
  for (const rt::Value& t : v.get("taps").items()) {
    ScreenTap tap{t.get("tree").toString(), t.get("path").toString(), rectOf(t.get("rect")), t.get("button").truthy(), {}, {}, {}, 0, 0};
    tap.order = t.has("order") ? t.get("order").toInt() : -1;
    if (t.has("crop")) {
      tap.shown = rectOf(t.get("shown"));
      const double cx = t.get("crop").at(0).toNumber(), cy = t.get("crop").at(1).toNumber();
      tap.probeA = crop(*atlas, cx, cy, int(tap.shown.w), int(tap.shown.h));
      tap.probeB = crop(*atlas, cx + int(tap.shown.w), cy, int(tap.shown.w), int(tap.shown.h));
      tap.pressPoints = t.get("pressPoints").toInt();
      tap.blockedPoints = t.get("blockedPoints").toInt();
      if (t.has("pressMap"))
        for (const rt::Value& row : t.get("pressMap").items()) tap.pressMap.push_back(row.toString());
    }
    f.taps.push_back(std::move(tap));
  }
  for (const rt::Value& r : v.get("rows").items()) {
    ScreenRows rows{r.get("tree").toString(), r.get("path").toString(), rectOf(r.get("view")), {}};
    for (const rt::Value& item : r.get("items").items()) rows.items.push_back(rectOf(item));
    f.rows.push_back(std::move(rows));
  }
  for (const rt::Value& b : v.get("boxes").items())
    f.boxes.push_back({b.get("tree").toString(), b.get("path").toString(), rectOf(b.get("rect")),
                       b.has("order") ? b.get("order").toInt() : -1, b.has("scale") ? b.get("scale").toNumber() : 1,
                       b.has("alpha") ? b.get("alpha").toNumber() : 1, !b.has("picture") || b.get("picture").truthy()});
  for (const rt::Value& l : v.get("looks").items()) {
    ScreenLooks looks{l.get("tree").toString(), l.get("path").toString(), l.get("other").toString(),
                      l.get("kind").toString(), rectOf(l.get("rect")), l.has("order") ? l.get("order").toInt() : -1, {}, {}};
    const double cx = l.get("crop").at(0).toNumber(), cy = l.get("crop").at(1).toNumber();
    const int w = int(looks.rect.w), h = int(looks.rect.h);
    looks.shown = crop(*atlas, cx, cy, w, h);
    looks.otherLook = crop(*atlas, cx + w, cy, w, h);
    f.looks.push_back(std::move(looks));
  }
  for (const rt::Value& r : v.get("veils").items())
    if (pageColour(r.get("color").toUint() & 0xFFFFFF)) f.veils.push_back(rectOf(r.get("rect")));
  for (const char* list : {"emptyTexts", "loaders"})
    for (const rt::Value& m : v.get(list).items())
      (list[0] == 'e' ? f.emptyTexts : f.loaders)
          .push_back({m.get("tree").toString(), m.get("path").toString(), rectOf(m.get("rect")),
                      m.has("input") && m.get("input").truthy()});
  f.shot = fl::BitmapData::loadPng(png);
  return f;
}

// The reports of the frame recorded beside png, one a line ("no screen record for png" when it is
// missing): empty when the screen passes.
inline std::string screenProblems(const std::string& png) {
  auto frame = loadScreenFrame(png);
  if (!frame) return "no screen record for " + png + "\n";
  std::string text;
  for (const ScreenReport& r : checkScreen(*frame)) text += r.describe() + "\n";
  return text;
}
