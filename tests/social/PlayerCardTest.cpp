/*
 * Opens the player card through its module and checks what it shows and what its buttons do. An
 * opening takes two requests in a fixed order, the friend check and then the player's info, and
 * the card appears after the second answer; open() plays both. The scripted session is the state
 * the tests share with the module: they read the requests from it and answer the newest one, or an
 * older one by its id. Placeholders stand in for the mailbox and the card display, so a test sees
 * the parameters these are entered with and not their screens.
 */
#include <cmath>

#include "common/QuestionBox.h"
#include "data/Card.h"
#include "data/DataManagers.h"
#include "rewards/CardFaces.h"
#include "kernel/CEventBus.h"
#include "session/CDataAuth.h"
#include "social/CModuleUserInfo.h"
#include "social/FriendFightDialogs.h"
#include "social/SocialModules.h"
#include "social/UserInfoView.h"
#include "services/FeatureServices.h"
#include "SocialFixture.h"

namespace {
// Stands in for the card display under the same module name, so a click on the favourite's face is
// recorded as an entry with its parameters and opens no screen.
class CardShowStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(CardShowStandIn, CModuleBase, "kestrove.tests")
 public:
  CardShowStandIn() : CModuleRecordingPlaceholder("CModuleCardShow") {}
};

// Records the entries into the mailbox in the same way; the mail test reads the route and the
// recipient from it.
class MailStandIn : public CModuleRecordingPlaceholder {
  KESTROVE_CLASS(MailStandIn, CModuleBase, "kestrove.tests")
 public:
  MailStandIn() : CModuleRecordingPlaceholder("CModuleMail") {}
};

// The values are chosen so that their display can be told apart: 1 win in 4 battles gives 25%,
// titleid 2 picks the text TITLE_2, and gender 1 and status 1 each put their clip on frame 2,
// since frames count from 1.
constexpr const char* kPal = R"({"nickname": "阿明", "level": 12, "exp": 15000, "gender": 1, "status": 1,
    "favoritecard": 1011, "viplevel": 2, "headpic": "head/2602.png", "ladderBadge": 3, "titleid": 2,
    "battlewin": 1, "battletotal": 4, "signature": "切磋吗"})";

class PlayerCardTest : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    auto manager = CEngine::sharedEngine()->moduleManager();
    manager->unregister(rt::Value("CModuleCardShow"));
    manager->register_<CardShowStandIn>();
    install<MailStandIn>("CModuleMail");
    // Each table feeds a part of the card: the level totals for the experience bar, the servers
    // for the server's name and the card base for the favourite card.
    for (const char* t : {"playerLevelup", "servers", "cardbase"}) loadContentTable(t);
    CEngine::enterDataModule("CDataAuth");
    // This makes 2601 the player's own id. The card compares the uid shown with it, which is why
    // the case for 2601 gets no buttons.
    AuthManager::setUidAndToken("2601", "tok");
    session->sent.clear();
  }
  void TearDown() override {
    // The card hangs on a layer of the base scene, so its module is left while the scene and the
    // libraries are still there; the base class takes those down next.
    if (entered(CModuleUserInfo::NAME)) CEngine::exitModule(CModuleUserInfo::NAME);
    SocialTest::TearDown();
  }
  static std::shared_ptr<CModuleUserInfo> cardModule() { return module<CModuleUserInfo>(CModuleUserInfo::NAME); }
  static std::shared_ptr<UserInfoView> card() { return cardModule()->mainView(); }
  // Opens the card of uid and answers both opening requests.
  void open(const std::string& uid, bool isFriend, const char* account = kPal, const char* extra = "") {
    CEngine::enterModule(CModuleUserInfo::NAME, rt::Value::object({{"uid", uid}}));
    advance(10);
    // The assertions in this helper end only the helper and not the test, so a caller that goes on
    // to use the card after a failed opening should check it first.
    ASSERT_EQ(session->sent.back().route, CModuleUserInfo::FRIEND_ROUTE);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"fuid":")" + uid + "\"}");
    // A stranger is answered without any isFriend field, which must count as no friend.
    ASSERT_TRUE(reply(isFriend ? R"({"isFriend": 1})" : R"({"errcode": 0})"));
    ASSERT_EQ(session->sent.back().route, CModuleUserInfo::INFO_ROUTE);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"uid":")" + uid + "\"}");
    EXPECT_TRUE(overlay());
    // extra is pasted in front of accountInfo, so text passed there has to end with a comma. The
    // record is keyed by the uid, and a card opened for another uid wouldn't find it.
    std::string body = std::string(R"({"serverid": 2, )") + extra + R"("accountInfo": {")" + uid + "\": " + account + "}}";
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(body)));
  }
  static bool shown(const char* name) { return card()->ui()->getChild<fl::DisplayObject>(name)->visible(); }
  static std::string field(const char* name) { return card()->ui()->getChild<fl::TextField>(name)->text(); }
  // The event goes straight to the named child and not through the stage, so neither position nor
  // visibility decides whether the handler runs.
  static void click(const char* name) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    card()->ui()->getChild<fl::DisplayObject>(name)->dispatchEvent(e);
  }
};

