// The share dialog over its sample art and the scripted session: the styles' buttons, the microblog
// post (token check, renewal through the authorisation, post, reward, the 30 s rule, failures), the
// messenger shares and the module's exit with its callback.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/CClass.h"
#include "bridges/CModuleShareWeibo.h"
#include "common/CustomWebView.h"
#include "common/MessageBox.h"
#include "common/RewardBoxItem.h"
#include "ext/WeChatExtension.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Picture.h"
#include "fl/TextField.h"
#include "kernel/CPublicConfig.h"
#include "share/WeChatManager.h"
#include "startup/WebLogin.h"
#include "support/BridgesFixture.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "support/RegisteredModules.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDialogQueue.h"

namespace {

// The address that the dialog appends to a post after one space.
constexpr const char* kShareUrl = "http://127.0.0.1:10543/share.html";
// The web view must reach this address, with a code in its query, for the authorisation to count
// as finished.
constexpr const char* kRedirect = "http://127.0.0.1:10543/weibo/back";

// Puts the engine, a temporary library bundle and a recorded loading overlay around the dialog.
// The tests act as user, game server and microblog service: they click buttons, answer session
// requests and dispatch the service's events by hand.
class ShareDialogTest : public BridgesTest, public RegisteredModules {
 protected:
  void beforeEngine() override {
    // Loaded libraries are remembered outside the fixture, so they are dropped before each test
    // and again after it; otherwise a test would find art from an earlier bundle.
    forgetLoadedLibraries();
    bundle.emplace();
  }
  void SetUp() override {
    BridgesTest::SetUp();
    fl::Stage::main()->addChild(VFlashRootNode::o());
    bundle->copySample("msgbox.swf");
    bundle->copySample("share_weibo.swf");
    // The stock picture for invitations. Its width of 48 sets it apart from the 200 pixel picture
    // the other tests pass in.
    bundle->writeRaw("asset/media/gamepost.jpg", fl::encodeJpegPicture(fl::BitmapData(48, 32, false, 0xFF2A6CB0)));
    bundle->writeRaw(WeChatManager::THUMB_PATH, "thumb-bytes");
    bool done = false;
    // Loading finishes on the loop, so done is still false until the clock is advanced.
    CClass::loadSwf({"msgbox.swf", "share_weibo.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    CPublicConfig::o()->set("version", rt::Value::object({{"share-url", kShareUrl}}));
    // The web service: a loopback port that takes connections and never answers, so that only the
    // tests end the posts.
    silent = socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which asks the system for a free one; getsockname
    // then reads back the number for the base address.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The system completes connections into the backlog without an accept, so a post can be under
    // way while no test code serves it.
    ASSERT_EQ(listen(silent, 8), 0);
    getsockname(silent, reinterpret_cast<sockaddr*>(&a), &n);
    base = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    CPublicConfig::o()->set("PHP_SERVER_BASE", base);
    CEngine::sharedEngine()->dataManager();
    rt::Settings::o().set("platform", "iOS");
    rt::Settings::o().set("login.weiboRedirectUri", kRedirect);
    rt::Settings::o().set(MicroBlog::AUTHORIZE_SETTING, "http://127.0.0.1:10543/oauth2/authorize");
    overlay = RegisteredModules::record("CModuleNetworkLoading");
    connect();
  }
  void TearDown() override {
    forgetLoadedLibraries();
    BridgesTest::TearDown();
    // The bundle goes after the engine, so its files exist for as long as the engine might still
    // read them.
    bundle.reset();
    if (silent >= 0) close(silent);
  }

  // Enters the share with these parameters plus a callback that counts its calls; the art arrives.
  void enter(rt::Value params) {
    // Counting starts again with each entry, so expectClosed can ask for exactly one call even
    // when a test opens several shares.
    callbacks = 0;
    params.set("callback", rt::Value::function([this](const rt::ValueList&) {
                 ++callbacks;
                 return rt::Value();
               }));
    CEngine::enterModule(CModuleShareWeibo::NAME, params);
    // The art is delivered on the loop; before this the dialog has no art to look at.
    advance(10);
  }
  static std::shared_ptr<CModuleShareWeibo> share() { return module<CModuleShareWeibo>(CModuleShareWeibo::NAME); }
  static std::shared_ptr<shareWeiboView> dialog() { return share()->view(); }
  // The art is the dialog's first child. Null means no dialog or one without art, which is how the
  // express shares are recognised.
  static std::shared_ptr<fl::MovieClip> art() {
    return dialog() && dialog()->numChildren() ? std::dynamic_pointer_cast<fl::MovieClip>(dialog()->getChildAt(0))
                                                : nullptr;
  }
  static std::shared_ptr<fl::DisplayObject> child(const char* name) {
    return art() ? art()->getChild<fl::DisplayObject>(name) : nullptr;
  }
  // A missing button ends this helper but not the calling test, since the assertion returns from
  // click alone.
  static void click(const std::shared_ptr<fl::DisplayObject>& button) {
    ASSERT_NE(button, nullptr);
    rt::Event e("click", true);
    button->dispatchEvent(e);
  }
  static std::shared_ptr<fl::Bitmap> picture() {
    return std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(200, 100, false, 0xFFC03030));
  }
  // Messages are compared as JSON text, so the order of the keys in the expected strings matters.
  std::vector<std::string> sentOf(const std::string& route) const {
    std::vector<std::string> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(rt::JSON::stringify(s.msg));
    return out;
  }
  // Collects the texts of the message boxes still open in the upper layer; closed ones and boxes
  // without content yet are passed over. A box whose text field is missing shows up as "?" rather
  // than dropping out of the list.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) {
      auto box = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i));
      if (!box || box->closed() || !box->content()) continue;
      auto field = std::dynamic_pointer_cast<fl::TextField>(box->content()->getChildByName("msg"));
      out.push_back(field ? field->text() : "?");
    }
    return out;
  }
  static std::string lang(const char* id) { return CToolLanguage::o()->getLanguageString(id); }
  // The dialog is gone and the module left, its callback called once.
  void expectClosed() {
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(share()->isEnter());
    EXPECT_EQ(callbacks, 1);
  }
  // Posts through a dialog of style 3 whose token is fine; answers once the post is handed over.
  std::shared_ptr<MicroBlog> postWithToken(const std::string& token = "tok-1234567") {
    enter(rt::Value::object({{"style", 3}, {"defaultTxt", "看我的卡"}, {"image", rt::Value(picture())},
                             {"source", rt::Value::object({{"type", "board"}, {"cptnum", 2}})}}));
    click(child("sendWeiboBtn"));
    EXPECT_EQ(sentOf(shareWeiboView::CHECK_ROUTE), std::vector<std::string>{"{}"});
    EXPECT_TRUE(session->replyLast(rt::Value::object({{"state", "user token ok"}, {"accessToken", token}})));
    advance(0);
    advance(shareWeiboView::POST_DELAY_MS);
    return dialog() ? dialog()->weibo() : nullptr;
  }

  // The request the web service's port was sent, read while the loop goes on ("" when none came whole).
  std::string receivedPost() {
    int conn = -1;
    std::string request;
    fcntl(silent, F_SETFL, O_NONBLOCK);
    for (int turn = 0; turn < 500 && request.find("--\r\n", request.find("image/jpeg")) == std::string::npos; ++turn) {
      advance(10);
      if (conn < 0) {
        conn = accept(silent, nullptr, nullptr);
        if (conn >= 0) fcntl(conn, F_SETFL, O_NONBLOCK);
        continue;
      }
      char buffer[65536];
      // Takes what has arrived so far; a negative result, nothing more for now, or 0, the end of
      // the stream, leaves the rest to the next turn.
      for (ssize_t n; (n = read(conn, buffer, sizeof buffer)) > 0;) request.append(buffer, static_cast<size_t>(n));
    }
    if (conn >= 0) close(conn);
    return request;
  }

  // Optional because it is built just before the engine and has to be dropped by hand after it.
  std::optional<LibraryBundle> bundle;
  std::shared_ptr<RecordingModule> overlay;
  int callbacks = 0;
  // Stays -1 until the socket exists, so TearDown closes nothing if SetUp stopped early.
  int silent = -1;
  std::string base;
};

