// The windowed presenter on SDL's "offscreen" and "dummy" video drivers: events pushed into SDL's queue
// come out as the stage's and the application's events, and frames are composed only while active.
#include "Window.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Sdl.h"
#include "fl/Display.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "rt/NativeApplication.h"
#include "support/ManualLoop.h"

namespace {

class WindowTest : public ManualLoopTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", GetParam(), 1);
    // Software drawing, also for the window's own surface: the offscreen driver's GL drawing would load
    // the machine's GL driver, whose allocations outlive the process's leak check.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ManualLoopTest::SetUp();
    app::setSdlModulePath(KESTROVE_SDL_MODULE);
    std::string why;
    window = app::Window::open(640, 480, &why);
    ASSERT_TRUE(window) << why;
    window->onClose = [this] { ++closes; };
    window->pump();  // what SDL says of the new window itself
    stage = fl::Stage::main();
    for (const char* type : {fl::MouseEvent::MOUSE_DOWN, fl::MouseEvent::MOUSE_UP, fl::MouseEvent::CLICK})
      stage->addEventListener(type, onMouse);
    stage->addEventListener(rt::Event::RESIZE, onStage);
    for (const char* type : {rt::Event::ACTIVATE, rt::Event::DEACTIVATE, rt::KeyboardEvent::KEY_DOWN})
      application().addEventListener(type, onApplication);
  }
  void TearDown() override {
    window.reset();
    stage.reset();
    ManualLoopTest::TearDown();
  }
  static rt::NativeApplication& application() { return rt::NativeApplication::nativeApplication(); }
  void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    window->pump();
  }
  void button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x, e.button.y = y;
    push(e);
  }
  void key(SDL_Keycode k) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    push(e);
  }
  void windowEvent(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a, e.window.data2 = b;
    push(e);
  }

  std::unique_ptr<app::Window> window;
  std::shared_ptr<fl::Stage> stage;
  int closes = 0;
  std::vector<std::string> seen;
  bool preventKeys = false;
  rt::EventListener onMouse = [this](rt::Event& e) {
    auto& m = static_cast<fl::MouseEvent&>(e);
    seen.push_back(e.type() + "@" + std::to_string(int(m.stageX)) + "," + std::to_string(int(m.stageY)));
  };
  rt::EventListener onStage = [this](rt::Event& e) {
    seen.push_back(e.type() + " " + std::to_string(stage->stageWidth()) + "x" + std::to_string(stage->stageHeight()) +
                   " screen " + std::to_string(stage->fullScreenWidth()) + "x" +
                   std::to_string(stage->fullScreenHeight()));
  };
  rt::EventListener onApplication = [this](rt::Event& e) {
    if (auto* k = dynamic_cast<rt::KeyboardEvent*>(&e)) {
      seen.push_back(e.type() + " " + std::to_string(k->keyCode));
      if (preventKeys) e.preventDefault();
    } else {
      seen.push_back(e.type());
    }
  };
};

TEST_P(WindowTest, TheWindowSizeIsTheStageAndTheScreen) {
  EXPECT_EQ(stage->stageWidth(), 640);
  EXPECT_EQ(stage->fullScreenHeight(), 480);
  windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 2048, 1536);
  windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 2048, 1536);  // the same size again: nothing new
  EXPECT_EQ(seen, (std::vector<std::string>{"resize 2048x1536 screen 2048x1536"}));
}

TEST_P(WindowTest, AClickBecomesTheStagesPressReleaseAndClick) {
  button(SDL_MOUSEBUTTONDOWN, 100, 50);
  button(SDL_MOUSEBUTTONUP, 100, 50);
  EXPECT_EQ(seen, (std::vector<std::string>{"mouseDown@100,50", "mouseUp@100,50", "click@100,50"}));
}

TEST_P(WindowTest, EscapeIsTheBackKeyWhoseDefaultLeaves) {
  preventKeys = true;
  key(SDLK_ESCAPE);
  EXPECT_EQ(seen, (std::vector<std::string>{"keyDown 16777238"}));
  EXPECT_FALSE(application().exitCode());
  key(SDLK_a);  // not a key the application hears
  EXPECT_EQ(seen.size(), 1u);
  preventKeys = false;
  key(SDLK_ESCAPE);
  EXPECT_EQ(application().exitCode(), 0);
}