TEST_F(PlayerCardTest, TheButtonsFitWhoIsShown) {
  struct Case {
    const char* uid;
    bool isFriend;
    std::string shown;  // a add, f fight, m mail, d delete, l state label, s state clip
  };
  // A friend can be fought, written to and deleted and shows a state; a stranger can only be
  // added; the player's own card offers nothing.
  const Case cases[] = {{"2602", true, "fmdls"}, {"2603", false, "a"}, {"2601", false, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    open(c.uid, c.isFriend);
    ASSERT_TRUE(card());
    // The card lies on the layer above the scene that was running. It pushes no scene of its own,
    // so the base scene stays the running one.
    EXPECT_EQ(card()->parent(), base->aboveLayer().get());
    EXPECT_EQ(VUXDirector::o()->runningScene(), base);
    EXPECT_TRUE(card()->visible());
    std::string got;
    // The letters are added in the order of this list, so the expected strings must keep the same
    // order, as in "fmdls".
    for (auto [name, letter] : {std::pair{"addFriendBtn", "a"}, {"fightBtn", "f"}, {"mailBtn", "m"}, {"deleteBtn", "d"},
                                {"stateLabelMC", "l"}, {"statusMc", "s"}})
      if (shown(name)) got += letter;
    EXPECT_EQ(got, c.shown);
    EXPECT_EQ(field("nameTxt"), "阿明");
    CEngine::exitModule(CModuleUserInfo::NAME);
    EXPECT_EQ(card(), nullptr);
  }
}

TEST_F(PlayerCardTest, TheCardIsFilledInOrder) {
  open("2602", true);
  EXPECT_EQ(field("serverName"), "所在服务器：合作测试服");
  EXPECT_EQ(field("heroExpText"), text("COMMON_EXP") + "15000");
  EXPECT_EQ(field("levelTxt"), "12");
  EXPECT_EQ(field("forceTxt"), text("TITLE_2"));
  EXPECT_EQ(field("winRateTxt"), "25%");
  EXPECT_EQ(field("signatureTxt"), "切磋吗");
  EXPECT_EQ(card()->ui()->getChild<fl::MovieClip>("statusMc")->currentFrame(), 2);
  EXPECT_EQ(card()->ui()->getChild<fl::MovieClip>("sexMC")->currentFrame(), 2);
  EXPECT_EQ(card()->cardData()->get("cardid").toInt(), 1011);
  // The face is fitted into 191 by 289 from a size of 382 by 578, which is one half in both
  // directions.
  EXPECT_DOUBLE_EQ(card()->card()->scaleX(), 191.0 / 382);
  EXPECT_DOUBLE_EQ(card()->card()->scaleY(), 289.0 / 578);
  // A hero favourite asks for the hero card (naming no player), then the rank of the player shown.
  ASSERT_EQ(sentTo(CModuleFriend::HERO_CARD_ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModuleFriend::HERO_CARD_ROUTE)[0].msg), "{}");
  ASSERT_EQ(session->sent.back().route, CModuleFriend::RANK_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"uid":"2602"})");
  // The rank was asked for last, so reply() reaches it while the hero card is still open. The hero
  // card is then answered by its id, which shows that the two answers may come in either order.
  ASSERT_TRUE(reply(R"({"errcode": 0, "rank": 12, "score": 900})"));
  EXPECT_EQ(field("rankTxt"), text("PLAYER_INFO_2", rt::Value::object({{"value1", 12}})));
  EXPECT_EQ(field("scoreTxt"), "900");
  ASSERT_TRUE(session->reply(sentTo(CModuleFriend::HERO_CARD_ROUTE)[0].id,
                             rt::JSON::parse(R"({"heroCard": {"cardid": 1011, "level": 7}})")));
  // The hero card's answer replaces the data behind the face: the level is now the 7 of that
  // answer.
  EXPECT_EQ(card()->cardData()->get("level").toInt(), 7);
  // The rank line without a rank.
  for (const char* answer : {R"({"rank": 0})", R"({})"}) {
    // Showing the card again asks for the rank once more, so each answer is tried on the same
    // card. A rank of 0 and a missing rank both give the text for being outside the first 10000.
    card()->hide();
    card()->show2(true);
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(answer)));
    EXPECT_EQ(field("rankTxt"), text("PLAYER_INFO_3", rt::Value::object({{"value1", 10000}}))) << answer;
  }
}

