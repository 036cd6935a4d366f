// The GPU engine: a stage of a logical size shown in a viewport of the Flash stage, a root made from a
// class, a juggler, touches from the Flash stage's mouse, and the software drawing of both trees.
//
// Frames: the engine runs in the display list's frame broadcast, ahead of it. Its first frame makes
// the root, adds it to the stage and sends "rootCreated". Each frame while it is started: the touches
// queued since the last frame, the juggler by the seconds passed (time spent stopped is not caught
// up), "enterFrame" to the objects on the stage, then validation. start() is idempotent and installs
// the frame broadcast again after a loop reset.
//
// States: started; stopped (time and touches stand still, mouse events are dropped, the tree is still
// drawn); stopped with drawing suspended (the tree is not drawn either).
//
// Touches: "mouseDown", "mouseMove" and "mouseUp" as they reach the Flash stage (a press that a layer
// on the way stopped never gets there), mapped through the viewport to the GPU stage. A press or move
// is hit-tested as it comes, against the tree as it stands then, and handed on at the next frame: a
// quick tap whose release closes a display-list dialog does not press what the close brings back.
//
// Drawing: the Flash stage's colour, the GPU tree inside the viewport, then the Flash tree on top. Each
// tree keeps a change mark (raised by any write that changes its picture, never by writing the value
// already there; see the stages' pictureChangedSinceTaken): a frame drawn into the surface of the last
// frame, at the same scale and state, with neither tree marked and no pixels changed
// (fl::pixelsGeneration) leaves the surface as it is. The surface must then hold nothing but the last
// frame (a presenter's own frame surface does). Into that same surface, with only the GPU tree changed,
// a frame redraws only the damaged area: the old and new places of the objects whose picture changed
// (gpu::Stage::takeDamage), in whole pixels with a pixel of margin, clipped; what lies outside it is
// already right. The whole frame is drawn when that area is most of the frame or cannot be told, after
// a change of the display list, the surface, the scale or the viewport, and after forgetLastFrame().
//
// The GPU context: made with the engine (context()), announced on the Stage3D surface (stage3D()) by
// "context3DCreate" when it is made again after a loss. loseContext() and restoreContext() stand in for
// the device losing and regaining it. The engine made last (and alive) is current().
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Frames.h"
#include "fl/Stage.h"
#include "gpu/Context3D.h"
#include "gpu/DisplayObject.h"
#include "gpu/Juggler.h"
#include "gpu/Touch.h"

namespace gpu {

class Starling : public EventDispatcher, private fl::frames::Stepper {
 public:
  // rootClass is made without arguments on the first frame; the viewport defaults to the Flash
  // stage's rectangle.
  Starling(const rt::ClassInfo& rootClass, std::shared_ptr<fl::Stage> nativeStage,
           std::optional<fl::Rectangle> viewPort = std::nullopt);
  ~Starling() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  const std::shared_ptr<Stage>& stage() const { return stage_; }
  const std::shared_ptr<DisplayObject>& root() const { return root_; }
  const std::shared_ptr<fl::Stage>& nativeStage() const { return nativeStage_; }
  Juggler& juggler() { return juggler_; }
  const fl::Rectangle& viewPort() const { return viewPort_; }
  void setViewPort(const fl::Rectangle& r) { viewPort_ = r; }
  // Device points per GPU stage point.
  double contentScaleFactor() const {
    return stage_->stageWidth() ? viewPort_.width / stage_->stageWidth() : 1;
  }

  // The engine made last that is still alive, or null.
  static Starling* current();
  // Null while the context is lost.
  const std::shared_ptr<Context3D>& context() const { return context_; }
  const std::shared_ptr<EventDispatcher>& stage3D() const { return stage3D_; }
  // The context goes (disposed) and the GPU tree is not drawn until restoreContext, which makes a
  // new context and sends "context3DCreate".
  void loseContext();
  void restoreContext();
  // Draw calls counted since the last render() began.
  int& drawCountStatistic() { return drawCount_; }
  static constexpr const char* CONTEXT3D_CREATE = "context3DCreate";

