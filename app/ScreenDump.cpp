#include "ScreenDump.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "StageVeil.h"
#include "assets/VFlashImageLoader.h"
#include "assets/VUXImageLoader.h"
#include "ctl/Button.h"
#include "ctl/List.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "gpu/Texture.h"
#include "gpu/Touch.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace app {

namespace {

// A text found on the walk, with what its two renders need.
struct FoundText {
  rt::Value record;
  fl::Rectangle textRect;  // stage pixels, whole and inside the stage
  std::shared_ptr<fl::DisplayObject> flash;
  std::shared_ptr<gpu::DisplayObject> node;
};

// A control of two looks found on the walk: two sibling buttons at one place, one shown for each state
// (a switch's chosen and other look).
struct FoundLooks {
  rt::Value record;
  fl::Rectangle rect;                        // stage pixels, whole and inside the stage
  std::shared_ptr<fl::DisplayObject> shown;  // the look on show
  std::shared_ptr<fl::DisplayObject> other;  // the other state's twin
  std::shared_ptr<fl::SimpleButton> pressed;  // a button's look at rest and pressed instead (no twin)
};

// A button found on the walk.
struct FoundButton {
  size_t tap;  // its entry in taps
  fl::Rectangle rect;
  std::shared_ptr<fl::DisplayObject> flash;
  std::shared_ptr<gpu::DisplayObject> node;
};

struct Walk {
  std::vector<FoundText> texts;
  std::vector<FoundButton> buttons;
  std::vector<FoundLooks> looks;
  rt::Value taps = rt::Value::array();
  rt::Value boxes = rt::Value::array();
  rt::Value rows = rt::Value::array();
  rt::Value veils = rt::Value::array();
  rt::Value emptyTexts = rt::Value::array();  // visible text fields that show no text
  rt::Value loaders = rt::Value::array();     // picture loaders, loaded or still loading
  int order = 0;        // the next text's or tap-taker's place in the drawing order
  fl::Rectangle stage;  // 0, 0, stage width, height
  fl::Rectangle clip;   // the stage, or what the containers around the walk's object clip it to
  // GPU stage points to stage pixels.
  double vx = 0, vy = 0, sx = 1, sy = 1;
};

rt::Value rect(const fl::Rectangle& r) { return rt::Value::array({r.x, r.y, r.width, r.height}); }

std::string step(const std::string& path, const std::string& name, int index) {
  return path + "/" + (name.empty() ? "#" + std::to_string(index) : name);
}

bool buttonNamed(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("btn") != std::string::npos || lower.find("button") != std::string::npos;
}

// The laid-out text inside a box at b (stage pixels) of local size w x h, placed by its alignment.
fl::Rectangle placedText(const fl::Rectangle& b, double w, double h, double tw, double th, const std::string& hAlign,
                         const std::string& vAlign, double gutter) {
  const double kx = w > 0 ? b.width / w : 1, ky = h > 0 ? b.height / h : 1;
  tw = std::min(tw, std::max(0.0, w - 2 * gutter));
  th = std::min(th, std::max(0.0, h - 2 * gutter));
  double x = gutter, y = gutter;
  if (hAlign == "center") x = (w - tw) / 2;
  if (hAlign == "right") x = w - gutter - tw;
  if (vAlign == "center") y = (h - th) / 2;
  if (vAlign == "bottom") y = h - gutter - th;
  return {b.x + x * kx, b.y + y * ky, tw * kx, th * ky};
}

// Whole pixels, inside the stage.
fl::Rectangle clipped(const fl::Rectangle& r, const fl::Rectangle& stage) {
  double x0 = std::max(std::floor(r.x), stage.x), y0 = std::max(std::floor(r.y), stage.y);
  double x1 = std::min(std::ceil(r.right()), stage.right()), y1 = std::min(std::ceil(r.bottom()), stage.bottom());
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

// The part of a inside b.
fl::Rectangle intersect(const fl::Rectangle& a, const fl::Rectangle& b) {
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  return {x0, y0, std::max(0.0, std::min(a.right(), b.right()) - x0), std::max(0.0, std::min(a.bottom(), b.bottom()) - y0)};
}

void addText(Walk& w, FoundText t, const std::string& tree, const std::string& path, const fl::Rectangle& box,
             const fl::Rectangle& text, const std::string& shown, double textWidth, double textHeight, double width,
             double height, bool scrolls, bool sizes, uint32_t colour) {
  t.textRect = clipped(text, w.clip);
  if (t.textRect.isEmpty()) return;  // off the stage, or scrolled out of its clipping container
  t.record = rt::Value::object({{"tree", tree},
                                {"path", path},
                                {"rect", rect(box)},
                                {"textRect", rect(t.textRect)},
                                {"text", shown},
                                {"textWidth", textWidth},
                                {"textHeight", textHeight},
                                {"width", width},
                                {"height", height},
                                {"scrolls", scrolls},
                                {"autoSize", sizes},
                                {"color", double(colour & 0xFFFFFF)},
                                {"order", w.order++}});
  w.texts.push_back(std::move(t));
}

void addTap(Walk& w, const std::string& tree, const std::string& path, const fl::Rectangle& r, bool button,
            std::shared_ptr<fl::DisplayObject> flash, std::shared_ptr<gpu::DisplayObject> node) {
  const fl::Rectangle shown = clipped(r, w.stage);
  if (button && !shown.isEmpty()) w.buttons.push_back({w.taps.size(), shown, std::move(flash), std::move(node)});
  w.taps.push(rt::Value::object({{"tree", tree}, {"path", path}, {"rect", rect(r)}, {"button", button}, {"order", w.order++}}));
}

// The series of like children of the container at path (the same size, at least 8 x 8 and no larger
// than the part of the stage that shows them, in one line: at one y, else at one x, at even steps in the
// children's order, side by side), their stage rectangles in the children's order: each series goes to
// the record's rows with that part of the stage (the walk's clip inside the container).
void addRows(Walk& w, const std::string& tree, const std::string& path,
             const std::vector<fl::Rectangle>& children) {
  std::vector<bool> taken(children.size(), false);
  auto like = [](const fl::Rectangle& a, const fl::Rectangle& b) {
    return std::abs(b.width - a.width) <= 1 && std::abs(b.height - a.height) <= 1;
  };
  for (size_t i = 0; i < children.size(); ++i) {
    const fl::Rectangle& a = children[i];
    if (taken[i] || a.width < 8 || a.height < 8 || a.width > w.clip.width || a.height > w.clip.height)
      continue;
    for (const bool across : {true, false}) {
      std::vector<size_t> series;
      for (size_t j = i; j < children.size(); ++j) {
        const fl::Rectangle& b = children[j];
        if (taken[j] || !like(a, b)) continue;
        if (across ? std::abs(b.y - a.y) > 1 : std::abs(b.x - a.x) > 1) continue;   // not in the line
        if (j > i && std::abs(b.x - a.x) < 1 && std::abs(b.y - a.y) < 1) continue;  // a layer over it
        series.push_back(j);
      }
      if (series.size() < 2) continue;
      // Laid out one after the other: each the same step on from the one before, no less than its size
      // (a list's recycled rows, out of order, or children whose bounds overlap are no such series).
      auto at = [&](size_t k) { return across ? children[series[k]].x : children[series[k]].y; };
      const double step = at(1) - at(0), size = across ? a.width : a.height;
      bool laidOut = std::abs(step) >= size - 1;
      for (size_t k = 2; laidOut && k < series.size(); ++k) laidOut = std::abs(at(k) - at(k - 1) - step) <= 1;
      if (!laidOut) continue;
      rt::Value items = rt::Value::array();
      for (size_t j : series) {
        taken[j] = true;
        items.push(rect(children[j]));
      }
      w.rows.push(
          rt::Value::object({{"tree", tree}, {"path", path}, {"view", rect(w.clip)}, {"items", items}}));
      break;
    }
  }
}

// A picture, shape or quad drawn upright on the stage (the walk's clip), with its place in the drawing
// order, whether it is a picture (a bitmap or image: shapes and quads carry no drawn-in words), the
// scale it is drawn at (the smaller of its two) and its opacity (its own and its
// containers', and a picture's own: a display-list picture's at its middle, 0 for a GPU picture whose
// texture is not opaque throughout: `pixels`); one turned or slanted (its x axis not level on the
// stage) fills only part of its bounds and is left out.
template <class Object>
void addBox(Walk& w, const std::string& tree, const std::string& path, const Object& o, const fl::Rectangle& r,
            bool picture, double pixels = 1) {
  const auto p0 = o.localToGlobal({0, 0}), px = o.localToGlobal({100, 0}), py = o.localToGlobal({0, 100});
  if (std::abs(px.y - p0.y) > 0.01 || std::abs(py.x - p0.x) > 0.01) return;
  const fl::Rectangle shown = clipped(r, w.clip);
  if (shown.isEmpty()) return;
  const double scale = std::min(std::abs(px.x - p0.x), std::abs(py.y - p0.y)) / 100;
  double alpha = o.alpha() * pixels;
  for (auto* up = o.parent(); up; up = up->parent()) alpha *= up->alpha();
  w.boxes.push(rt::Value::object({{"tree", tree},
                                  {"path", path},
                                  {"rect", rect(shown)},
                                  {"scale", scale},
                                  {"alpha", alpha},
                                  {"picture", picture},
                                  {"order", w.order++}}));
}

void addLooks(Walk& w, const std::string& path, const std::string& other, const fl::Rectangle& r,
              std::shared_ptr<fl::DisplayObject> shown, std::shared_ptr<fl::DisplayObject> twin) {
  FoundLooks l;
  l.rect = clipped(r, w.clip);
  if (l.rect.width < 4 || l.rect.height < 4) return;
  l.record = rt::Value::object({{"tree", "flash"},
                                {"path", path},
                                {"other", other},
                                {"kind", "switch"},
                                {"rect", rect(l.rect)},
                                {"order", w.order++}});
  l.shown = std::move(shown);
  l.other = std::move(twin);
  w.looks.push_back(std::move(l));
}

// A display-list button that takes taps and has a picture of its own for a press: its look at rest (its
// up state) and pressed (its down state), each drawn alone in its place ("pressed"). A button of one
// picture for every state is drawn alike pressed by its art's design and is left out; so is one the
// program draws through a filter (its own or a container's: dimmed or greyed, as the tutorial battles'
// locked + and - buttons), whose look says it is not for use now.
void addPressed(Walk& w, const std::string& path, const std::shared_ptr<fl::SimpleButton>& b, const fl::DisplayObject* stage) {
  if (!b->enabled() || !b->upState() || !b->downState() || b->upState() == b->downState()) return;
  for (const fl::DisplayObject* o = b.get(); o; o = o->parent())
    if (!o->filters().empty()) return;
  FoundLooks l;
  l.rect = clipped(b->getBounds(stage), w.clip);
  if (l.rect.width < 8 || l.rect.height < 8) return;
  l.record = rt::Value::object({{"tree", "flash"},
                                {"path", path},
                                {"other", ""},
                                {"kind", "pressed"},
                                {"rect", rect(l.rect)},
                                {"order", w.order++}});
  l.pressed = b;
  w.looks.push_back(std::move(l));
}

bool isButton(const std::shared_ptr<fl::DisplayObject>& o) {
  return std::dynamic_pointer_cast<fl::SimpleButton>(o) != nullptr || buttonNamed(o->name());
}

bool listens(const fl::DisplayObject& o) {
  return o.hasEventListener(fl::MouseEvent::CLICK) || o.hasEventListener(fl::MouseEvent::MOUSE_DOWN) ||
         o.hasEventListener(fl::MouseEvent::MOUSE_UP);
}

// Two sibling buttons at one place (within a pixel), the second named as the first with a 2 after it
// ("musicOnBtn" and "musicOnBtn2"), one of them shown and one of them taking taps: a switch's option in
// its two states, the chosen look that does nothing and the other look that a tap chooses (the shown
// one and its twin, shown instead in the other state). Buttons of other names at one place, or that both
// take taps, are alternatives (the share dialog's weibo or WeChat button, the shop's rule buttons of
// its two luck stages, a package's three buy buttons), not states.
void addTwins(Walk& w, const fl::DisplayObjectContainer& c, const fl::DisplayObject* stage, const std::string& path) {
  const auto& kids = c.children();
  for (size_t i = 0; i < kids.size(); ++i)
    for (size_t j = i + 1; j < kids.size(); ++j) {
      const auto &a = kids[i], &b = kids[j];
      if (a->visible() == b->visible() || !isButton(a) || !isButton(b) || a->isMask() || b->isMask() ||
          a->name().empty() || (b->name() != a->name() + "2" && a->name() != b->name() + "2") ||
          listens(*a) == listens(*b))
        continue;
      const auto& shown = a->visible() ? a : b;
      const auto& twin = a->visible() ? b : a;
      if (shown->alpha() <= 0) continue;
      const fl::Rectangle ra = shown->getBounds(stage), rb = twin->getBounds(stage);
      if (std::abs(ra.x - rb.x) > 1 || std::abs(ra.y - rb.y) > 1 || std::abs(ra.width - rb.width) > 1 ||
          std::abs(ra.height - rb.height) > 1 || ra.width < 8 || ra.height < 8)
        continue;
      addLooks(w, step(path, shown->name(), int(shown == a ? i : j)), step(path, twin->name(), int(shown == a ? j : i)),
               ra, shown, twin);
    }
}

void walkGpu(Walk& w, const std::shared_ptr<gpu::DisplayObject>& o, const gpu::DisplayObject* stage,
             const std::string& path, bool touchable) {
  if (!o->visible() || o->alpha() <= 0) return;
  touchable = touchable && o->touchable();
  auto toStage = [&](const fl::Rectangle& r) {
    return fl::Rectangle{w.vx + r.x * w.sx, w.vy + r.y * w.sy, r.width * w.sx, r.height * w.sy};
  };
  const fl::Rectangle outer = w.clip;
  if (auto sprite = std::dynamic_pointer_cast<gpu::Sprite>(o); sprite && sprite->clipRect()) {
    const fl::Rectangle& c = *sprite->clipRect();
    const fl::Point a = sprite->localToGlobal({c.x, c.y}), b = sprite->localToGlobal({c.right(), c.bottom()});
    w.clip = intersect(w.clip, toStage({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)}));
  }
  if (auto list = std::dynamic_pointer_cast<ctl::List>(o)) {  // a list draws inside its own size
    const fl::Point a = list->localToGlobal({0, 0}), b = list->localToGlobal({list->actualWidth(), list->actualHeight()});
    w.clip = intersect(w.clip, toStage({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)}));
  }
  if (auto loader = std::dynamic_pointer_cast<VUXImageLoader>(o)) {
    fl::Rectangle r = clipped(toStage(o->getBounds(stage)), w.clip);
    if (r.isEmpty()) {
      const fl::Point at = o->localToGlobal({0, 0});
      r = toStage({at.x, at.y, 0, 0});
    }
    w.loaders.push(rt::Value::object({{"tree", "gpu"}, {"path", path}, {"rect", rect(r)}, {"loaded", !loader->loading()}}));
  }
  if (auto field = std::dynamic_pointer_cast<gpu::TextField>(o); field && field->text().empty()) {
    const fl::Rectangle r = clipped(toStage(field->getBounds(stage)), w.clip);
    if (!r.isEmpty()) w.emptyTexts.push(rt::Value::object({{"tree", "gpu"}, {"path", path}, {"rect", rect(r)}}));
  }
  if (auto field = std::dynamic_pointer_cast<gpu::TextField>(o); field && !field->text().empty()) {
    const fl::Rectangle box = toStage(field->getBounds(stage));
    const double bw = field->width() / std::max(1e-9, std::abs(field->scaleX())),
                 bh = field->height() / std::max(1e-9, std::abs(field->scaleY()));
    const uint32_t c = field->color(), t = field->tint();
    auto channel = [&](int s) { return uint32_t(((c >> s) & 0xFF) * ((t >> s) & 0xFF) / 255) << s; };
    FoundText found;
    found.node = field;
    addText(w, std::move(found), "gpu", path, box,
            placedText(box, bw, bh, field->textWidth(), field->textHeight(), field->hAlign(), field->vAlign(), 0),
            field->text(), field->textWidth(), field->textHeight(), bw, bh, false, field->autoSize() != "none",
            channel(16) | channel(8) | channel(0));
    // A bitmap font draws its characters' own pictures (tinted by the colour): their ink is no one colour.
    if (!w.texts.empty() && w.texts.back().node == field && gpu::TextField::getBitmapFont(field->fontName()))
      w.texts.back().record.set("bitmapFont", true);
  }
  if (auto image = std::dynamic_pointer_cast<gpu::Image>(o)) {  // a see-through texture counts as such
    addBox(w, "gpu", path, *o, toStage(o->getBounds(stage)), true,
           image->texture() && image->texture()->regionOpaque() ? 1 : 0);
  } else if (std::dynamic_pointer_cast<gpu::Quad>(o)) {
    addBox(w, "gpu", path, *o, toStage(o->getBounds(stage)), false);
  }
  // A transition's fade, of any colour.
  if (auto quad = std::dynamic_pointer_cast<gpu::Quad>(o))
    if (auto veil = stageVeil(*o, toStage(o->getBounds(stage)), w.stage))
      w.veils.push(rt::Value::object({{"rect", rect(*veil)}, {"color", double(quad->color())}}));
  const bool button = std::dynamic_pointer_cast<ctl::Button>(o) != nullptr;
  if (touchable && (button || o->hasEventListener(gpu::TouchEvent::TOUCH) ||
                    o->hasEventListener(gpu::Event::TRIGGERED)))
    addTap(w, "gpu", path, toStage(o->getBounds(stage)), button || buttonNamed(o->name()), nullptr, o);
  if (auto c = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(o)) {
    std::vector<fl::Rectangle> shown;
    for (int i = 0; i < c->numChildren(); ++i) {
      auto child = c->getChildAt(i);
      walkGpu(w, child, stage, step(path, child->name(), i), touchable);
      if (child->visible() && child->alpha() > 0) shown.push_back(toStage(child->getBounds(stage)));
    }
    addRows(w, "gpu", path, shown);
  }
  w.clip = outer;
}