TEST_F(PlayerCardTest, OtherFavouritesAndLargeExperience) {
  open("2603", false, R"({"nickname": "b", "level": 30, "exp": 12345678, "favoritecard": 1001})");
  EXPECT_TRUE(sentTo(CModuleFriend::HERO_CARD_ROUTE).empty());
  // Large numbers are cut to units of ten thousand and not rounded: 12345678 becomes 1234 and the
  // unit text. The 15000 of the sample record is still written in full.
  EXPECT_EQ(field("heroExpText"), text("COMMON_EXP") + "1234" + text("UINT_WAN"));
}

TEST_F(PlayerCardTest, TheExperienceBar) {
  struct Case {
    int level;
    double exp;
    double width;
  };
  // Level 1 spans 0..100; level 12 spans the total of level 11 .. 14400; level 41 has no row.
  double eleven = LevelDataManager::GetLevelInfoByLevelID(11)["exptotal"].toNumber();
  // The full bar is 204 wide and shows the share of the level's own span: level 1 at 50 of 100
  // gives 102. Experience below the span gives 0 and above it 204. A level without a row, such as
  // 41 or 0, gives a full bar, and an experience that is no number gives an empty one.
  const Case cases[] = {{1, 50, 102},     {1, 0, 0},           {1, 500, 204},
                        {12, 0, 0},       {12, 14400, 204},    {12, (eleven + 14400) / 2, 102},
                        {41, 10, 204},    {0, 10, 204},        {1, NAN, 0}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(FriendInfoView::expBarWidth(c.level, c.exp), c.width) << c.level << " " << c.exp;
  // Equal totals (no span): full.
  CEngine::assetManager()->addObject(
      "playerLevelup", rt::JSON::parse(R"([{"level": 1, "exptotal": 100}, {"level": 2, "exptotal": 100}])"));
  // Both totals are 100, so level 2 spans 100 - 100 = 0. The share would be a division by zero,
  // and the full width is the answer laid down for it.
  EXPECT_DOUBLE_EQ(FriendInfoView::expBarWidth(2, 100), 204);
  // The replaced table still gives level 1 a total of 100, so 50 fills half of the 204.
  open("2602", true, R"({"level": 1, "exp": 50})");
  EXPECT_DOUBLE_EQ(card()->ui()->getChild<fl::MovieClip>("exeBar")->getChild<fl::MovieClip>("maskMC")->width(), 102);
  // A record without experience: 0 in the text and the bar (logged), not "NaN".
  CEngine::exitModule(CModuleUserInfo::NAME);
  open("2602", true, R"({"level": 1})");
  EXPECT_EQ(field("heroExpText"), text("COMMON_EXP") + "0");
  EXPECT_DOUBLE_EQ(card()->ui()->getChild<fl::MovieClip>("exeBar")->getChild<fl::MovieClip>("maskMC")->width(), 0);
  EXPECT_TRUE(logged("FriendInfoView: the record of 2602 has no experience; 0 is shown"));
}

TEST_F(PlayerCardTest, AFailedOpeningLeavesNothingBehind) {
  struct Case {
    bool atFriendCheck;
    const char* answer;
    std::string box;
  };
  // A failing friend check ends the opening before the info is asked for, and the server's own
  // errmsg is shown when there is one. Error 202 gets the connection text.
  const Case cases[] = {{true, R"({"errcode": 500, "errmsg": "没有这个玩家"})", "没有这个玩家"},
                        {false, R"({"errcode": 202})", text("LOGIN_CONNECT_FAIL")},
                        // Answered, but without the player's record: no player, not the network.
                        {false, R"({"accountInfo": {}})", "没有找到符合条件的玩家"},
                        {false, R"({"serverid": 2})", "没有找到符合条件的玩家"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    CEngine::enterModule(CModuleUserInfo::NAME, rt::Value::object({{"uid", "2604"}}));
    advance(10);
    if (!c.atFriendCheck) {
      ASSERT_TRUE(reply(R"({"isFriend": false})"));
    }
    ASSERT_TRUE(reply(c.answer));
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(entered(CModuleUserInfo::NAME));
    EXPECT_EQ(card(), nullptr);
    // Nothing may stay behind on the layer, or the next opening would put a second card beside the
    // old one.
    EXPECT_EQ(base->aboveLayer()->numChildren(), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
    closeBoxes();
  }
  // Entering again while entered keeps one card.
  CEngine::enterModule(CModuleUserInfo::NAME, rt::Value::object({{"uid", "2602"}}));
  advance(10);
  open("2602", true);
  EXPECT_EQ(base->aboveLayer()->numChildren(), 1);
  CEngine::exitModule(CModuleUserInfo::NAME);
  EXPECT_EQ(base->aboveLayer()->numChildren(), 0);
}

TEST_F(PlayerCardTest, AnInfoReplyWithNothingOfAnAnswerIsAFailedOpening) {
  // Empty, or its account list of the wrong type: the general failure text, not "no such player".
  for (const char* answer : {R"({})", R"({"errcode": 0})", R"({"accountInfo": 7, "serverid": "x2"})",
                             R"({"accountInfo": null})"}) {
    SCOPED_TRACE(answer);
    // Cleared for each answer, so that the warning found below belongs to this one and not to an
    // earlier one.
    lines.clear();
    CEngine::enterModule(CModuleUserInfo::NAME, rt::Value::object({{"uid", "2604"}}));
    advance(10);
    ASSERT_TRUE(reply(R"({"isFriend": false})"));
    ASSERT_TRUE(reply(answer));
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(entered(CModuleUserInfo::NAME));
    EXPECT_EQ(card(), nullptr);
    EXPECT_EQ(boxes(), std::vector<std::string>{"未知错误"});
    EXPECT_TRUE(warnedNaming(CModuleUserInfo::INFO_ROUTE));
    closeBoxes();
  }
}

TEST_F(PlayerCardTest, DeletingAFriend) {
  // Fills the cached friend list first, so that the deletion can be seen as one entry less.
  friends()->getAllFriends(nullptr);
  ASSERT_TRUE(reply(R"({"list": {"2602": {}, "2605": {}}})"));
  int closes = 0;
  gpu::EventListener counter([&](gpu::Event&) { ++closes; });
  CEventBus::sharedBus()->addEventListener(FriendBaseView::PANEL_CLOSE, counter);
  open("2602", true);
  session->sent.clear();
  click("deleteBtn");
  // The click only asks; the request leaves after the question is confirmed.
  EXPECT_TRUE(session->sent.empty());
  std::shared_ptr<QuestionBox> question;
  auto layer = VFlashRootNode::o()->aboveLayer();
  // The last match is kept, which is the topmost box, as later children lie above earlier ones.
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i))) question = q;
  ASSERT_TRUE(question);
  fl::MouseEvent tap(fl::MouseEvent::CLICK);
  question->confirmBtn()->dispatchEvent(tap);
  ASSERT_EQ(session->sent.back().route, CModuleFriend::DELETE_ROUTE);
  EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), R"({"fuid":"2602"})");
  // The answer names the uid as a number although the request sent it as text, and the cached
  // entry "2602" must still be found and dropped.
  ASSERT_TRUE(reply(R"({"status": 200, "uid": 2602})"));
  EXPECT_EQ(uids(friends()->friendCachedList()), std::vector<std::string>{"2605"});
  EXPECT_EQ(closes, 1);
  // A deletion only hides the card. Its module stays entered, and TearDown() leaves it.
  EXPECT_FALSE(card()->visible());
  EXPECT_TRUE(entered(CModuleUserInfo::NAME));
  CEventBus::sharedBus()->removeEventListener(FriendBaseView::PANEL_CLOSE, counter);
}