TEST_F(ShareDialogTest, EachStyleShowsItsFrameAndWiresItsButtons) {
  struct Case {
    int style;
    const char* platform;  // null: none
    int frame;
    std::vector<std::string> wired, hidden;
    bool thumb;
  };
  // Style 1 offers both services without a thumbnail, style 2 the one named by the platform, and
  // style 3 both with a thumbnail. With style 2 and no platform both share buttons are hidden and
  // closing is the sole way on. Frame 0 in the last row means that the frame is not checked.
  const Case cases[] = {
      {1, nullptr, 1, {"closeBtn", "sendWeiboBtn", "sendWXBtn"}, {}, false},
      {2, "weibo", 2, {"closeBtn", "shareWeiboBtn"}, {"shareWXBtn"}, true},
      {2, "wechat", 2, {"closeBtn", "shareWXBtn"}, {"shareWeiboBtn"}, true},
      {2, nullptr, 2, {"closeBtn"}, {"shareWeiboBtn", "shareWXBtn"}, true},
      {3, "wechat", 3, {"closeBtn", "sendWeiboBtn", "sendWXBtn"}, {}, true},
      {7, "weibo", 0, {}, {}, false},  // the art plays on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + " " + (c.platform ? c.platform : "none"));
    auto image = picture();
    rt::Value params = rt::Value::object({{"style", c.style}, {"defaultTxt", "分享的话"}, {"image", rt::Value(image)}});
    if (c.platform) params.set("platform", c.platform);
    enter(params);
    ASSERT_NE(art(), nullptr);
    // The dialog belongs to the layer above the ordinary content, where the message boxes are also
    // looked for.
    EXPECT_EQ(dialog()->parent(), VFlashRootNode::o()->aboveLayer().get());
    if (c.frame) {
      EXPECT_EQ(art()->currentFrame(), c.frame);
    }
    for (const auto& name : c.wired) {
      auto button = child(name.c_str());
      ASSERT_NE(button, nullptr) << name;
      EXPECT_TRUE(button->visible() && button->hasEventListener("click")) << name;
    }
    for (const auto& name : c.hidden) EXPECT_FALSE(child(name.c_str())->visible()) << name;
    auto thumb = art()->getChild<fl::DisplayObjectContainer>("thumb");
    // True only if the art has a thumbnail holder with exactly one child, the picture.
    EXPECT_EQ(thumb && thumb->numChildren() == 1, c.thumb);
    if (c.thumb) {
      // The picture object itself is scaled down, while its bitmap keeps its size; the posting
      // test relies on the latter.
      EXPECT_DOUBLE_EQ(image->scaleX(), 0.21);
    }
    auto text = art()->getChild<fl::TextField>("text");
    if (c.style <= 3) {
      EXPECT_EQ(text->text(), "分享的话");
    }
    click(child("closeBtn"));
    if (c.style > 3) CEngine::exitModule(CModuleShareWeibo::NAME);  // the art alone has no way out
    expectClosed();
  }
  // An empty default text leaves the field as the art has it.
  enter(rt::Value::object({{"style", 1}, {"defaultTxt", ""}}));
  EXPECT_EQ(art()->getChild<fl::TextField>("text")->text(), "");
}

