#include "ScreenDump.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "ctl/Button.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "gpu/Image.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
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

struct Walk {
  std::vector<FoundText> texts;
  rt::Value taps = rt::Value::array();
  fl::Rectangle stage;  // 0, 0, stage width, height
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

void addText(Walk& w, FoundText t, const std::string& tree, const std::string& path, const fl::Rectangle& box,
             const fl::Rectangle& text, const std::string& shown, double textWidth, double textHeight, double width,
             double height, bool scrolls, bool sizes, uint32_t colour) {
  t.textRect = clipped(text, w.stage);
  if (t.textRect.isEmpty()) return;  // off the stage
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
                                {"color", double(colour & 0xFFFFFF)}});
  w.texts.push_back(std::move(t));
}

void addTap(Walk& w, const std::string& tree, const std::string& path, const fl::Rectangle& r, bool button) {
  w.taps.push(rt::Value::object({{"tree", tree}, {"path", path}, {"rect", rect(r)}, {"button", button}}));
}

void walkGpu(Walk& w, const std::shared_ptr<gpu::DisplayObject>& o, const gpu::DisplayObject* stage,
             const std::string& path, bool touchable) {
  if (!o->visible() || o->alpha() <= 0) return;
  touchable = touchable && o->touchable();
  auto toStage = [&](const fl::Rectangle& r) {
    return fl::Rectangle{w.vx + r.x * w.sx, w.vy + r.y * w.sy, r.width * w.sx, r.height * w.sy};
  };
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
  }
  const bool button = std::dynamic_pointer_cast<ctl::Button>(o) != nullptr;
  if (touchable && (button || o->hasEventListener(gpu::TouchEvent::TOUCH) ||
                    o->hasEventListener(gpu::Event::TRIGGERED)))
    addTap(w, "gpu", path, toStage(o->getBounds(stage)), button || buttonNamed(o->name()));
  if (auto c = std::dynamic_pointer_cast<gpu::DisplayObjectContainer>(o))
    for (int i = 0; i < c->numChildren(); ++i) {
      auto child = c->getChildAt(i);
      walkGpu(w, child, stage, step(path, child->name(), i), touchable);
    }
}

void walkFlash(Walk& w, const std::shared_ptr<fl::DisplayObject>& o, const fl::DisplayObject* stage,
               const std::string& path, bool mouse) {
  if (!o->visible() || o->alpha() <= 0 || o->isMask()) return;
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
  auto interactive = std::dynamic_pointer_cast<fl::InteractiveObject>(o);
  const bool button = std::dynamic_pointer_cast<fl::SimpleButton>(o) != nullptr;
  if (mouse && interactive && interactive->mouseEnabled() &&
      (button || o->hasEventListener(fl::MouseEvent::CLICK) || o->hasEventListener(fl::MouseEvent::MOUSE_DOWN) ||
       o->hasEventListener(fl::MouseEvent::MOUSE_UP)))
    addTap(w, "flash", path, o->getBounds(stage), button || buttonNamed(o->name()));
  if (auto c = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(o)) {
    const bool children = mouse && c->mouseChildren();
    for (size_t i = 0; i < c->children().size(); ++i) {
      auto child = c->children()[i];
      walkFlash(w, child, stage, step(path, child->name(), int(i)), children);
    }
  }
}

std::shared_ptr<fl::BitmapData> frame() {
  CEngine* engine = CEngine::sharedEngine();
  return engine->starling() ? engine->starling()->snapshot() : fl::Stage::main()->snapshot();
}

// The frame without the text's field, and with a probe in its place.
void renderAround(FoundText& t, fl::BitmapData& atlas, double x, double y, const Walk& w) {
  const fl::Rectangle& r = t.textRect;
  if (t.node) t.node->setVisible(false);
  if (t.flash) t.flash->setVisible(false);
  auto behind = frame();
  atlas.copyPixels(*behind, r, {x, y});
  // The probe: a magenta box over the text's rectangle, just above the field in its parent.
  std::shared_ptr<gpu::Quad> quad;
  std::shared_ptr<fl::Shape> shape;
  if (t.node) {
    auto parent = t.node->parent();
    const fl::Rectangle local = t.node->getBounds(parent);
    const fl::Rectangle stageBox = t.node->getBounds(t.node->stage());
    const double kx = stageBox.width > 0 ? local.width / stageBox.width : 1,
                 ky = stageBox.height > 0 ? local.height / stageBox.height : 1;
    const double gx = (r.x - w.vx) / w.sx, gy = (r.y - w.vy) / w.sy;
    quad = std::make_shared<gpu::Quad>(r.width / w.sx * kx, r.height / w.sy * ky, kScreenProbeColour);
    quad->setX(local.x + (gx - stageBox.x) * kx);
    quad->setY(local.y + (gy - stageBox.y) * ky);
    parent->addChildAt(quad, parent->getChildIndex(t.node.get()) + 1);
  } else {
    auto parent = t.flash->parent();
    const fl::Rectangle local = t.flash->getBounds(parent);
    const fl::Rectangle stageBox = t.flash->getBounds(fl::Stage::main().get());
    const double kx = stageBox.width > 0 ? local.width / stageBox.width : 1,
                 ky = stageBox.height > 0 ? local.height / stageBox.height : 1;
    shape = std::make_shared<fl::Shape>();
    shape->graphics().beginFill(kScreenProbeColour);
    shape->graphics().drawRect(local.x + (r.x - stageBox.x) * kx, local.y + (r.y - stageBox.y) * ky, r.width * kx,
                               r.height * ky);
    shape->graphics().endFill();
    parent->addChildAt(shape, parent->getChildIndex(t.flash.get()) + 1);
  }
  auto probed = frame();
  atlas.copyPixels(*probed, r, {x + r.width, y});
  if (quad) quad->parent()->removeChild(quad);
  if (shape) shape->parent()->removeChild(shape);
  if (t.node) t.node->setVisible(true);
  if (t.flash) t.flash->setVisible(true);
}

}  // namespace

bool writeScreenDump(const std::string& png) {
  const std::string base = png.size() > 4 && png.substr(png.size() - 4) == ".png" ? png.substr(0, png.size() - 4) : png;
  const auto& stage = fl::Stage::main();
  Walk w;
  w.stage = {0, 0, double(stage->stageWidth()), double(stage->stageHeight())};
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
    atlasW = std::max(atlasW, 2 * t.textRect.width);
    atlasH += t.textRect.height;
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
  const std::string name = base.substr(base.find_last_of('/') + 1);
  const rt::Value dump = rt::Value::object({{"screen", name},
                                            {"width", w.stage.width},
                                            {"height", w.stage.height},
                                            {"texts", texts},
                                            {"taps", w.taps}});
  std::ofstream out(base + ".screen.json");
  out << rt::JSON::stringify(dump);
  const bool ok = bool(out) && atlas.writePng(base + ".screen.png");
  if (ok) {
    CToolLog::o()->info("run: screen record " + base + ".screen.json");
  } else {
    CToolLog::o()->error("run: screen record " + base + ".screen.json not written");
  }
  return ok;
}

}  // namespace app