void walkFlash(Walk& w, const std::shared_ptr<fl::DisplayObject>& o, const fl::DisplayObject* stage,
               const std::string& path, bool mouse) {
  if (!o->visible() || o->alpha() <= 0 || o->isMask()) return;
  const fl::Rectangle outer = w.clip;
  if (o->mask()) w.clip = intersect(w.clip, o->mask()->getBounds(stage));
  if (o->scrollRect()) w.clip = intersect(w.clip, o->getBounds(stage));
  if (auto field = std::dynamic_pointer_cast<fl::TextField>(o); field && field->text().empty()) {
    const fl::Rectangle r = clipped(field->getBounds(stage), w.clip);
    if (!r.isEmpty())
      w.emptyTexts.push(rt::Value::object(
          {{"tree", "flash"}, {"path", path}, {"rect", rect(r)}, {"input", field->type() == "input"}}));
  }
  if (auto loader = std::dynamic_pointer_cast<VFlashImageLoader>(o)) {
    // One that holds nothing yet has no bounds: its place is its origin.
    fl::Rectangle r = clipped(o->getBounds(stage), w.clip);
    if (r.isEmpty()) {
      const fl::Point at = o->localToGlobal({0, 0});
      r = {at.x, at.y, 0, 0};
    }
    w.loaders.push(rt::Value::object(
        {{"tree", "flash"}, {"path", path}, {"rect", rect(r)}, {"loaded", loader->isLoaded()}}));
  }
  if (auto field = std::dynamic_pointer_cast<fl::TextField>(o); field && !field->text().empty()) {
    const fl::Rectangle box = field->getBounds(stage);
    const double bw = field->width() / std::max(1e-9, std::abs(field->scaleX())),
                 bh = field->height() / std::max(1e-9, std::abs(field->scaleY()));
    FoundText found;
    found.flash = field;
    addText(w, std::move(found), "flash", path, box,
            placedText(box, bw, bh, field->textWidth(), field->textHeight(),
                       field->defaultTextFormat().align.value_or("left"), "top", 2),
            field->text(), field->textWidth(), field->textHeight(), bw, bh, field->type() == "input",
            field->autoSize() != "none", field->textColor());
  }
  if (auto bitmap = std::dynamic_pointer_cast<fl::Bitmap>(o); bitmap && bitmap->bitmapData()) {
    const auto& data = *bitmap->bitmapData();
    addBox(w, "flash", path, *o, o->getBounds(stage), true,
           (data.getPixel32(data.width() / 2, data.height() / 2) >> 24) / 255.0);
  } else if (std::dynamic_pointer_cast<fl::Shape>(o)) {
    addBox(w, "flash", path, *o, o->getBounds(stage), false);
  }
  auto interactive = std::dynamic_pointer_cast<fl::InteractiveObject>(o);
  const bool button = std::dynamic_pointer_cast<fl::SimpleButton>(o) != nullptr;
  const bool takes = mouse && interactive && interactive->mouseEnabled() &&
                     (button || o->hasEventListener(fl::MouseEvent::CLICK) ||
                      o->hasEventListener(fl::MouseEvent::MOUSE_DOWN) || o->hasEventListener(fl::MouseEvent::MOUSE_UP));
  if (takes) addTap(w, "flash", path, o->getBounds(stage), button || buttonNamed(o->name()), o, nullptr);
  if (takes && button) addPressed(w, path, std::static_pointer_cast<fl::SimpleButton>(o), stage);
  if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o)) {
    if (mouse && c->mouseChildren()) addTwins(w, *c, stage, path);
    const bool children = mouse && c->mouseChildren();
    std::vector<fl::Rectangle> shown;
    for (size_t i = 0; i < c->children().size(); ++i) {
      auto child = c->children()[i];
      walkFlash(w, child, stage, step(path, child->name(), int(i)), children);
      if (child->visible() && child->alpha() > 0 && !child->isMask())
        shown.push_back(child->getBounds(stage));
    }
    addRows(w, "flash", path, shown);
  }
  w.clip = outer;
}

