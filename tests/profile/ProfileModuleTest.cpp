// The profile module: the own account fetched behind the overlay, one view however the art and the reply
// meet, refusals, replaced and left entries, and its three profile requests.
#include <cmath>

#include "data/CAccountInfo.h"
#include "ProfileFixture.h"

namespace {

class ProfileModuleTest : public ProfileTest {
 protected:
  // The profile views on the running scene's above layer.
  size_t viewsShown() const {
    size_t n = 0;
    auto layer = base->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i) n += std::dynamic_pointer_cast<PlayerInfoView>(layer->getChildAt(i)) != nullptr;
    return n;
  }
};

TEST_F(ProfileModuleTest, ArtAndReplyInEitherOrderGiveOneViewOfTheOwnAccount) {
  for (bool artFirst : {true, false}) {
    SCOPED_TRACE(artFirst ? "art first" : "reply first");
    forgetLoadedLibraries();
    session->sent.clear();
    // The entry's uid is not the one asked for.
    CEngine::enterModule(CModulePlayerInfo::NAME, rt::JSON::parse(R"({"uid": "9"})"));
    EXPECT_TRUE(overlay());
    ASSERT_EQ(sentTo(CModulePlayerInfo::INFO_ROUTE).size(), 1u);
    EXPECT_EQ(rt::JSON::stringify(sentTo(CModulePlayerInfo::INFO_ROUTE)[0].msg), R"({"uid":"2851"})");
    if (artFirst) advance(10);
    EXPECT_FALSE(view());
    ASSERT_TRUE(answer(CModulePlayerInfo::INFO_ROUTE, accountReply(R"("level": 9, "nickname": "老王")").c_str()));
    EXPECT_EQ(view() != nullptr, artFirst);
    advance(10);
    ASSERT_TRUE(view());
    // What stays up is the ladder standing's wait, the screen's own request.
    ASSERT_TRUE(answer("main.friendHandler.requestRankAndScore", R"({"rank": 0, "score": 0})"));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(viewsShown(), 1u);
    EXPECT_EQ(profileModule()->userData()->level(), 9);
    EXPECT_EQ(VUXDirector::o()->currentFlashScene(), base);  // no scene of its own
    CEngine::exitModule(CModulePlayerInfo::NAME);
    EXPECT_EQ(viewsShown(), 0u);
    EXPECT_FALSE(profileModule()->userData());
  }
}

TEST_F(ProfileModuleTest, ARefusedAccountShowsNothingTellsAndStaysEntered) {
  struct Case {
    const char* reply;
    const char* told;  // the server's text, else the connection-failure text
  } cases[] = {{R"({"errcode": 500, "errmsg": "忙"})", "忙"},
               {R"({"errcode": 202})", "连接服务器失败，请检查网络后重试。"},
               // A success without the player's own account (missing, or of the wrong type) is none.
               {R"({})", "未知错误"},
               {R"({"accountInfo": 7})", "未知错误"}};
  for (const auto& [reply, told] : cases) {
    SCOPED_TRACE(reply);
    CEngine::enterModule(CModulePlayerInfo::NAME);
    advance(10);
    ASSERT_TRUE(answer(CModulePlayerInfo::INFO_ROUTE, reply));
    advance(10);
    EXPECT_FALSE(view());
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(entered(CModulePlayerInfo::NAME));
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    closeBoxes();
    EXPECT_EQ(viewsShown(), 0u);
    CEngine::exitModule(CModulePlayerInfo::NAME);
  }
}

TEST_F(ProfileModuleTest, OnlyTheNewestEntryBuildsAndNothingAfterLeaving) {
  // A second entry while the first is shown replaces it.
  open();
  auto first = view();
  CEngine::enterModule(CModulePlayerInfo::NAME);
  EXPECT_EQ(first->parent(), nullptr);
  advance(10);
  ASSERT_TRUE(answer(CModulePlayerInfo::INFO_ROUTE, accountReply("").c_str()));
  advance(10);
  EXPECT_EQ(viewsShown(), 1u);
  EXPECT_NE(view(), first);

  // Two entries while loading: the first one's answer builds nothing.
  CEngine::exitModule(CModulePlayerInfo::NAME);
  session->sent.clear();
  CEngine::enterModule(CModulePlayerInfo::NAME);
  CEngine::enterModule(CModulePlayerInfo::NAME);
  advance(10);
  auto asked = sentTo(CModulePlayerInfo::INFO_ROUTE);
  ASSERT_EQ(asked.size(), 2u);
  session->reply(asked[0].id, rt::JSON::parse(accountReply(R"("level": 1)")));
  EXPECT_FALSE(view());
  EXPECT_TRUE(overlay());
  session->reply(asked[1].id, rt::JSON::parse(accountReply(R"("level": 2)")));
  ASSERT_TRUE(view());
  EXPECT_EQ(view()->uData()->level(), 2);
  EXPECT_EQ(viewsShown(), 1u);

  // An answer after the module was left builds nothing.
  CEngine::exitModule(CModulePlayerInfo::NAME);
  session->sent.clear();
  CEngine::enterModule(CModulePlayerInfo::NAME);
  advance(10);
  CEngine::exitModule(CModulePlayerInfo::NAME);
  EXPECT_FALSE(overlay());
  ASSERT_TRUE(answer(CModulePlayerInfo::INFO_ROUTE, accountReply("").c_str()));
  advance(10);
  EXPECT_FALSE(view());
  EXPECT_EQ(viewsShown(), 0u);
}

