// The screen check on small frames made by hand: what passes and what is reported as cut, covered or
// unreadable, for texts and for buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "support/ScreenCheck.h"

namespace {

// The two probes under an object of that colour and opacity.
std::pair<uint32_t, uint32_t> under(uint32_t colour, double opacity) {
  auto mix = [&](uint32_t probe) {
    uint32_t out = 0xFF000000u;
    for (int s : {16, 8, 0})
      out |= uint32_t(std::lround(((colour >> s) & 0xFF) * opacity + ((probe >> s) & 0xFF) * (1 - opacity))) << s;
    return out;
  };
  return {mix(0xFF00FF), mix(0x00FF00)};
}

// Probe crops of w x 10: the first `hidden` columns under an object of that colour and opacity.
void probes(std::shared_ptr<fl::BitmapData>& a, std::shared_ptr<fl::BitmapData>& b, int w, int hidden,
            double opacity = 1, uint32_t colour = 0x203040) {
  a = std::make_shared<fl::BitmapData>(w, 10, false, 0xFFFF00FFu);
  b = std::make_shared<fl::BitmapData>(w, 10, false, 0xFF00FF00u);
  const auto [overA, overB] = under(colour, opacity);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < hidden; ++x) {
      a->setPixel32(x, y, overA);
      b->setPixel32(x, y, overB);
    }
}

// A 40 x 10 text rectangle: colour on a backdrop whose first `other` columns are otherBehind, the rest
// behind; the first `hidden` columns under an object of the given opacity.
ScreenText text(uint32_t colour, uint32_t behind, int hidden = 0, int other = 0, uint32_t otherBehind = 0,
                double opacity = 1) {
  ScreenText t;
  t.tree = "gpu";
  t.path = "gpu/root/panel/title";
  t.text = "Gold";
  t.rect = {10, 20, 100, 20};
  t.textRect = {12, 25, 40, 10};
  t.textWidth = 40;
  t.textHeight = 10;
  t.width = 100;
  t.height = 20;
  t.colour = colour;
  t.behind = std::make_shared<fl::BitmapData>(40, 10, false, 0xFF000000u | behind);
  probes(t.probeA, t.probeB, 40, hidden, opacity);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < other; ++x) t.behind->setPixel32(x, y, 0xFF000000u | otherBehind);
  return t;
}

struct TextCase {
  const char* name;
  ScreenText t;
  std::vector<std::string> kinds;  // the reports, in order
};