// The frame's part r (stage pixels, whole): drawn as the screenshot is, on a surface of r's size offset to
// r, so that only r's pixels are filled (a record draws many of these; the whole frame each time would
// keep the run waiting).
std::shared_ptr<fl::BitmapData> frame(const fl::Rectangle& r) {
  const int w = std::max(1, int(r.width)), h = std::max(1, int(r.height));
  auto bd = std::make_shared<fl::BitmapData>(w, h, false, 0xFF000000u);
  if (!bd->surface()) return bd;
  // The GPU context draws only on pixels with alpha, as the window's: draw on a cleared surface, then copy.
  cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_set_device_offset(part, -r.x, -r.y);
  cairo_t* cr = cairo_create(part);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  CEngine* engine = CEngine::sharedEngine();
  if (engine->starling()) {
    engine->starling()->render(cr);
  } else {
    fl::Stage::main()->render(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(part);
  cairo_surface_set_device_offset(part, 0, 0);
  cr = cairo_create(bd->surface());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, part, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(part);
  cairo_surface_mark_dirty(bd->surface());
  return bd;
}

// The frame with a probe of that colour over r (stage pixels) just above the object in its parent, cropped
// to r into the atlas at x, y.
void probe(const std::shared_ptr<fl::DisplayObject>& flash, const std::shared_ptr<gpu::DisplayObject>& node,
           const fl::Rectangle& r, uint32_t colour, fl::BitmapData& atlas, double x, double y, const Walk& w) {
  std::shared_ptr<gpu::Quad> quad;
  std::shared_ptr<fl::Shape> shape;
  if (node) {
    auto parent = node->parent();
    const fl::Rectangle local = node->getBounds(parent);
    const fl::Rectangle stageBox = node->getBounds(node->stage());
    const double kx = stageBox.width > 0 ? local.width / stageBox.width : 1,
                 ky = stageBox.height > 0 ? local.height / stageBox.height : 1;
    const double gx = (r.x - w.vx) / w.sx, gy = (r.y - w.vy) / w.sy;
    quad = std::make_shared<gpu::Quad>(r.width / w.sx * kx, r.height / w.sy * ky, colour);
    quad->setX(local.x + (gx - stageBox.x) * kx);
    quad->setY(local.y + (gy - stageBox.y) * ky);
    quad->setTouchable(false);
    parent->addChildAt(quad, parent->getChildIndex(node.get()) + 1);
  } else {
    auto parent = flash->parent();
    const fl::Rectangle local = flash->getBounds(parent);
    const fl::Rectangle stageBox = flash->getBounds(fl::Stage::main().get());
    const double kx = stageBox.width > 0 ? local.width / stageBox.width : 1,
                 ky = stageBox.height > 0 ? local.height / stageBox.height : 1;
    shape = std::make_shared<fl::Shape>();
    shape->graphics().beginFill(colour);
    shape->graphics().drawRect(local.x + (r.x - stageBox.x) * kx, local.y + (r.y - stageBox.y) * ky, r.width * kx,
                               r.height * ky);
    shape->graphics().endFill();
    parent->addChildAt(shape, parent->getChildIndex(flash.get()) + 1);
  }
  atlas.copyPixels(*frame(r), {0, 0, r.width, r.height}, {x, y});
  if (quad) quad->parent()->removeChild(quad);
  if (shape) shape->parent()->removeChild(shape);
}

// The two probes side by side: what lies above shows where they differ less than their colours.
void probes(const std::shared_ptr<fl::DisplayObject>& flash, const std::shared_ptr<gpu::DisplayObject>& node,
            const fl::Rectangle& r, fl::BitmapData& atlas, double x, double y, const Walk& w) {
  probe(flash, node, r, kScreenProbeColour, atlas, x, y, w);
  probe(flash, node, r, kScreenProbeColour2, atlas, x + r.width, y, w);
}

// The frame without the text's field, then the probes in its place.
void renderAround(FoundText& t, fl::BitmapData& atlas, double x, double y, const Walk& w) {
  if (t.node) t.node->setVisible(false);
  if (t.flash) t.flash->setVisible(false);
  atlas.copyPixels(*frame(t.textRect), {0, 0, t.textRect.width, t.textRect.height}, {x, y});
  probes(t.flash, t.node, t.textRect, atlas, x + t.textRect.width, y, w);
  if (t.node) t.node->setVisible(true);
  if (t.flash) t.flash->setVisible(true);
}

// A control's look alone, drawn where it lies on the stage, cropped to its rectangle (on black).
std::shared_ptr<fl::BitmapData> lookOf(const fl::DisplayObject& o, const fl::Rectangle& r) {
  auto bd = std::make_shared<fl::BitmapData>(std::max(1, int(r.width)), std::max(1, int(r.height)), false, 0xFF000000u);
  bd->draw(o, fl::Matrix::translation(-r.x, -r.y) * o.concatenatedMatrix());
  return bd;
}

// The two looks side by side into the atlas at x, y: the shown one, then the other state's (its twin shown
// instead); everything as it was afterwards.
void renderLooks(const FoundLooks& l, fl::BitmapData& atlas, double x, double y) {
  if (l.pressed) {
    const fl::SimpleButton::State was = l.pressed->state();
    l.pressed->showState(fl::SimpleButton::State::Up);
    atlas.copyPixels(*lookOf(*l.pressed, l.rect), {0, 0, l.rect.width, l.rect.height}, {x, y});
    l.pressed->showState(fl::SimpleButton::State::Down);
    atlas.copyPixels(*lookOf(*l.pressed, l.rect), {0, 0, l.rect.width, l.rect.height}, {x + l.rect.width, y});
    l.pressed->showState(was);
    return;
  }
  atlas.copyPixels(*lookOf(*l.shown, l.rect), {0, 0, l.rect.width, l.rect.height}, {x, y});
  l.other->setVisible(true);
  atlas.copyPixels(*lookOf(*l.other, l.rect), {0, 0, l.rect.width, l.rect.height}, {x + l.rect.width, y});
  l.other->setVisible(false);
}

// Points every 4 pixels of the button's part on the stage: where its own shape is, and of those where a
// press reaches something else (in its own tree: what lies above it, or what does not let it through).
// rows gets the points row by row: '.' off its shape, 'o' a press reaches it, 'x' one reaches another.
std::pair<int, int> pressPoints(const FoundButton& b, const Walk& w, rt::Value& rows) {
  int own = 0, blocked = 0;
  for (double y = b.rect.y + 2; y < b.rect.bottom(); y += 4) {
    std::string row;
    for (double x = b.rect.x + 2; x < b.rect.right(); x += 4) {
      bool on = false, reached = false;
      if (b.node) {
        const fl::Point p{(x - w.vx) / w.sx, (y - w.vy) / w.sy};
        on = b.node->hitTest(b.node->globalToLocal(p), false) != nullptr;
        const gpu::DisplayObject* top = on && b.node->stage() ? b.node->stage()->hitTest(p, true) : nullptr;
        while (top && top != b.node.get()) top = top->parent();
        reached = top != nullptr;
      } else {
        on = b.flash->hitTestPoint(x, y, true);
        const fl::DisplayObject* top = on ? fl::Stage::main()->hitTarget(x, y).get() : nullptr;
        while (top && top != b.flash.get()) top = top->parent();
        reached = top != nullptr;
      }
      row += !on ? '.' : reached ? 'o' : 'x';
      own += on;
      blocked += on && !reached;
    }
    rows.push(row);
  }
  return {own, blocked};
}

}  // namespace

bool writeScreenDump(const std::string& png) {
  const std::string base = png.size() > 4 && png.substr(png.size() - 4) == ".png" ? png.substr(0, png.size() - 4) : png;
  const auto& stage = fl::Stage::main();
  Walk w;
  w.stage = {0, 0, double(stage->stageWidth()), double(stage->stageHeight())};
  w.clip = w.stage;
  CEngine* engine = CEngine::sharedEngine();
  if (const auto& starling = engine->starling(); starling && starling->context()) {
    const fl::Rectangle& vp = starling->viewPort();
    w.vx = vp.x;
    w.vy = vp.y;
    w.sx = vp.width / starling->stage()->stageWidth();
    w.sy = vp.height / starling->stage()->stageHeight();
    auto gpuStage = std::static_pointer_cast<gpu::DisplayObject>(starling->stage());
    walkGpu(w, gpuStage, gpuStage.get(), "gpu", true);
  }
  walkFlash(w, std::static_pointer_cast<fl::DisplayObject>(stage), stage.get(), "stage", true);

  double atlasW = 1, atlasH = 1;
  for (const auto& t : w.texts) {
    atlasW = std::max(atlasW, 3 * t.textRect.width);
    atlasH += t.textRect.height;
  }
  for (const auto& b : w.buttons) {
    atlasW = std::max(atlasW, 2 * b.rect.width);
    atlasH += b.rect.height;
  }
  for (const auto& l : w.looks) {
    atlasW = std::max(atlasW, 2 * l.rect.width);
    atlasH += l.rect.height;
  }
  fl::BitmapData atlas(int(atlasW), int(atlasH), false, 0xFF000000u);
  rt::Value texts = rt::Value::array();
  double y = 0;
  for (auto& t : w.texts) {
    renderAround(t, atlas, 0, y, w);
    t.record.set("crop", rt::Value::array({0, y}));
    texts.push(t.record);
    y += t.textRect.height;
  }
  for (auto& b : w.buttons) {
    probes(b.flash, b.node, b.rect, atlas, 0, y, w);
    const rt::Value tap = w.taps.at(b.tap);
    tap.set("shown", rect(b.rect));
    tap.set("crop", rt::Value::array({0, y}));
    rt::Value rows = rt::Value::array();
    const auto [own, blocked] = pressPoints(b, w, rows);
    tap.set("pressPoints", own);
    tap.set("blockedPoints", blocked);
    tap.set("pressMap", rows);
    y += b.rect.height;
  }
  rt::Value looks = rt::Value::array();
  for (auto& l : w.looks) {
    renderLooks(l, atlas, 0, y);
    l.record.set("crop", rt::Value::array({0, y}));
    looks.push(l.record);
    y += l.rect.height;
  }
  const std::string name = base.substr(base.find_last_of('/') + 1);
  const rt::Value dump = rt::Value::object({{"screen", name},
                                            {"width", w.stage.width},
                                            {"height", w.stage.height},
                                            {"texts", texts},
                                            {"taps", w.taps},
                                            {"rows", w.rows},
                                            {"boxes", w.boxes},
                                            {"looks", looks},
                                            {"veils", w.veils},
                                            {"emptyTexts", w.emptyTexts},
                                            {"loaders", w.loaders}});
  std::ofstream out(base + ".screen.json");
  out << rt::JSON::stringify(dump);
  const bool ok = bool(out) && atlas.writePngFast(base + ".screen.png");
  if (ok) {
    CToolLog::o()->info("run: screen record " + base + ".screen.json");
  } else {
    CToolLog::o()->error("run: screen record " + base + ".screen.json not written");
  }
  return ok;
}

}  // namespace app