TEST_F(ShareDialogTest, ThirtySharesKeepNoneOfTheirPicturesOnceClosed) {
  // Weak pointers watch the pixel data without keeping it alive. Thirty pictures of 960 by 640
  // would add up quickly if a closed dialog, its callback or the module's parameters held on to
  // them.
  std::vector<std::weak_ptr<fl::BitmapData>> pictures;
  for (int i = 0; i < 30; ++i) {
    auto image = std::make_shared<fl::Bitmap>(std::make_shared<fl::BitmapData>(960, 640, false, 0xFF102030));
    pictures.push_back(image->bitmapData());
    enter(rt::Value::object({{"style", 2}, {"platform", "weibo"}, {"defaultTxt", "分享"}, {"image", rt::Value(image)}}));
    // The test gives up its own reference, so what remains belongs to the share alone.
    image.reset();
    ASSERT_NE(art(), nullptr);
    click(child("closeBtn"));
    // One more stretch of the loop lets work that was still queued run and release what it holds.
    advance(10);
    expectClosed();
  }
  size_t alive = 0;
  for (const auto& p : pictures) alive += !p.expired();
  EXPECT_EQ(alive, 0u);
}

TEST_F(ShareDialogTest, ASentPostAsksForTheRewardAndClosesBeforeItsReply) {
  auto weibo = postWithToken();
  ASSERT_NE(weibo, nullptr);
  // Two entries and one exit: the check has ended its wait, while the post is still waiting for
  // its answer.
  EXPECT_EQ(overlay->entered.size(), 2u);  // the token check's, then the post's
  EXPECT_EQ(overlay->exits, 1);
  EXPECT_TRUE(weibo->hasAccessToken());
  EXPECT_EQ(weibo->proxyURI, base + "web/weiboproxy.php");
  EXPECT_EQ(dialog()->postText(), std::string("看我的卡 ") + kShareUrl);
  // The proxy gets the text with the share address, the token and the whole picture as JPEG.
  std::string post = receivedPost();
  EXPECT_NE(post.find(std::string("看我的卡 ") + kShareUrl), std::string::npos);
  EXPECT_NE(post.find("tok-1234567"), std::string::npos);
  // The picture begins after the blank line that ends its part's headers. The four characters of
  // that line break pair are skipped, and the part ends before the last line break followed by two
  // dashes, which opens the closing boundary.
  size_t jpeg = post.find("\r\n\r\n", post.find("image/jpeg"));
  ASSERT_NE(jpeg, std::string::npos);
  auto sent = fl::decodePicture(post.substr(jpeg + 4, post.rfind("\r\n--") - jpeg - 4));
  ASSERT_TRUE(sent);
  // The original 200 by 100 pixels are sent, not the small size the dialog displays.
  EXPECT_EQ(sent->width(), 200);
  EXPECT_EQ(sent->height(), 100);
  // The silent port never answers, so the service's success is dispatched by hand.
  MicroBlogEvent posted(MicroBlogEvent::UPDATE_STATUS_RESULT, rt::Value::object({{"id", 1}}));
  weibo->dispatchEvent(posted);
  EXPECT_EQ(overlay->exits, 2);
  // The source given on entry travels along with the channel, so the reward request names the
  // place the share came from.
  EXPECT_EQ(sentOf(shareWeiboView::REWARD_ROUTE),
            std::vector<std::string>{R"({"chn":"Weibo","type":"board","cptnum":2})"});
  expectClosed();
  // The dialog is already gone when the reward arrives, and its box must open all the same. The
  // ticket comes as the string "5" and is shown as the number 5.
  ASSERT_TRUE(session->replyLast(rt::JSON::parse(R"({"status":0,"ticket":"5"})")));
  advance(0);
  auto box = std::dynamic_pointer_cast<RewardBoxItem>(VUXDialogQueue::o()->currentDialog());
  ASSERT_TRUE(box);
  EXPECT_EQ(box->msg() + " " + rt::JSON::stringify(box->firstItem()),
            lang("WEIBO_SHARE_REWARD") + R"( {"name":"ticket","value":5})");
  EXPECT_EQ(allLines().find("tok-1234567"), std::string::npos);  // the token is never logged
}