TEST_P(WindowTest, TheDevicesBackKeyCountsUnderAndroidOnly) {
  key(SDLK_AC_BACK);
  EXPECT_TRUE(seen.empty());
  rt::Settings::o().set("platform", "Android");
  preventKeys = true;
  key(SDLK_AC_BACK);
  EXPECT_EQ(seen, (std::vector<std::string>{"keyDown 16777238"}));
}

// Typed text (and the backspace key) reaches the display list's focused input field, or onText when set.
TEST_P(WindowTest, TypedTextGoesToTheFocusedField) {
  auto input = std::make_shared<fl::TextField>();
  input->setType("input");
  input->setWidth(200);
  input->setHeight(30);
  stage->addChild(input);
  button(SDL_MOUSEBUTTONDOWN, 10, 10);
  button(SDL_MOUSEBUTTONUP, 10, 10);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "你好");
  push(typed);
  key(SDLK_BACKSPACE);
  EXPECT_EQ(input->text(), "你");
  std::vector<std::string> texts;
  window->onText = [&](const std::string& t) { texts.push_back(t); };
  push(typed);
  key(SDLK_BACKSPACE);
  EXPECT_EQ(texts, (std::vector<std::string>{"你好", "\b"}));
  EXPECT_EQ(input->text(), "你");
  window->onText = nullptr;
}

TEST_P(WindowTest, FocusLostAndGainedDeactivateAndActivateOnce) {
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // already active
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(seen, (std::vector<std::string>{"deactivate", "activate"}));
}

TEST_P(WindowTest, ClosingCallsOnCloseOnce) {
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_EQ(closes, 1);
}

TEST_P(WindowTest, ADeactivatedApplicationKeepsItsLastFrame) {
  int composed = 0;
  auto render = [&](cairo_t* cr) {
    ++composed;
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    return true;
  };
  window->present(render);
  EXPECT_EQ(composed, 1);
  EXPECT_EQ(application().systemIdleMode(), rt::SystemIdleMode::NORMAL);
  application().deactivate();
  window->present(render);
  EXPECT_EQ(composed, 1);
  application().activate();
  application().setSystemIdleMode(rt::SystemIdleMode::KEEP_AWAKE);
  window->present(render);
  EXPECT_EQ(composed, 2);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

// A frame the composer left as it was is neither uploaded nor shown; a changed one, a resize and an
// exposure show one.
TEST_P(WindowTest, AnUnchangedFrameIsNotShownAgainUntilTheWindowNeedsIt) {
  bool changes = true;
  int composed = 0;
  auto render = [&](cairo_t* cr) {
    ++composed;
    if (changes) {
      cairo_set_source_rgb(cr, 0, 0, 1);
      cairo_paint(cr);
    }
    return changes;
  };
  EXPECT_TRUE(window->present(render));  // the first frame
  changes = false;
  EXPECT_FALSE(window->present(render));
  EXPECT_FALSE(window->present(render));
  EXPECT_EQ(composed, 3);  // composed (and found unchanged) every time
  windowEvent(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_TRUE(window->present(render));  // the window lost what it showed
  EXPECT_FALSE(window->present(render));
  windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
  EXPECT_TRUE(window->present(render));
  EXPECT_FALSE(window->present(render));
  changes = true;
  EXPECT_TRUE(window->present(render));
  // A deactivated application composes nothing and shows nothing new.
  application().deactivate();
  EXPECT_FALSE(window->present(render));
  windowEvent(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_TRUE(window->present(render));
  application().activate();
}

INSTANTIATE_TEST_SUITE_P(Drivers, WindowTest, ::testing::Values("offscreen", "dummy"));

TEST(WindowModuleMissing, AWindowThatCannotLoadItsModuleSaysWhy) {
  // A process of its own: the module, once loaded, stays loaded.
  EXPECT_EXIT(
      {
        app::setSdlModulePath("/nonexistent/libkestrove-sdl.so");
        std::string why;
        bool opened = app::Window::open(64, 48, &why) != nullptr;
        bool explained = why.find("/nonexistent/libkestrove-sdl.so") != std::string::npos;
        std::exit(!opened && explained && !app::sdl() && !app::sdlLoaded() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
