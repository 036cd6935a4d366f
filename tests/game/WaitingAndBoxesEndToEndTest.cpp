// End to end, headless: a caller raises the network overlay around a request and shows the failure in
// a message box, with the art files loaded from the packed bundle by CClass.loadSwf; over the session
// (a scripted client) and over HTTP (the local test server).
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <string>

#include "assets/CClass.h"
#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "common/LoadingModules.h"
#include "common/MessageBox.h"
#include "fl/Display.h"
#include "fl/Loader.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CRemoteCall.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Http.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RemoteCallFixture.h"
#include "support/TestServer.h"
#include "support/WaitScale.h"
#include "ui/VFlashRootNode.h"

namespace {

constexpr const char* kOverlay = "CModuleNetworkLoading";

// The caller's side, as a feature module writes it: overlay up, request, overlay down in the answer,
// a failure shown in a message box.
void showFailure(const rt::Value& reply) {
  CEngine::exitModule(kOverlay);
  if (!NetWorkCheckUtil::checkObjectData(reply)) return;
  rt::Value text =
      reply.isObject() && reply.get("errmsg").truthy()
          ? reply.get("errmsg")
          : rt::Value("网络错误 " + (reply.isObject() ? reply.get("errcode").toString() : std::string()));
  MessageBox::popWithData(text);
}

class EndToEndTest : public RemoteCallTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    RemoteCallTest::SetUp();
    rt::Settings::o().set("bundle", LibraryBundle::builtBundle().string());
    forget();
    CEngine::sharedEngine();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bool loaded = false;
    CClass::loadSwf({"msgbox.swf", "loading.swf"}, nullptr, [&](const rt::ValueList&) { loaded = true; });
    advance(10);
    ASSERT_TRUE(loaded);
  }
  void TearDown() override {
    forget();
    rt::URLLoader::closeAll();
    RemoteCallTest::TearDown();
  }
  static void forget() { forgetLoadedLibraries(); }
  CModuleNetworkLoading& overlay() {
    return static_cast<CModuleNetworkLoading&>(
        *CEngine::sharedEngine()->moduleManager()->getModule(kOverlay));
  }
  int loadLayerChildren() const { return VFlashRootNode::o()->loadLayer()->numChildren(); }
  std::shared_ptr<MessageBox> box() const {
    auto layer = VFlashRootNode::o()->aboveLayer();
    return layer->numChildren() == 1 ? std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(0)) : nullptr;
  }
  static std::string boxText(const MessageBox& b) {
    return std::static_pointer_cast<fl::TextField>(b.content()->getChildByName("msg"))->text();
  }
  // The stage drawn to a PNG file and read back.
  std::shared_ptr<fl::BitmapData> screenshot() {
    auto path = std::filesystem::temp_directory_path() /
                ("kestrove_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(shots++) + ".png");
    EXPECT_TRUE(fl::Stage::main()->writePng(path.string()));
    auto image = fl::BitmapData::loadPng(path.string());
    std::filesystem::remove(path);
    return image;
  }
  static bool dark(const fl::BitmapData& image, int x, int y) {
    uint32_t p = image.getPixel32(x, y);
    return ((p >> 16) & 0xFF) < 0xA0 && ((p >> 8) & 0xFF) < 0xA0 && (p & 0xFF) < 0xA0;
  }
  int shots = 0;
};

TEST_F(EndToEndTest, AFailedRequestShowsTheWaitingViewThenTheServersMessage) {
  connect();
  CEngine::enterModule(kOverlay);
  CRemoteCall::o()->request("main.shopHandler.buy", rt::Value::object({{"id", 3}}),
                            CRemoteCall::Action(showFailure));
  EXPECT_EQ(loadLayerChildren(), 1);  // the blocker only
  advance(499);
  EXPECT_EQ(loadLayerChildren(), 1);
  advance(1);
  ASSERT_EQ(loadLayerChildren(), 2);  // the waiting view over the blocker
  auto waiting = screenshot();
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->width(), 960);
  EXPECT_TRUE(dark(*waiting, 20, 60));     // the waiting art at the top left
  EXPECT_FALSE(dark(*waiting, 480, 320));  // nothing in the middle yet

  advance(300);
  ASSERT_TRUE(session->replyLast(rt::Value::object({{"errcode", 2002}, {"errmsg", "钻石不足"}})));
  EXPECT_EQ(loadLayerChildren(), 0);
  EXPECT_FALSE(overlay().hasEntered());
  auto shown = box();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(boxText(*shown), "钻石不足");
  auto failed = screenshot();
  ASSERT_NE(failed, nullptr);
  EXPECT_FALSE(dark(*failed, 20, 60));   // the waiting view is gone
  EXPECT_TRUE(dark(*failed, 270, 200));  // the box's panel, centred on the stage

  fl::Stage::main()->click(50, 50);
  EXPECT_EQ(box(), nullptr);
  EXPECT_TRUE(uncaught.empty());
}

// Over HTTP: the manual clock drives the overlay; the local server answers in real time.
class HttpEndToEndTest : public EndToEndTest {
 protected:
  // Turns the loop without moving the manual clock until the answer came.
  bool waitForAnswer(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + scaledLimit(10000);
    while (!done() && std::chrono::steady_clock::now() < deadline) rt::Loop::main().runDue();
    return done();
  }
  TestServer server;
};

TEST_F(HttpEndToEndTest, ADelayedFailureAndADroppedConnectionEndInABox) {
  ASSERT_TRUE(server.running());
  struct Case {
    rt::Value reply;
    std::string text;
  } cases[] = {
      {rt::Value::object({{"path", "/gate/queryEntry"},
                          {"delay", 300},
                          {"json", rt::Value::object({{"errcode", 2002}, {"errmsg", "服务器维护中"}})}}),
       "服务器维护中"},
      {rt::Value::object({{"path", "/gate/queryEntry"}, {"drop", true}}), "网络错误 202"},
  };
  for (const auto& c : cases) {
    server.reset();
    server.script(c.reply);
    CEngine::enterModule(kOverlay);
    bool answered = false;
    CHttpRemoteCall::request(server.url("/gate/queryEntry"), rt::Value::object({{"uid", "1"}}),
                             CHttpRemoteCall::Callback([&](const rt::Value& reply) {
                               answered = true;
                               showFailure(reply);
                             }));
    advance(500);
    if (!answered) {
      EXPECT_EQ(loadLayerChildren(), 2) << c.text;  // the view shows while the server holds back
    }
    ASSERT_TRUE(waitForAnswer([&] { return answered; })) << c.text;
    EXPECT_EQ(loadLayerChildren(), 0) << c.text;
    auto shown = box();
    ASSERT_NE(shown, nullptr) << c.text;
    EXPECT_EQ(boxText(*shown), c.text);
    shown->close();
  }
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