TEST_F(ShareDialogTest, AnUnansweredPostCountsAsSentOnceAndALateResultIsNotHeard) {
  auto weibo = postWithToken();
  ASSERT_NE(weibo, nullptr);
  // Silence for the whole timeout is treated like success: the reward is asked for and the dialog
  // closes.
  advance(shareWeiboView::POST_TIMEOUT_MS);
  EXPECT_EQ(sentOf(shareWeiboView::REWARD_ROUTE).size(), 1u);
  expectClosed();
  // The test still holds the microblog object, so it can raise an event after the dialog let go. A
  // listener left behind would ask for a second reward or call the callback twice.
  MicroBlogEvent late(MicroBlogEvent::UPDATE_STATUS_RESULT, rt::Value::object({{"id", 9}}));
  weibo->dispatchEvent(late);
  EXPECT_EQ(sentOf(shareWeiboView::REWARD_ROUTE).size(), 1u);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(overlay->exits, static_cast<int>(overlay->entered.size()));
}

TEST_F(ShareDialogTest, AFailedPostOrAProxyOffThisMachineClosesSilently) {
  auto weibo = postWithToken();
  ASSERT_NE(weibo, nullptr);
  MicroBlogErrorEvent failed(MicroBlogErrorEvent::UPDATE_STATUS_ERROR);
  weibo->dispatchEvent(failed);
  expectClosed();
  EXPECT_TRUE(sentOf(shareWeiboView::REWARD_ROUTE).empty());
  // Silent means that the user sees no message box, although the post failed.
  EXPECT_TRUE(messages().empty());

  // The web service base names another host over plain http: the token does not go there.
  CPublicConfig::o()->set("PHP_SERVER_BASE", "http://proxy.example/");
  // The request and log records start empty, so the checks below speak of the second post alone.
  session->sent.clear();
  lines.clear();
  // The result is ignored, because here the dialog may have closed before the post was handed
  // over.
  postWithToken("tok-7654321");
  advance(10);
  expectClosed();
  EXPECT_TRUE(sentOf(shareWeiboView::REWARD_ROUTE).empty());
  EXPECT_EQ(allLines().find("tok-7654321"), std::string::npos);
  // Equal counts show that no overlay is left standing after either way of failing.
  EXPECT_EQ(overlay->exits, static_cast<int>(overlay->entered.size()));
}

