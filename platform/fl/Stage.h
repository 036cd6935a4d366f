// The stage: the top of the display list, the mouse input and the drawing of a whole frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fl/DisplayObject.h"

namespace fl {

class BitmapData;

class Stage : public DisplayObjectContainer {
 public:
  explicit Stage(int width = 960, int height = 640);
  ~Stage() override;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // The application's stage (created on first use, 960 x 640); the presenter may replace it. It belongs
  // to the current runtime (rt/Runtime.h) and goes with it, after the game's objects and before the
  // frame register.
  static const std::shared_ptr<Stage>& main();
  static void setMain(std::shared_ptr<Stage> stage);

  int stageWidth() const { return stageWidth_; }
  int stageHeight() const { return stageHeight_; }
  // Changes the stage size and sends "resize".
  void setSize(int width, int height);
  // The screen size (equal to the stage size unless the presenter says otherwise).
  int fullScreenWidth() const { return fullScreenWidth_; }
  int fullScreenHeight() const { return fullScreenHeight_; }
  void setFullScreenSize(int width, int height);
  // Frames per second of the main loop (30 by default). A new rate leaves the frame already due where
  // it is and spaces every frame after it by the new interval.
  double frameRate() const;
  void setFrameRate(double fps);
  uint32_t color() const { return color_; }
  void setColor(uint32_t c) { changePicture(color_, c & 0xFFFFFF); }
  // Whether a write changed the picture of this stage's tree since the last call (set at first);
  // clears the mark.
  bool pictureChangedSinceTaken() { return std::exchange(changeMark_, false); }
  bool pictureChangeMarked() const { return changeMark_; }
  void markPictureChanged() { changeMark_ = true; }
  // How the embedder would place and scale the stage in its window, and whether it follows the
  // device's orientation. Kept for the game to set; the presenters here always show the stage 1:1.
  std::string align = "";
  std::string scaleMode = "showAll";
  bool autoOrients = false;
  // The object that takes typed text. Changing it sends "focusOut" to the old one and "focusIn" to the
  // new one (both bubble). A press on an object that takes the focus on a press (an input text field)
  // gives it the focus; a press elsewhere takes the focus away.
  std::shared_ptr<InteractiveObject> focus() const { return focus_.lock(); }
  void setFocus(const std::shared_ptr<InteractiveObject>& o);
  // Typing: the text goes into the focused input field, if any.
  void typeText(const std::string& text);

  double mouseX() const { return mouseX_; }
  double mouseY() const { return mouseY_; }

  // ---- mouse input (stage coordinates) ----
  // "mouseDown", "mouseUp", "mouseMove" go to the object that takes the mouse at the point (see
  // hitTarget); "click" follows a release on the object the press went to. The objects hear of it
  // through InteractiveObject's hooks just before each event.
  void mouseDown(double x, double y);
  void mouseUp(double x, double y);
  void mouseMove(double x, double y);
  void click(double x, double y) {
    mouseDown(x, y);
    mouseUp(x, y);
  }
  // The object that takes a press at the point, by the runtime's rule: the topmost object there; if
  // it does not take the mouse (mouseEnabled false, a Shape or Bitmap, inside a container whose
  // mouseChildren is false) the nearest ancestor that takes it, the stage when none does. An object
  // with mouseEnabled false, and plain drawing, let what lies below them in the same container take
  // the press first. A container with mouseEnabled and mouseChildren both false takes no part: the
  // press goes to what lies below it.
  std::shared_ptr<InteractiveObject> hitTarget(double x, double y);

  // ---- drawing ----
  // Draws the frame into cr, scaled by scale (device pixels per stage point); without the background
  // colour when the display list goes over another drawing.
  void render(cairo_t* cr, double scale = 1.0, bool paintBackground = true) const;
  std::shared_ptr<BitmapData> snapshot(double scale = 1.0) const;
  bool writePng(const std::string& path, double scale = 1.0) const;

 private:
  void dispatchMouse(const std::string& type, const std::shared_ptr<InteractiveObject>& target, double x,
                     double y);
  int stageWidth_, stageHeight_;
  int fullScreenWidth_, fullScreenHeight_;
  uint32_t color_ = 0xFFFFFF;
  double mouseX_ = 0, mouseY_ = 0;
  bool buttonDown_ = false;
  std::weak_ptr<InteractiveObject> pressTarget_;
  std::weak_ptr<InteractiveObject> overTarget_;
  std::weak_ptr<InteractiveObject> focus_;
  bool changeMark_ = true;
};

}  // namespace fl
