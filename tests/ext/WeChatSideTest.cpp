/*
 * Checks the WeChat extension's round trip without a real messenger. A share call records the
 * message under the storage directory, a later loop turn delivers an invoke event whose first
 * argument is the return address, and handleURL turns an acceptable address into a status event
 * one turn later. The tests therefore advance the loop once for each of these two steps. Settings
 * choose the messenger's answer and whether it counts as installed.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ext/MemwarnExtension.h"
#include "ext/NativeSupport.h"
#include "ext/WeChatExtension.h"
#include "fl/Bitmap.h"
#include "fl/Picture.h"
#include "rt/Json.h"
#include "rt/NativeApplication.h"
#include "rt/System.h"
#include "support/ManualLoop.h"

namespace {

// Collects the invoke arguments and status codes of one test and gives it a storage directory of
// its own, which is removed at the end.
class WeChatSideTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    ext::registerNativeExtensions();
    dir = std::filesystem::temp_directory_path() /
          ("kestrove_wechat_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    rt::Settings::o().set("storage", dir.string());
    rt::NativeApplication::nativeApplication().addEventListener(rt::InvokeEvent::INVOKE, onInvoke);
  }
  void TearDown() override {
    // The application object is shared and outlives the fixture, while onInvoke captures this, so
    // the listener has to be taken off here.
    rt::NativeApplication::nativeApplication().removeEventListener(rt::InvokeEvent::INVOKE, onInvoke);
    ManualLoopTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // Reads in binary so that the JPEG bytes stay unchanged. A missing file gives an empty string,
  // which then fails the caller's comparison.
  std::string read(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  unsigned mode(const std::string& name) {
    struct stat st {};
    ::stat((dir / name).c_str(), &st);
    return st.st_mode & 0777;
  }
  // A context that has registered the app, with the status codes it hears.
  std::shared_ptr<rt::ExtensionContext> registered() {
    auto c = rt::ExtensionContext::createExtensionContext(ext::kWeChatId);
    c->addEventListener(rt::StatusEvent::STATUS, onStatus);
    c->call("registerApp", "wx0123");
    return c;
  }

  std::vector<rt::ValueList> invokes;
  std::vector<std::string> statuses;
  rt::EventListener onInvoke{
      [this](rt::Event& e) { invokes.push_back(dynamic_cast<rt::InvokeEvent&>(e).arguments); }};
  rt::EventListener onStatus{
      [this](rt::Event& e) { statuses.push_back(dynamic_cast<rt::StatusEvent&>(e).code); }};
  std::filesystem::path dir;
};

TEST_F(WeChatSideTest, SentMessagesAreRecordedAndTheMessengerReturnsALaterTurn) {
  auto wechat = registered();
  // The two widths, 256 and 30, differ so that a swap of thumbnail and picture would show in the
  // decoded files.
  auto thumb = std::make_shared<fl::BitmapData>(256, 170, false, 0xFFFFFFFF);
  auto picture = std::make_shared<fl::BitmapData>(30, 20, true, 0xFF00FF00);
  wechat->call("shareImage", thumb, picture);
  wechat->call("shareLink", "Title", "", "http://127.0.0.1/share", "");
  EXPECT_TRUE(invokes.empty());

  auto sent = ext::wechatSentMessages();
  // The recorded files are numbered from 1 in sending order: the image is 1-picture.jpg and
  // 1-thumb.jpg, the link is 2.json.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].kind, "image");
  EXPECT_EQ(sent[0].scene, ext::kWeChatTimelineScene);
  auto decoded = fl::decodePicture(read("wechat-sent/1-picture.jpg"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 30);
  EXPECT_EQ(fl::decodePicture(read("wechat-sent/1-thumb.jpg"))->width(), 256);
  EXPECT_EQ(mode("wechat-sent/1-picture.jpg"), 0600u);
  rt::Value link = rt::JSON::parse(read("wechat-sent/2.json"));
  // Comparing the text fixes the order of the keys too, and shows that an empty description is
  // written, not left out.
  EXPECT_EQ(rt::JSON::stringify(link), R"({"kind":"link","scene":1,"title":"Title","description":"",)"
                                       R"("url":"http://127.0.0.1/share","appId":"wx0123"})");
  EXPECT_EQ(mode("wechat-sent/2.json"), 0600u);
  EXPECT_EQ(read("wechat-sent/registered.txt"), "wx0123\n");

  advance(0);
  // One turn delivers the answers to both messages, one invoke event each.
  ASSERT_EQ(invokes.size(), 2u);
  ASSERT_EQ(invokes[0].size(), 3u);
  EXPECT_EQ(invokes[0][1].toString(), ext::kWeChatSourceApp);
  EXPECT_TRUE(statuses.empty());
  // The address goes back exactly as the invoke event delivered it, as an application would pass
  // it on.
  wechat->call("handleURL", invokes[0][0]);
  EXPECT_TRUE(statuses.empty());  // status events come on a later turn
  advance(0);
  EXPECT_EQ(statuses, std::vector<std::string>{ext::kWeChatSentOkCode});
}

TEST_F(WeChatSideTest, OnlyAnOkAnswerOfTheRegisteredAppSendsTheStatus) {
  // One row per rule: an empty setting counts as "ok", while another app's scheme, an unknown resp
  // value, the right scheme in a wrong place and an overlong address send no status.
  struct Case {
    const char* response;
    const char* address;  // read back in place of the returned one, when set
    bool status;
  };
  // The padding alone has the maximum length, so the whole address exceeds it by its prefix.
  // Scheme and answer are right, which leaves the length as the only reason to refuse it.
  const std::string tooLong = "wx0123://resp=ok&pad=" + std::string(ext::kMaxWeChatUrl, 'x');
  const Case cases[] = {
      {"", nullptr, true},
      {"ok", nullptr, true},
      {"error", nullptr, false},
      {"ok", "wx9999://platformId=wechat&resp=ok", false},
      {"ok", "wx0123://platformId=wechat&resp=maybe", false},
      {"ok", "http://wx0123://resp=ok", false},
      {"ok", tooLong.c_str(), false},
  };
  for (const Case& c : cases) {
    statuses.clear();
    invokes.clear();
    rt::Settings::o().set("wechat.response", c.response);
    auto wechat = registered();
    wechat->call("shareLink", "T", "", "http://127.0.0.1/", "");
    advance(0);
    ASSERT_EQ(invokes.size(), 1u) << c.response;
    wechat->call("handleURL", c.address ? rt::Value(c.address) : invokes[0][0]);
    advance(0);
    EXPECT_EQ(statuses.size(), c.status ? 1u : 0u) << c.response << " " << (c.address ? c.address : "");
    // The rows share the onStatus listener, so each context is disposed of before the next one
    // registers.
    wechat->dispose();
  }
  // With "none" the messenger does not come back at all, so there is no invoke event to count.
  rt::Settings::o().set("wechat.response", "none");
  invokes.clear();
  registered()->call("shareLink", "T", "", "http://127.0.0.1/", "");
  advance(0);
  EXPECT_TRUE(invokes.empty());
}

TEST_F(WeChatSideTest, TheStatusReachesItsOwnContextOnlyAndInstalledFollowsTheSetting) {
  auto other = rt::ExtensionContext::createExtensionContext(ext::kMemwarnId);
  std::vector<std::string> heardElsewhere;
  // Listens on a context of a different extension, to show that a status is not broadcast to other
  // contexts.
  rt::EventListener elsewhere(
      [&heardElsewhere](rt::Event& e) { heardElsewhere.push_back(dynamic_cast<rt::StatusEvent&>(e).code); });
  other->addEventListener(rt::StatusEvent::STATUS, elsewhere);
  auto wechat = registered();
  // No message was sent before this, so the address and the registered id are enough for a status.
  wechat->call("handleURL", "wx0123://platformId=wechat&resp=ok");
  advance(0);
  EXPECT_EQ(statuses.size(), 1u);
  EXPECT_TRUE(heardElsewhere.empty());

  EXPECT_TRUE(wechat->call("isWXAppInstalled").truthy());
  // The same context answers differently after this line, so the setting is read at the call and
  // not when the context is created.
  rt::Settings::o().set("wechat.installed", "false");
  EXPECT_FALSE(wechat->call("isWXAppInstalled").truthy());
}

}  // namespace