TEST_F(ShareDialogTest, AnExpiredTokenIsRenewedThroughTheAuthorisationThenPosted) {
  struct Case {
    const char* reply;
    bool posted;
  };
  // The first reply carries a new token and the post goes ahead; the second carries an error code
  // and no token.
  const Case cases[] = {{R"({"accessToken":"tok-renewed"})", true}, {R"({"errcode":7})", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    session->sent.clear();
    enter(rt::Value::object({{"style", 2}, {"platform", "weibo"}, {"image", rt::Value(picture())}}));
    click(child("shareWeiboBtn"));
    ASSERT_TRUE(session->replyLast(rt::Value::object({{"state", "user token expired"}})));
    advance(0);
    auto weibo = dialog()->weibo();
    ASSERT_TRUE(weibo && weibo->webView());
    CustomWebViewEvent back(CustomWebViewEvent::URL_FINISH_LOADED);
    // The address repeats the state the microblog object generated, as the real page would, and
    // adds the code that is to be exchanged for a token.
    back.url = std::string(kRedirect) + "?code=page-code&state=" + weibo->state();
    weibo->webView()->dispatchEvent(back);
    EXPECT_EQ(sentOf(shareWeiboView::TOKEN_ROUTE), std::vector<std::string>{R"({"code":"page-code"})"});
    // Taken before the reply, so that one more entry means the post has started and an equal count
    // means it has not.
    size_t overlays = overlay->entered.size();
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(c.reply)));
    advance(0);
    advance(shareWeiboView::POST_DELAY_MS);
    if (c.posted) {
      EXPECT_EQ(overlay->entered.size(), overlays + 1);  // the renewal ran without the overlay; the post has it
      EXPECT_TRUE(weibo->hasAccessToken());
      EXPECT_TRUE(messages().empty());
      click(child("closeBtn"));
    } else {
      EXPECT_EQ(overlay->entered.size(), overlays);
      EXPECT_FALSE(weibo->hasAccessToken());
      // The number after the text is the server's error code, 7 in this case.
      EXPECT_EQ(messages(), std::vector<std::string>{lang("WEIBO_SEND_ERR") + "7"});
      EXPECT_TRUE(share()->isEnter());  // the dialog stays
      click(child("closeBtn"));
    }
    expectClosed();
    // Clears boxes left by the failed case. It goes from the last index down, because removing a
    // child shifts those after it.
    for (int i = VFlashRootNode::o()->aboveLayer()->numChildren(); i > 0; --i)
      VFlashRootNode::o()->aboveLayer()->removeChildAt(i - 1);
  }
}

TEST_F(ShareDialogTest, ATokenCheckRefusedOrInAnotherStateKeepsTheDialog) {
  // An error code of 0 is still a refusal, since the key is there, and an unknown state must not
  // be taken for an expired token. In both cases no microblog object is made and the overlay is
  // closed.
  for (const char* reply : {R"({"errcode":0})", R"({"state":"user token unknown"})"}) {
    SCOPED_TRACE(reply);
    session->sent.clear();
    enter(rt::Value::object({{"style", 2}, {"platform", "weibo"}, {"image", rt::Value(picture())}}));
    click(child("shareWeiboBtn"));
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(reply)));
    advance(100);
    EXPECT_EQ(overlay->exits, static_cast<int>(overlay->entered.size()));
    EXPECT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->weibo(), nullptr);
    click(child("closeBtn"));
    expectClosed();
  }
}