TEST_F(PlayerCardTest, MailFightAndTheFavouriteFace) {
  open("2602", true);
  click("mailBtn");
  auto mails = module<MailStandIn>("CModuleMail")->entries();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(mails[0]),
            R"({"route":"write","data":{"id":"2602","name":"阿明","noSerachBtn":true,"headpic":"head/2602.png"}})");
  EXPECT_TRUE(card()->visible());

  fl::MouseEvent tap(fl::MouseEvent::CLICK);
  card()->card()->dispatchEvent(tap);
  auto shows = module<CardShowStandIn>("CModuleCardShow")->entries();
  ASSERT_EQ(shows.size(), 1u);
  // The card display must get the very object the face was drawn from, so that both agree on the
  // level and all other values.
  EXPECT_EQ(shows[0]["card"].as<Card>(), card()->cardData());

  // Busy: a message and nothing sent; free or offline: the challenge goes out.
  struct Case {
    int status;
    bool sends;
  };
  // Status 2 is answered with a message and 5 is refused without one; 0 and 1 send the challenge.
  // The status is written into the card's record, so each case runs on the open card without
  // another request.
  for (const auto& c : {Case{2, false}, Case{0, true}, Case{1, true}, Case{5, false}}) {
    card()->data()->set("status", c.status);
    session->sent.clear();
    click("fightBtn");
    advance(10);
    EXPECT_EQ(sentTo(CModuleFriend::FIGHT_ROUTE).size(), c.sends ? 1u : 0u) << c.status;
    EXPECT_EQ(boxes(), c.status == 2 ? std::vector<std::string>{text("FRIEND_2")} : std::vector<std::string>{});
    if (c.sends) {
      ASSERT_TRUE(reply(R"({"status": 200})"));
    }
    closeBoxes();
  }
  // The waiting display was put up by the challenges that were accepted, and the refused one at
  // the end leaves it up.
  EXPECT_TRUE(CXXXFightWait::inst()->isShow());
}
}  // namespace