TEST_F(ProfileModuleTest, TitleAndHeadChangesUpdateTheirOwnPlaces) {
  open();
  auto m = profileModule();
  // The title: the callback runs first, then the record's title is the number.
  double seen = -1;
  m->changeTitle(rt::Value("5"), [&](const rt::Value&) { seen = m->userData()->titleid(); });
  EXPECT_TRUE(overlay());
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModulePlayerInfo::TITLE_ROUTE).back().msg), R"({"titleid":"5"})");
  ASSERT_TRUE(answer(CModulePlayerInfo::TITLE_ROUTE, R"({"setInfo": {"titleid": 5}})"));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(m->userData()->titleid(), 5);

  // The head picture: the own account object first, the record unchanged.
  std::string atCallback;
  m->changeHeadPic(rt::Value("card_head_1010.png"), [&](const rt::Value&) {
    atCallback = CEngine::getData("CDataUserInfo").get("headpic").toString();
  });
  ASSERT_TRUE(answer(CModulePlayerInfo::HEAD_ROUTE, R"({"setInfo": {"headpic": "card_head_1010.png"}})"));
  EXPECT_EQ(atCallback, "card_head_1010.png");
  EXPECT_TRUE(m->userData()->headpic().isNullish());

  // Refusals show the server's text and call nothing.
  int calls = 0;
  m->getTitles([&](const rt::Value&) { ++calls; });
  ASSERT_TRUE(answer(CModulePlayerInfo::TITLES_ROUTE, R"({"errcode": 3, "errmsg": "无称号"})"));
  m->changeTitle(rt::Value(7), [&](const rt::Value&) { ++calls; });
  ASSERT_TRUE(answer(CModulePlayerInfo::TITLE_ROUTE, R"({"errcode": 3, "errmsg": "不可用"})"));
  m->changeHeadPic(rt::Value("card_head_1011.png"), [&](const rt::Value&) { ++calls; });
  ASSERT_TRUE(answer(CModulePlayerInfo::HEAD_ROUTE, R"({"errcode": 3, "errmsg": "不行"})"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{"无称号", "不可用", "不行"}));
  EXPECT_EQ(m->userData()->titleid(), 5);
  EXPECT_EQ(CEngine::getData("CDataUserInfo").get("headpic").toString(), "card_head_1010.png");
  EXPECT_FALSE(overlay());
}

TEST_F(ProfileModuleTest, AChangeWithoutItsAnswerIsToldAndChangesNothing) {
  open();
  auto m = profileModule();
  const std::string failed = "未知错误", connect = "连接服务器失败，请检查网络后重试。";
  struct Case {
    const char* route;
    const char* reply;
    std::string told;
  } cases[] = {
      // No text from the server: the general failure text, never an empty box; the channel's own
      // failure (nothing came back): the connection text.
      {CModulePlayerInfo::TITLES_ROUTE, R"({"errcode": 500})", failed},
      {CModulePlayerInfo::TITLE_ROUTE, R"({"errcode": 203})", connect},
      {CModulePlayerInfo::HEAD_ROUTE, R"({"errcode": 202})", connect},
      // A success without what it gives: no list to choose from, no changed value to show.
      {CModulePlayerInfo::TITLES_ROUTE, R"({})", failed},
      {CModulePlayerInfo::TITLES_ROUTE, R"({"errcode": 0, "titles": 7})", failed},
      {CModulePlayerInfo::TITLE_ROUTE, R"({"errcode": 0})", failed},
      {CModulePlayerInfo::TITLE_ROUTE, R"({"errcode": 0, "setInfo": 7})", failed},
      {CModulePlayerInfo::HEAD_ROUTE, R"({})", failed},
      {CModulePlayerInfo::HEAD_ROUTE, R"({"errcode": 0, "setInfo": {"headpic": null}})", failed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.reply);
    int calls = 0;
    auto count = [&](const rt::Value&) { ++calls; };
    const std::string route = c.route;
    if (route == CModulePlayerInfo::TITLES_ROUTE) m->getTitles(count);
    else if (route == CModulePlayerInfo::TITLE_ROUTE) m->changeTitle(rt::Value(5), count);
    else m->changeHeadPic(rt::Value("card_head_1010.png"), count);
    EXPECT_TRUE(overlay());
    ASSERT_TRUE(answer(c.route, c.reply));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.told});
    EXPECT_EQ(m->userData()->titleid(), 3);
    EXPECT_EQ(CEngine::getData("CDataUserInfo").get("headpic").toString(), "card_head_1011.png");
    closeBoxes();
  }
}

TEST_F(ProfileModuleTest, NoEditHidesTheSignatureHeadAndTitleButtons) {
  struct Case {
    const char* params;
    bool shown;
  } cases[] = {{R"({"noEdit": true})", false}, {"null", true}, {R"({"noEdit": 0})", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    open(R"("level": 3)", rt::JSON::parse(c.params));
    for (const char* b : {"editSigBtn", "editHeadBtn", "changeTitleBtn"}) EXPECT_EQ(child(b)->visible(), c.shown) << b;
    EXPECT_TRUE(child("changeName")->visible());
    CEngine::exitModule(CModulePlayerInfo::NAME);
  }
}

}  // namespace