TEST_F(ShareDialogTest, ExpressSharesRunWithoutADialog) {
  enter(rt::Value::object({{"style", 2}, {"platform", "wechat"}, {"express", true}, {"image", rt::Value(picture())}}));
  // The messenger share is sent during entry, with no click, and the module leaves at once.
  auto sent = ext::wechatSentMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].kind, "image");
  expectClosed();

  enter(rt::Value::object({{"style", 2}, {"platform", "weibo"}, {"express", true}, {"defaultTxt", "快来"},
                           {"image", rt::Value(picture())}}));
  // The microblog variant has a dialog object without art: it still holds the text and waits for
  // the token check.
  EXPECT_EQ(art(), nullptr);
  ASSERT_TRUE(session->replyLast(rt::Value::object({{"state", "user token ok"}, {"accessToken", "tok-x"}})));
  advance(0);
  EXPECT_EQ(dialog()->postText(), std::string("快来 ") + kShareUrl);
  // Left before the posting delay has run out, so this part ends without a post.
  CEngine::exitModule(CModuleShareWeibo::NAME);

  // A key present but false: the dialog shows.
  enter(rt::Value::object({{"style", 2}, {"platform", "wechat"}, {"express", false}}));
  EXPECT_NE(art(), nullptr);
  // Still the one message from the first share: a visible dialog waits for its button.
  EXPECT_EQ(ext::wechatSentMessages().size(), 1u);
}

TEST_F(ShareDialogTest, TheInvitationsMessengerLinkTakesTheAlternativeTextForMarkersInside) {
  struct Case {
    const char* platform;
    const char* defaultTxt;
    const char* title;  // null: nothing sent, the dialog stays
  };
  // The first two rows contain a marker phrase after other words, and the title becomes the
  // alternative text. The third row begins with 推荐人代码 and keeps its own text, as does the fourth,
  // which has no marker. On Windows nothing is sent and the dialog stays open.
  const Case cases[] = {
      {"iOS", "我的推荐人代码是AB12", "另一段话"},
      {"Android", "通过了第一章的全部考验", "另一段话"},
      {"iOS", "推荐人代码AB12", "推荐人代码AB12"},
      {"iOS", "一起来玩", "一起来玩"},
      {"Windows", "我的推荐人代码是AB12", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.platform) + " " + c.defaultTxt);
    rt::Settings::o().set("platform", c.platform);
    // Sent messages pile up across the rows, so each row compares with the count it started from.
    size_t before = ext::wechatSentMessages().size();
    enter(rt::Value::object({{"style", 1}, {"defaultTxt", c.defaultTxt}, {"alternativeTxt", "另一段话"},
                             {"source", rt::Value::object({{"type", "board"}})}}));
    click(child("sendWXBtn"));
    auto sent = ext::wechatSentMessages();
    if (!c.title) {
      EXPECT_EQ(sent.size(), before);
      EXPECT_TRUE(share()->isEnter());
      click(child("closeBtn"));
      continue;
    }
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().title, c.title);
    // The type from the source is handed to the messenger manager, which still holds it after the
    // dialog has closed.
    EXPECT_EQ(WeChatManager::instance()->type(), "board");
    expectClosed();
  }
}

TEST_F(ShareDialogTest, TheInvitationsMicroblogButtonPostsTheStockPicture) {
  enter(rt::Value::object({{"style", 1}, {"defaultTxt", "一起来玩"}}));
  click(child("sendWeiboBtn"));
  // No picture was passed in, so the stock one has to be loaded first, and the token check goes
  // out after that.
  advance(10);
  ASSERT_EQ(sentOf(shareWeiboView::CHECK_ROUTE).size(), 1u);
  ASSERT_NE(dialog()->image(), nullptr);
  EXPECT_EQ(dialog()->image()->bitmapData()->width(), 48);
  // No platform was given either; the button pressed sets it.
  EXPECT_EQ(dialog()->platform(), "weibo");
}

TEST_F(ShareDialogTest, ArtArrivingAfterTheModuleWasLeftBuildsNothing) {
  // SetUp has loaded the art already. Forgetting it makes the module wait for the loop again,
  // which opens the gap between entering and arrival that this test needs.
  forgetLoadedLibraries();
  callbacks = 0;
  CEngine::enterModule(CModuleShareWeibo::NAME, rt::Value::object({{"style", 1}}));
  // Leaving comes before the clock moves, so the art arrives at a module that is no longer
  // entered.
  CEngine::exitModule(CModuleShareWeibo::NAME);
  advance(10);
  EXPECT_EQ(dialog(), nullptr);
  // Looks through the layer as well, because a dialog could have been added there without the
  // module still pointing to it.
  for (int i = 0; i < VFlashRootNode::o()->aboveLayer()->numChildren(); ++i)
    EXPECT_EQ(std::dynamic_pointer_cast<shareWeiboView>(VFlashRootNode::o()->aboveLayer()->getChildAt(i)), nullptr);
}

}  // namespace