TEST(ScreenCheckTest, TextsAreReportedCutCoveredOrUnreadable) {
  auto wide = text(0x000000, 0xFFFFFF);
  wide.textWidth = 101;
  auto wideScrolls = wide;
  wideScrolls.scrolls = true;
  auto wideSizes = wide;
  wideSizes.autoSize = true;
  auto tall = text(0x000000, 0xFFFFFF);
  tall.textHeight = 21;
  auto inFont = [](ScreenText t) {
    t.bitmapFont = true;
    return t;
  };
  auto says = [](const char* shown) {
    auto t = text(0x000000, 0xFFFFFF);
    t.text = shown;
    return t;
  };
  const std::vector<TextCase> cases = {
      {"black on white", text(0x000000, 0xFFFFFF), {}},
      {"white on black", text(0xFFFFFF, 0x000000), {}},
      {"white on white", text(0xFFFFFF, 0xFFFFFF), {"unreadable"}},
      {"grey on a close grey", text(0x808080, 0xA0A0A0), {"unreadable"}},
      {"4.5:1 passes", text(0x767676, 0xFFFFFF), {}},
      {"black on a backdrop 60% black", text(0x000000, 0xFFFFFF, 0, 24, 0x101010), {"unreadable"}},
      {"black on a backdrop 40% black", text(0x000000, 0xFFFFFF, 0, 16, 0x101010), {}},
      {"a quarter hidden passes", text(0x000000, 0xFFFFFF, 10), {}},
      {"more than a quarter hidden", text(0x000000, 0xFFFFFF, 11), {"covered"}},
      {"all under a dialog's dim backdrop (0.3)", text(0x000000, 0xFFFFFF, 40, 0, 0, 0.3), {}},
      {"all under a half-opaque object", text(0x000000, 0xFFFFFF, 40, 0, 0, 0.5), {}},
      {"a third under a 0.6 opaque object", text(0x000000, 0xFFFFFF, 14, 0, 0, 0.6), {"covered"}},
      {"hidden and unreadable", text(0xFFFFFF, 0xFFFFFF, 37), {"covered", "unreadable"}},
      {"wholly hidden: not seen, not checked", text(0xFFFFFF, 0xFFFFFF, 40), {}},
      {"a twentieth shows: not seen", text(0x000000, 0xFFFFFF, 38), {}},
      {"wider than its field", wide, {"cut"}},
      {"taller than its field", tall, {"cut"}},
      {"wider, but it scrolls", wideScrolls, {}},
      {"wider, but it sizes itself", wideSizes, {}},
      {"white on white in a bitmap font's coloured characters", inFont(text(0xFFFFFF, 0xFFFFFF)), {}},
      {"in a bitmap font, more than a quarter hidden", inFont(text(0xFFFFFF, 0xFFFFFF, 11)), {"covered"}},
      {"a placeholder its values did not fill", says("生命+5，持续{value2}回合"), {"raw"}},
      {"one at the start", says("{value1} coins"), {"raw"}},
      {"every placeholder filled", says("生命+5，持续2回合"), {}},
      {"braces around no name", says("{} { value1 } {2}"), {}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "shop";
    f.texts = {c.t};
    std::vector<std::string> kinds;
    for (const auto& r : checkScreen(f)) {
      kinds.push_back(r.kind);
      EXPECT_EQ(r.screen, "shop");
      EXPECT_EQ(r.path, "gpu/root/panel/title");
    }
    EXPECT_EQ(kinds, c.kinds);
  }
}

ScreenTap tap(const std::string& path, ScreenRect r, bool button = false) {
  return {"gpu", path, r, button, {}, {}, {}, 0, 0};
}

// A 100 x 10 button in view, with presses on its shape of which `blocked` reach another object.
ScreenTap pressed(int presses, int blocked) {
  ScreenTap b = tap("gpu/home/btn", {100, 100, 100, 10}, true);
  b.pressPoints = presses;
  b.blockedPoints = blocked;
  return b;
}

// A 100 x 10 button whose first `hidden` columns lie under what is drawn above it.
ScreenTap hiddenButton(int hidden) {
  ScreenTap b = tap("gpu/home/btn", {100, 100, 100, 10}, true);
  b.shown = b.rect;
  probes(b.probeA, b.probeB, 100, hidden);
  return b;
}

// The same button under a shade of that opacity drawn above all of it (0: nothing drawn above it).
ScreenTap shadedButton(double opacity) {
  ScreenTap b = hiddenButton(0);
  probes(b.probeA, b.probeB, 100, opacity > 0 ? 100 : 0, opacity);
  return b;
}

// The same button with its presses point by point (25 x 2, 4 pixels apart): the first `blocked` points
// of each row reach another object, `off` points after them lie off its shape; the first `hidden` columns
// of pixels lie under an object of that opacity drawn above it.
ScreenTap mapped(int blocked, int hidden, double opacity = 1, int off = 0) {
  ScreenTap b = hiddenButton(0);
  probes(b.probeA, b.probeB, 100, hidden, opacity);
  const std::string row = std::string(size_t(blocked), 'x') + std::string(size_t(off), '.') +
                          std::string(size_t(25 - blocked - off), 'o');
  b.pressMap = {row, row};
  return b;
}

struct TapCase {
  const char* name;
  std::vector<ScreenTap> taps;
  std::vector<std::string> covered;  // paths reported covered
};

TEST(ScreenCheckTest, ButtonsAreReportedCoveredByTapTakersAboveThem) {
  const ScreenTap buy = tap("gpu/cell/buyBtn", {100, 100, 100, 40}, true);
  const std::vector<TapCase> cases = {
      {"alone", {buy}, {}},
      {"a quarter under a tap-taker above", {buy, tap("gpu/cell/icon", {100, 100, 25, 40})}, {}},
      {"more than a quarter under one above", {buy, tap("gpu/cell/icon", {100, 100, 26, 40})}, {"gpu/cell/buyBtn"}},
      {"two above together over a third",
       {buy, tap("gpu/a", {100, 100, 20, 40}), tap("gpu/b", {110, 100, 24, 40})},
       {"gpu/cell/buyBtn"}},
      {"two above overlapping each other, a quarter in all",
       {buy, tap("gpu/a", {100, 100, 20, 40}), tap("gpu/b", {105, 100, 20, 40})},
       {}},
      {"wholly under one drawn below it", {tap("gpu/bg", {0, 0, 400, 400}), buy}, {}},
      {"its own parts above it", {buy, tap("gpu/cell/buyBtn/label", {100, 100, 100, 40})}, {}},
      {"a same-named prefix is not a part", {buy, tap("gpu/cell/buyBtn2", {100, 100, 100, 40})}, {"gpu/cell/buyBtn"}},
      {"the same path in the other tree is not a part",
       {buy, ScreenTap{"flash", "gpu/cell/buyBtn/x", {100, 100, 100, 40}, false, {}, {}, {}, 0, 0}},
       {"gpu/cell/buyBtn"}},
      {"a modal blocker over the whole stage", {buy, tap("stage/blocker", {0, 0, 960, 640})}, {}},
      {"under a dialog's dim and its blocker",
       {shadedButton(0.3), tap("gpu/home/x", {100, 100, 40, 10}), tap("stage/box/blocker", {0, 0, 960, 640})},
       {}},
      {"under a guide's lock: a stage-wide layer that takes the presses and draws nothing",
       {mapped(25, 0), tap("stage/VUXRootNode/#1", {0, 0, 960, 640})},
       {}},
      {"under the display list's transparent root that takes taps",
       {shadedButton(0), tap("gpu/home/x", {100, 100, 40, 10}), tap("stage", {0, 0, 960, 636})},
       {"gpu/home/btn"}},
      {"a transparent root's presses reach the button",
       {mapped(0, 0), tap("stage", {0, 0, 960, 636})},
       {}},
      {"under a transparent root, presses reaching another",
       {mapped(10, 0), tap("stage", {0, 0, 960, 636})},
       {"gpu/home/btn"}},
      {"a covered tap-taker that is no button", {tap("gpu/cell/icon", {100, 100, 50, 40}), tap("gpu/x", {100, 100, 50, 40})}, {}},
      {"four fifths under a screen drawn above it", {hiddenButton(80), tap("gpu/home/x", {100, 100, 100, 40})}, {}},
      {"three quarters hidden, still seen", {hiddenButton(75), tap("gpu/home/x", {100, 100, 100, 40})}, {"gpu/home/btn"}},
      {"presses: a quarter reach another object", {pressed(100, 25), tap("gpu/x", {100, 100, 100, 10})}, {}},
      {"presses: more than a quarter reach another object", {pressed(100, 26)}, {"gpu/home/btn"}},
      {"presses: under a modal blocker of the other tree", {pressed(100, 0), ScreenTap{"flash", "stage/box", {0, 0, 960, 640}, false, {}, {}, {}, 0, 0}}, {}},
      {"presses decide over rectangles", {pressed(100, 0), tap("gpu/x", {100, 100, 100, 10})}, {}},
      {"pressed point by point: more than a quarter reach another object", {mapped(10, 0)}, {"gpu/home/btn"}},
      {"those reaching another lie under an opaque panel drawn above it", {mapped(10, 40)}, {}},
      {"under a half-opaque shade they still count", {mapped(10, 40, 0.5)}, {"gpu/home/btn"}},
      {"points off its shape are no presses", {mapped(5, 0, 1, 6)}, {"gpu/home/btn"}},
      {"the close X under the treasure button",
       {tap("gpu/panel/closeBtn", {880, 20, 40, 40}, true), tap("gpu/panel/boxBtn", {860, 10, 90, 60}, true)},
       {"gpu/panel/closeBtn"}},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "activity";
    f.taps = c.taps;
    std::vector<std::string> covered;
    for (const auto& r : checkScreen(f)) {
      EXPECT_EQ(r.kind, "covered");
      covered.push_back(r.path);
    }
    EXPECT_EQ(covered, c.covered);
  }
}

// A text drawn below a stage-wide tap-taker that shades it (a dialog's dim or box) belongs to the screen
// under the dialog: it is not checked as covered or unreadable (still as cut); one drawn above it, under
// a smaller tap-taker, or under a stage-wide one that shades nothing (a transparent root that takes taps,
// as the special events screen's display-list stage over its whole event card, or a layer that takes taps
// and draws nothing, as a guide's lock), is.
TEST(ScreenCheckTest, TextsUnderADialogsBlockerAreNotChecked) {
  auto at = [](ScreenText t, int order) {
    t.order = order;
    return t;
  };
  auto blocker = [](int order, ScreenRect r = {0, 0, 960, 640}) {
    ScreenTap b = tap("stage/box/blocker", r);
    b.order = order;
    return b;
  };
  auto cutText = text(0xFFFFFF, 0xFFFFFF, 40, 0, 0, 0.3);  // under the dim
  cutText.textWidth = 101;
  // Half under a dialog's box (opaque), the rest under its dim (0.3).
  auto boxAndDim = text(0xFFFFFF, 0xFFFFFF, 20);
  {
    const auto [dimA, dimB] = under(0x203040, 0.3);
    for (int y = 0; y < 10; ++y)
      for (int x = 20; x < 40; ++x) {
        boxAndDim.probeA->setPixel32(x, y, dimA);
        boxAndDim.probeB->setPixel32(x, y, dimB);
      }
  }
  auto stageRoot = [](int order) {
    ScreenTap b = tap("stage", {0, 0, 960, 636});
    b.order = order;
    return b;
  };
  // The dialog's dim, drawn by its blocker (a shape inside it, after it).
  const std::vector<ScreenBox> dim = {{"gpu", "stage/box/blocker/dim", {0, 0, 960, 640}, 3, 1, 0.3, false}};
  struct Case {
    const char* name;
    ScreenText t;
    std::vector<ScreenTap> taps;
    std::vector<std::string> kinds;
    std::vector<ScreenBox> boxes = {};
  };
  const std::vector<Case> cases = {
      {"half hidden, white on white, under the blocker", at(text(0xFFFFFF, 0xFFFFFF, 20), 1), {blocker(2)}, {}, dim},
      {"half under the box, the rest under the dim, white on white", at(boxAndDim, 1), {blocker(2)}, {}, dim},
      {"under a blocker that is itself the dim (a quad of its own path)", at(text(0xFFFFFF, 0xFFFFFF, 20), 1),
       {blocker(2)}, {}, {{"gpu", "stage/box/blocker", {0, 0, 960, 640}, 2, 1, 0.5, false}}},
      {"under a blocker that draws a box and no dim (the dialog's panel inside it, drawn after it)",
       at(text(0xFFFFFF, 0xFFFFFF, 20), 1), {blocker(2)}, {}, {{"gpu", "stage/box/blocker/panel", {300, 200, 360, 240}, 3}}},
      {"white on white under a stage-wide layer that takes taps and draws nothing (a guide's lock, a combined "
       "screen's tap layer)",
       at(text(0xFFFFFF, 0xFFFFFF), 1), {blocker(2)}, {"unreadable"}},
      {"the same layer when its only picture lies under the text (drawn before it)", at(text(0xFFFFFF, 0xFFFFFF), 4),
       {blocker(5)}, {"unreadable"}, {{"gpu", "stage/box/blocker/back", {0, 0, 960, 640}, 3}}},
      {"half hidden under a picture of another object above the transparent layer", at(text(0xFFFFFF, 0x000000, 20), 1),
       {blocker(2)}, {"covered"}, {{"gpu", "stage/card/face", {0, 0, 100, 100}, 3}}},
      {"the same above the blocker", at(text(0xFFFFFF, 0xFFFFFF, 20), 3), {blocker(2)}, {"covered", "unreadable"}, dim},
      {"under a tap-taker smaller than the stage", at(text(0xFFFFFF, 0xFFFFFF, 20), 1), {blocker(2, {0, 0, 480, 640})},
       {"covered", "unreadable"}, dim},
      {"white on white under the display list's transparent root that takes taps", at(text(0xFFFFFF, 0xFFFFFF), 0),
       {stageRoot(17)}, {"unreadable"}},
      {"under a stage-wide container of its own that takes taps", at(text(0xFFFFFF, 0xFFFFFF), 0),
       {[] {
          ScreenTap b = tap("gpu/root", {0, 0, 960, 640});
          b.order = 5;
          return b;
        }()},
       {"unreadable"}},
      {"drawing order unknown", text(0xFFFFFF, 0xFFFFFF, 20), {blocker(2)}, {"covered", "unreadable"}, dim},
      {"cut under the blocker", at(cutText, 1), {blocker(2)}, {"cut"}, dim},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "mail";
    f.texts = {c.t};
    f.taps = c.taps;
    f.boxes = c.boxes;
    std::vector<std::string> kinds;
    for (const auto& r : checkScreen(f)) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
}

// Frames taken one after another: a text covered in a frame or two of a movement, between frames close
// in time where it is not covered (at its place, elsewhere or gone), is not reported; covered for longer,
// in the series' first or last frame, beside a frame far in time or of unknown time, reported otherwise
// than covered, or a button, it is.
TEST(ScreenCheckTest, ATextCoveredWhileAMovementPassesIsNotReported) {
  const std::string card = "gpu/root/card/strengthTip";
  // A frame: its time, its reports ("c": the text covered, "u": unreadable, "b": a button covered) and
  // whether it shows the text at all.
  struct Shot {
    double ms;
    const char* reports;
    bool shown = true;
  };
  auto seen = [&](const Shot& s, size_t i) {
    ScreenSeen f;
    f.ms = s.ms;
    if (s.shown) f.texts.push_back(card);
    const std::string screen = "r" + std::to_string(i);
    for (const char* c = s.reports; *c; ++c) {
      if (*c == 'c') f.reports.push_back({screen, "covered", card, "战力", {116, 431, 25, 16}});
      if (*c == 'u') f.reports.push_back({screen, "unreadable", card, "战力", {116, 431, 25, 16}});
      if (*c == 'b') f.reports.push_back({screen, "covered", "gpu/root/card", "", {69, 370, 120, 200}});
    }
    return f;
  };
  struct Case {
    const char* name;
    std::vector<Shot> shots;
    std::vector<std::string> reported;  // the screens of the reports left
  };
  const std::vector<Case> cases = {
      {"covered in one frame between two that read it, 50 ms apart", {{0, ""}, {50, "c"}, {100, ""}}, {}},
      {"covered in two frames running, 50 ms apart", {{0, ""}, {50, "c"}, {100, "c"}, {150, ""}}, {}},
      {"covered in one frame between two 150 ms from it", {{0, ""}, {150, "c"}, {300, ""}}, {}},
      {"gone in the frame after (flown off the stage)", {{0, ""}, {50, "c"}, {100, "", false}}, {}},
      {"covered in six frames running, 50 ms apart",
       {{0, ""}, {50, "c"}, {100, "c"}, {150, "c"}, {200, "c"}, {250, "c"}, {300, "c"}, {350, ""}},
       {"r1", "r2", "r3", "r4", "r5", "r6"}},
      {"covered in the first frame", {{0, "c"}, {50, ""}}, {"r0"}},
      {"covered in the last frame", {{0, ""}, {50, "c"}}, {"r1"}},
      {"the frame after taken a second later", {{0, ""}, {50, "c"}, {1050, ""}}, {"r1"}},
      {"the frame before taken long before", {{0, ""}, {800, "c"}, {850, ""}}, {"r1"}},
      {"times not known", {{-1, ""}, {-1, "c"}, {-1, ""}}, {"r1"}},
      {"unreadable in one frame", {{0, ""}, {50, "u"}, {100, ""}}, {"r1"}},
      {"a button covered in one frame", {{0, ""}, {50, "b"}, {100, ""}}, {"r1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScreenSeen> frames;
    for (size_t i = 0; i < c.shots.size(); ++i) frames.push_back(seen(c.shots[i], i));
    std::vector<std::string> reported;
    for (const ScreenReport& r : seriesReports(frames)) reported.push_back(r.screen);
    EXPECT_EQ(reported, c.reported);
  }
  // A slower machine's caller passes a longer limit: the second-later frame then still bounds a movement.
  std::vector<ScreenSeen> slow;
  for (const Shot& s : std::vector<Shot>{{0, ""}, {500, "c"}, {1000, ""}}) slow.push_back(seen(s, slow.size()));
  EXPECT_EQ(seriesReports(slow).size(), 1u);
  EXPECT_TRUE(seriesReports(slow, 1000).empty());
}

TEST(ScreenCheckTest, AReportNamesTheScreenThePathAndTheRectangle) {
  ScreenFrame f;
  f.screen = "upgrade";
  f.texts = {text(0xFFFFFF, 0xFFFFFF)};
  const auto reports = checkScreen(f);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].describe(), "upgrade: unreadable gpu/root/panel/title [12, 25, 40 x 10] \"Gold\"");
}

// The screenshot of a dark screen with white areas: a white fill larger than a panel (240 x 160) is
// reported blank with its rectangle, smaller ones, light greys and white lines are not, nor a white
// screen while a transition's white veil lies over the stage.
TEST(ScreenCheckTest, AWhiteFillLargerThanAPanelIsReportedBlank) {
  struct Fill {
    ScreenRect r;
    uint32_t colour;
  };
  struct Case {
    const char* name;
    std::vector<Fill> fills;
    std::vector<std::string> reports;  // describe()
    bool veiled = false;               // a white quad over the stage (a fade) in the record
  };
  std::vector<Fill> lines;  // a text's white strokes, two pixels apart over 600 x 300
  for (int y = 100; y < 400; y += 2) lines.push_back({{100, double(y), 600, 1}, 0xFFFFFF});
  const std::vector<Case> cases = {
      {"the list's backdrop behind the upgrade list",
       {{{130, 150, 690, 340}, 0xFFFFFF}},
       {"upgrade: blank [130, 150, 690 x 340]"}},
      {"a panel's size", {{{10, 10, 240, 160}, 0xFFFFFF}}, {}},
      {"a column more than a panel",
       {{{10, 10, 241, 160}, 0xFFFFFF}},
       {"upgrade: blank [10, 10, 241 x 160]"}},
      {"a footer band across the stage",
       {{{0, 560, 960, 80}, 0xFFFFFF}},
       {"upgrade: blank [0, 560, 960 x 80]"}},
      {"near-white reads as white",
       {{{100, 100, 300, 200}, 0xF4F4F0}, {{250, 100, 150, 200}, 0xFFFFFF}},
       {"upgrade: blank [100, 100, 300 x 200]"}},
      {"a light grey is no page colour", {{{0, 0, 960, 640}, 0xE0E0E0}}, {}},
      {"white lines of a text", lines, {}},
      {"a white area cut in two by a dark line",
       {{{100, 100, 400, 160}, 0xFFFFFF}, {{299, 100, 2, 160}, 0x202020}},
       {}},
      {"the stage white under a transition's veil", {{{0, 0, 960, 640}, 0xFFFFFF}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "upgrade";
    if (c.veiled) f.veils = {{0, 0, 960, 640}};
    f.shot = std::make_shared<fl::BitmapData>(960, 640, false, 0xFF203040u);
    for (const Fill& fill : c.fills)
      f.shot->fillRect({fill.r.x, fill.r.y, fill.r.w, fill.r.h}, 0xFF000000u | fill.colour);
    std::vector<std::string> reports;
    for (const auto& r : checkScreen(f)) reports.push_back(r.describe());
    EXPECT_EQ(reports, c.reports);
  }
}

// A series of three or more like rows or cards laid on the stage (the task cards) whose first one is
// cut on the side the series opens on is reported; one whose first lies wholly in view, wholly off the
// stage (scrolled away) or whose far end runs on is not, nor a pair, a scrolling list (the player may
// have scrolled it) or a row of icons.
TEST(ScreenCheckTest, ASeriesWhoseFirstObjectIsCutWhereItOpensIsReported) {
  auto across = [](double first, double step, int n, ScreenRect view = {0, 0, 960, 640}, double w = 302) {
    ScreenRows r{"flash", "stage/task/main", view, {}};
    for (int i = 0; i < n; ++i) r.items.push_back({first + i * step, 120, w, 400});
    return r;
  };
  auto down = [](double first, double step, ScreenRect view) {
    ScreenRows r{"gpu", "gpu/lib/list/layout", view, {}};
    for (int i = 0; i < 4; ++i) r.items.push_back({200, first + i * step, 500, 90});
    return r;
  };
  const ScreenRect stage{0, 0, 960, 640}, listView{200, 100, 500, 400};
  struct Case {
    const char* name;
    ScreenRows rows;
    std::vector<std::string> reports;
  };
  const std::vector<Case> cases = {
      {"four cards centred on four, three shown",
       across(-163, 328, 3),
       {"tasks: first row cut stage/task/main [-163, 120, 302 x 400]"}},
      {"three cards centred on three", across(1, 328, 3), {}},
      {"the last card runs past the right edge", across(100, 328, 3), {}},
      {"the first card scrolled wholly away", across(-400, 328, 4), {}},
      {"laid right to left, the first cut at the right edge",
       across(800, -328, 3),
       {"tasks: first row cut stage/task/main [800, 120, 302 x 400]"}},
      {"rows down the stage, the first cut at its top",
       down(-40, 100, stage),
       {"tasks: first row cut gpu/lib/list/layout [200, -40, 500 x 90]"}},
      {"rows down the stage, the first at its top", down(0, 100, stage), {}},
      {"a scrolling list's first row cut at its top", down(80, 100, listView), {}},
      {"icons smaller than a row, the first cut", across(-10, 27, 3, stage, 22), {}},
      {"a single object", across(-163, 328, 1), {}},
      {"a pair, the first cut", across(-163, 328, 2), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "tasks";
    f.rows = {c.rows};
    std::vector<std::string> reports;
    for (const auto& r : checkScreen(f)) reports.push_back(r.describe());
    EXPECT_EQ(reports, c.reports);
  }
}

// A switch's option drawn as two buttons at one place (its chosen look and the other) whose looks
// cannot be told apart by their lightness is reported "states alike"; looks apart (the chosen one
// bright, the other grey) are not, nor a switch under a dialog (a transparent layer that takes taps
// over the stage is none). A button pressed as it lies at rest is reported "pressed alike"; a press
// that darkens it a little or lowers it is seen, and one whose pictures are hidden is not judged.
TEST(ScreenCheckTest, AControlsTwoLooksThatCannotBeToldApartAreReported) {
  // A 80 x 40 look: its colour, with a word's strokes of ink (none: 0) in its middle.
  auto look = [](uint32_t colour, uint32_t ink = 0) {
    auto bd = std::make_shared<fl::BitmapData>(80, 40, false, 0xFF000000u | colour);
    if (ink)
      for (int k = 0; k < 3; ++k) bd->fillRect({30.0 + 8 * k, 12, 3, 16}, 0xFF000000u | ink);
    return bd;
  };
  auto control = [](const char* kind, std::shared_ptr<fl::BitmapData> shown, std::shared_ptr<fl::BitmapData> other,
                    int order = 1) {
    return ScreenLooks{"flash", "stage/setting/musicOnBtn", "stage/setting/musicOnBtn2", kind, {440, 220, 80, 40},
                       order, std::move(shown), std::move(other)};
  };
  // The look moved two pixels down, the rows above it black (a press that lowers the button).
  auto lowered = look(0x000000);
  lowered->copyPixels(*look(0x50a050, 0xFFFFFF), {0, 0, 80, 38}, {0, 2});
  // The first two rows of the look lit, the rest as the other look: a highlight on its edge alone.
  auto edged = look(0x4a5060, 0xa0a8b0);
  edged->fillRect({0, 0, 80, 1}, 0xFFFFFFFFu);
  struct Case {
    const char* name;
    ScreenLooks looks;
    std::vector<ScreenTap> taps;
    std::vector<std::string> reports;
    bool dim = false;  // the stage-wide tap-taker draws a dim of its own (a dialog's)
  };
  auto blocker = [] {
    ScreenTap b = tap("stage/box/blocker", {0, 0, 960, 640});
    b.order = 2;
    return b;
  };
  const std::vector<Case> cases = {
      {"a switch whose two buttons are drawn alike",
       control("switch", look(0x305030, 0xFFFFFF), look(0x305030, 0xFFFFFF)),
       {},
       {"settings: states alike stage/setting/musicOnBtn [440, 220, 80 x 40] \"stage/setting/musicOnBtn2\""}},
      {"a switch whose looks differ only in shade",
       control("switch", look(0x40c040), look(0x80f080)),
       {},
       {"settings: states alike stage/setting/musicOnBtn [440, 220, 80 x 40] \"stage/setting/musicOnBtn2\""}},
      {"the chosen look bright, the other grey", control("switch", look(0xe0b030, 0x202020), look(0x4a5060, 0xa0a8b0)), {}, {}},
      {"looks that differ on one edge row alone",
       control("switch", look(0x4a5060, 0xa0a8b0), edged),
       {},
       {"settings: states alike stage/setting/musicOnBtn [440, 220, 80 x 40] \"stage/setting/musicOnBtn2\""}},
      {"alike under a dialog's blocker and dim", control("switch", look(0x305030), look(0x305030)), {blocker()}, {}, true},
      {"alike under a transparent stage-wide layer that takes taps",
       control("switch", look(0x305030), look(0x305030)),
       {blocker()},
       {"settings: states alike stage/setting/musicOnBtn [440, 220, 80 x 40] \"stage/setting/musicOnBtn2\""}},
      {"a button pressed as it lies at rest (one picture for both)",
       control("pressed", look(0x50a050, 0xFFFFFF), look(0x50a050, 0xFFFFFF)),
       {},
       {"settings: pressed alike stage/setting/musicOnBtn [440, 220, 80 x 40]"}},
      {"pressed a shade lighter than a press shows",
       control("pressed", look(0x50a050, 0xFFFFFF), look(0x55a855, 0xFFFFFF)),
       {},
       {"settings: pressed alike stage/setting/musicOnBtn [440, 220, 80 x 40]"}},
      {"pressed darker by 1.7:1 (the tutorial battle's + and - buttons)",
       control("pressed", look(0x50a050, 0xFFFFFF), look(0x3a763a, 0xFFFFFF)), {}, {}},
      {"pressed darker by 1.27:1", control("pressed", look(0x50a050, 0xFFFFFF), look(0x468c46, 0xFFFFFF)), {}, {}},
      {"pressed two pixels lower", control("pressed", look(0x50a050, 0xFFFFFF), lowered), {}, {}},
      {"a button whose pictures are hidden (nothing at rest, nothing pressed)",
       control("pressed", look(0x000000), look(0x000000)), {}, {}},
      {"pressed alike under a dialog", control("pressed", look(0x50a050), look(0x50a050)), {blocker()}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "settings";
    f.looks = {c.looks};
    f.taps = c.taps;
    if (c.dim) f.boxes = {{"gpu", "stage/box/blocker/dim", {0, 0, 960, 640}, 3}};
    std::vector<std::string> reports;
    for (const auto& r : checkScreen(f)) reports.push_back(r.describe());
    EXPECT_EQ(reports, c.reports);
  }
}

// Pictures on a screenshot with their labels drawn in: one whose label does not reach 2:1 against its
// colour (white on the prologue map's gold flag) is reported "unreadable"; a dark label, a white one
// smoothed short of 3:1 on a mid green, an icon's mark,
// a picture drawn smaller than its own size or see-through, one with a text or a picture drawn over it,
// one under a picture drawn above it or under a dialog are not.
TEST(ScreenCheckTest, APicturesPaleLabelIsReportedUnreadable) {
  struct Box {
    ScreenRect r;
    uint32_t colour;
    uint32_t ink = 0;   // a label's strokes drawn into it; 0: none
    bool text = false;  // a text drawn above it, its centre in it
    double scale = 1, opacity = 1;
    bool recorded = true;  // false: pixels of the screenshot alone, no object of the record
    bool picture = true;   // false: a shape
  };
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    std::vector<std::string> reports;
    bool dialog = false;  // a dialog's blocker and box drawn above everything
  };
  const ScreenRect flag{400, 300, 40, 50};
  const std::vector<Case> cases = {
      {"the gold flag with a white label", {{flag, 0xffd700, 0xFFFFFF}}, {"prologue: unreadable stage/map/#0 [400, 300, 40 x 50]"}},
      {"a light grey button with a white label", {{{600, 500, 78, 78}, 0xc0c0c0, 0xFFFFFF}},
       {"prologue: unreadable stage/map/#0 [600, 500, 78 x 78]"}},
      {"the flag with a dark label", {{flag, 0xffd700, 0x402800}}, {}},
      {"white smoothed to 2.5:1 on a mid green button (read)", {{{855, 596, 90, 40}, 0x2f8f4f, 0xb0d0b8}}, {}},
      {"a dark button with a white label", {{{600, 500, 78, 78}, 0x30305a, 0xFFFFFF}}, {}},
      {"a plain picture, no label", {{flag, 0xffd700}}, {}},
      {"a rounded icon, its corners showing what lies behind", {{{718, 126, 41, 40}, 0x3080d0, 0x203040}}, {}},
      {"a shape (a disc on a cell, its corners the cell's)", {{{370, 130, 40, 40}, 0xe02020, 0x5a3020, false, 1, 1, true, false}}, {}},
      {"a few smoothed edge pixels",
       {{{718, 126, 41, 40}, 0x3080d0}, {{722, 130, 2, 1}, 0x285b8f, 0, false, 1, 1, false}},
       {}},
      {"a box showing many things, none its own colour",
       {{{300, 200, 64, 64}, 0x22262d},
        {{300, 200, 64, 24}, 0x5a4613, 0, false, 1, 1, false},
        {{300, 224, 20, 40}, 0x3a204d, 0, false, 1, 1, false}},
       {}},
      {"an icon's pale mark (no words)", {{{400, 300, 30, 30}, 0xffd700, 0xFFFFFF}}, {}},
      {"the flag drawn at half its size", {{flag, 0xffd700, 0xFFFFFF, false, 0.5}}, {}},
      {"the flag see-through", {{flag, 0xffd700, 0xFFFFFF, false, 1, 0.5}}, {}},
      {"a text drawn over it (the text's own check judges it)", {{flag, 0xffd700, 0xFFFFFF, true}}, {}},
      {"under a picture drawn above it", {{flag, 0xffd700, 0xFFFFFF}, {{390, 290, 60, 70}, 0x203040}}, {}},
      {"under a frame drawn above most of it, a little aside",
       {{flag, 0xffd700, 0xFFFFFF}, {{396, 296, 40, 50}, 0xffd700, 0, false, 1, 0.5}},
       {}},
      {"under a dialog", {{flag, 0xffd700, 0xFFFFFF}}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "prologue";
    f.shot = std::make_shared<fl::BitmapData>(960, 640, false, 0xFF203040u);
    int order = 0;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      const Box& b = c.boxes[i];
      f.shot->fillRect({b.r.x, b.r.y, b.r.w, b.r.h}, 0xFF000000u | b.colour);
      if (b.ink)
        for (int k = 0; k < 3; ++k)
          f.shot->fillRect({b.r.x + 6 + 8 * k, b.r.y + 6, 3, std::min(14.0, b.r.h - 12)}, 0xFF000000u | b.ink);
      if (!b.recorded) continue;
      f.boxes.push_back({"gpu", "stage/map/#" + std::to_string(i), b.r, order++, b.scale, b.opacity, b.picture});
      if (b.text) {
        ScreenText t = text(0x000000, b.colour);
        t.path = "stage/map/#" + std::to_string(i) + "/label";
        t.textRect = {b.r.x + 5, b.r.y + 20, 30, 10};
        t.order = order++;
        t.behind = nullptr;  // its own contrast is not what this case is about
        t.probeA = t.probeB = nullptr;
        f.texts.push_back(t);
      }
    }
    if (c.dialog) {
      ScreenTap blocker = tap("stage/box/blocker", {0, 0, 960, 640});
      blocker.order = order++;
      f.taps.push_back(blocker);
      f.boxes.push_back({"gpu", "stage/box/blocker/panel", {650, 100, 250, 150}, order++});
      ScreenText message = text(0x000000, 0xFFFFFF);  // the dialog's message on its panel
      message.path = "stage/box/blocker/panel/message";
      message.textRect = {700, 170, 40, 10};
      message.order = order++;
      f.texts.push_back(message);
    }
    std::vector<std::string> reports;
    for (const auto& r : checkScreen(f)) reports.push_back(r.describe());
    EXPECT_EQ(reports, c.reports);
  }
}

// Opaque boxes on a screenshot that hold nothing a player can read or press: a panel-sized one of one
// colour (framed or not) is reported "empty box" (the world map's unlabelled plate), a plate under an
// empty text field "empty plate" (a name plate whose name never came); one that holds a text, a button,
// a smaller picture or a picture still loading, one with words drawn into it, a see-through one, one
// smaller than a panel without an empty field, a backdrop larger than half the stage and one under a
// dialog are not.
TEST(ScreenCheckTest, AnOpaqueBoxThatHoldsNothingIsReportedEmpty) {
  const ScreenRect panel{380, 560, 200, 70}, plate{40, 420, 150, 30};
  enum Holds { nothing, aText, aButton, aButtonFace, aPicture, loading, ink, smallLabel, emptyText, anInput, invisible };
  struct Case {
    const char* name;
    ScreenRect r;
    Holds holds;
    std::vector<std::string> reports;
    double opacity = 1;
    bool framed = false, dialog = false;
  };
  const std::vector<Case> cases = {
      {"a panel of one colour", panel, nothing, {"worldmap: empty box stage/map/box [380, 560, 200 x 70]"}},
      {"the same in a light frame", panel, nothing, {"worldmap: empty box stage/map/box [380, 560, 200 x 70]"}, 1, true},
      {"a plate under an empty text field", plate, emptyText, {"worldmap: empty plate stage/map/box [40, 420, 150 x 30]"}},
      {"a plate as small without an empty field", plate, nothing, {}},
      {"a panel holding a text", panel, aText, {}},
      {"a panel holding a button", panel, aButton, {}},
      {"a button's own face (the tap-taker around it)", panel, aButtonFace, {}},
      {"a panel holding a smaller picture", panel, aPicture, {}},
      {"a panel whose picture is still loading, or the picture a loader shows", panel, loading, {}},
      {"a panel with words drawn into it", panel, ink, {}},
      {"a panel with a small label in its corner", panel, smallLabel, {}},
      {"a chat line's plate under its empty input field", plate, anInput, {}},
      {"a see-through panel", panel, nothing, {}, 0.5},
      {"a holder that draws nothing (of the colour around it)", panel, invisible, {}},
      {"a backdrop larger than half the stage", {0, 0, 960, 500}, nothing, {}},
      {"a progress bar at nought (thinner than a label)", {258, 34, 404, 28}, nothing, {}},
      {"a card's picture cut by the stage's top edge (its label off the stage)", {771, 0, 121, 82}, nothing, {}},
      {"a panel under a dialog", panel, nothing, {}, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenFrame f;
    f.screen = "worldmap";
    f.shot = std::make_shared<fl::BitmapData>(960, 640, false, 0xFF203040u);
    const ScreenRect& r = c.r;
    if (c.holds != invisible) f.shot->fillRect({r.x, r.y, r.w, r.h}, c.framed ? 0xFFE0E0E0u : 0xFF101820u);
    if (c.framed) f.shot->fillRect({r.x + 2, r.y + 2, r.w - 4, r.h - 4}, 0xFF101820u);
    if (c.holds == ink)
      for (int k = 0; k < 4; ++k) f.shot->fillRect({r.x + 20 + 10 * k, r.y + 20, 4, 20}, 0xFFFFFFFFu);
    if (c.holds == smallLabel) f.shot->fillRect({r.x + 16, r.y + 16, 3, 5}, 0xFFFFFFFFu);
    int order = 0;
    if (c.holds == aButtonFace) {
      ScreenTap face = tap("stage/map", r, true);
      face.order = order++;
      f.taps.push_back(face);
    }
    f.boxes.push_back({"gpu", "stage/map/box", r, order++, 1, c.opacity, true});
    const ScreenRect inner{r.x + r.w / 2 - 20, r.y + r.h / 2 - 5, 40, 10};
    if (c.holds == aText) {
      ScreenText t = text(0xFFFFFF, 0x101820);
      t.path = "stage/map/box/label";
      t.textRect = inner;
      t.order = order++;
      t.behind = nullptr;
      t.probeA = t.probeB = nullptr;
      f.texts.push_back(t);
    }
    if (c.holds == aButton) {
      ScreenTap b = tap("stage/map/go", inner, true);
      b.order = order++;
      f.taps.push_back(b);
    }
    if (c.holds == aPicture) f.boxes.push_back({"gpu", "stage/map/icon", inner, order++});
    if (c.holds == loading) f.loaders.push_back({"flash", "stage/map/head", inner});
    if (c.holds == emptyText) f.emptyTexts.push_back({"gpu", "stage/map/box/name", inner});
    if (c.holds == anInput) f.emptyTexts.push_back({"flash", "stage/map/box/line", inner, true});
    if (c.dialog) {
      ScreenTap blocker = tap("stage/box/blocker", {0, 0, 960, 640});
      blocker.order = order++;
      f.taps.push_back(blocker);
      f.boxes.push_back({"gpu", "stage/box/blocker/dim", {0, 0, 960, 640}, order++, 1, 0.5, false});
    }
    std::vector<std::string> reports;
    for (const auto& rep : checkScreen(f)) reports.push_back(rep.describe());
    EXPECT_EQ(reports, c.reports);
  }
}

}  // namespace