  void start();
  void stop(bool suspendRendering = false);
  bool isStarted() const { return started_; }
  bool rendering() const { return rendering_; }

  // Settings the game makes; they change nothing here.
  bool enableErrorChecking = false, simulateMultitouch = false, shareContext = false;
  int antiAliasing = 0;
  static inline bool multitouchEnabled = false;
  static inline bool handleLostContext = false;

  // Draws both trees into cr (device pixels = Flash stage points x scale), or leaves cr's surface as it
  // is when it holds the last frame and nothing changed since.
  void render(cairo_t* cr, double scale = 1.0);
  // Whether the last render() left the surface as it was.
  bool lastFrameReused() const { return reused_; }
  // The device area the last render() drew: null when it drew the whole frame (or none, when reused);
  // empty when the changes showed nowhere (the surface was left as it was).
  const std::optional<fl::Rectangle>& lastRedrawnArea() const { return redrawn_; }
  // Draws the whole frame into cr as render() would, leaving what render() keeps of the last frame as
  // it is (tests compare it with a frame drawn by damaged areas).
  void drawWholeFrame(cairo_t* cr, double scale = 1.0);
  // The next render() draws the frame even when nothing changed (benchmarks time whole frames so).
  void forgetLastFrame();
  // The composed frame as pixels of the Flash stage's size x scale; as a PNG file.
  std::shared_ptr<fl::BitmapData> snapshot(double scale = 1.0);
  bool writePng(const std::string& path, double scale = 1.0);

  // Runs one frame of the engine now (the frame broadcast calls it; tests may too).
  void stepFrame() override;

 private:
  struct Pending {
    enum Kind { Down, Move, Up } kind;
    double x, y;  // GPU stage coordinates
    // What lay under the point when the event came (presses and moves): the tree the player saw, not
    // the one the frame finds after the display list has acted on the same events.
    std::weak_ptr<DisplayObject> hit;
  };
  void onMouse(rt::Event& e);
  void processTouches();
  void dispatchTouch(const std::shared_ptr<DisplayObject>& target, const Touch& touch);
  Matrix stageToDevice(double scale) const;

  const rt::ClassInfo& rootClass_;
  std::shared_ptr<fl::Stage> nativeStage_;
  std::shared_ptr<Stage> stage_;
  std::shared_ptr<DisplayObject> root_;
  fl::Rectangle viewPort_;
  Juggler juggler_;
  std::shared_ptr<Context3D> context_;
  std::shared_ptr<EventDispatcher> stage3D_ = std::make_shared<EventDispatcher>();
  int drawCount_ = 0;
  bool started_ = false, rendering_ = true;
  // What the last frame was drawn into and with: a frame with the same and no change is not drawn.
  struct FrameKey {
    cairo_surface_t* target = nullptr;
    double scale = 0;
    bool gpuDrawn = false;
    fl::Rectangle viewPort;
    uint32_t color = 0;
    uint64_t pixels = 0;
    friend bool operator==(const FrameKey&, const FrameKey&) = default;
  };
  FrameKey lastFrame_;
  bool reused_ = false;
  std::optional<fl::Rectangle> redrawn_;
  // Draws the frame, only inside area when there is one; record: the objects note what they left.
  void drawFrame(cairo_t* cr, double scale, const std::optional<fl::Rectangle>& area, bool record);
  double lastTime_ = 0;
  std::vector<Pending> pending_;
  // The touch in progress (pressed) and the object the mouse hovers.
  std::optional<Touch> touch_;
  std::weak_ptr<DisplayObject> hover_;
  double lastX_ = 0, lastY_ = 0;
  rt::EventListener onMouse_ = rt::EventListener::bind(this, &Starling::onMouse);
};

}  // namespace gpu
