// The profile screen over the sample art: what it shows of the record, the ladder line, the hero
// favourite through the friends module, titles, nickname changes and the head chooser.
#include <cmath>

#include "data/CAccountInfo.h"
#include "data/Card.h"
#include "profile/ChangeHeadPicView.h"
#include "rewards/CardFaces.h"
#include "ui/CReuseScrollGrid.h"
#include "ui/common/HeadImageLoader.h"
#include "ProfileFixture.h"

namespace {

// Drives the profile screen as a player would and compares what it shows, sends and announces.
// Each test opens the screen with record fields as JSON, clicks, looks up the request by its route
// and then feeds a reply to that route. A reply can only be given after the click that sends its
// request. Modules the screen enters are replaced by recorders that keep the entry parameters,
// while engine data, the event bus and the list of sent requests are shared state that the tests
// clear or restore between cases.
constexpr const char* kRank = "main.friendHandler.requestRankAndScore";
constexpr const char* kHero = "main.heroCardHandler.getHeroCard";
constexpr const char* kNickname = "main.userAccountHandler.updateUserNickname";
constexpr const char* kHandbook = "main.handbookHandler.getUserHandbook";

class ProfileScreenTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // The recorders keep each entry's parameters in entered, so a test can read the data passed on
    // and call the callback itself.
    selector = record("CModuleScrollSelector");
    cardShow = record("CModuleCardShow");
    vip = record("CModuleVip");
  }
  double barWidth() {
    // Progress shows as the width of the bar's mask, so the mask is measured and not the bar clip.
    return view()->content()->getChild<fl::MovieClip>("exeBar")->getChild<fl::DisplayObject>("maskMC")->width();
  }
  // Opens the nickname editor with text typed in it.
  std::shared_ptr<fl::MovieClip> typeNickname(const std::string& typed) {
    // An editor left open by an earlier step is reused and its text replaced; the button is
    // clicked only when none is open.
    if (!view()->nicknameEditor()) {
      click(child("changeName"));
      advance(10);
    }
    auto editor = view()->nicknameEditor();
    // Without an editor the text is skipped and null is returned, so a caller can assert on the
    // result.
    if (editor) editor->getChild<fl::TextField>("inputText")->setText(typed);
    return editor;
  }
  // Needs an open editor: nicknameEditor() is dereferenced without a check.
  void confirmNickname() { click(view()->nicknameEditor()->getChild<fl::DisplayObject>("okBtn")); }
  static void confirmQuestion() {
    auto q = questions();
    // ASSERT leaves only this helper, not the calling test; the failure is still recorded.
    ASSERT_FALSE(q.empty());
    click(q.back()->confirmBtn());
  }
  std::shared_ptr<RecordingModule> selector, cardShow, vip;
};

// The figures follow the profile rules: level 2 spans 100 to 400, so exp 250 leaves 150 and half a
// bar of 102, and 3 wins of 7 give 42%. A favourite of 10103 is shown straight from the record
// without asking for the hero card.
TEST_F(ProfileScreenTest, TheRecordIsShown) {
  open(R"("level": 2, "exp": 250, "battlewin": 3, "battletotal": 7, "titleid": 0, "nickname": "老王",
          "signature": "<b>粗体</b>", "gender": 1, "ladderBadge": 3, "favoritecard": 10103, "headpic": "")");
  EXPECT_EQ(field("rank"), text("TITLE_0"));
  EXPECT_EQ(field("player_name"), "老王");
  EXPECT_EQ(field("level"), "2");
  EXPECT_EQ(field("exp"), "距下级:150");
  EXPECT_DOUBLE_EQ(barWidth(), 102);
  EXPECT_EQ(field("victory_ratio_value"), "42%");
  EXPECT_EQ(field("signature_content"), "<b>粗体</b>");  // plain text
  // Clip frames count from 1, so gender 1 is frame 2.
  EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("sexMC")->currentFrame(), 2);
  EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("sexBG")->currentFrame(), 2);
  EXPECT_EQ(view()->cardInfo()->get("cardid").toInt(), 10103);
  EXPECT_TRUE(sentTo(kHero).empty());
  EXPECT_EQ(view()->content()->getChild<fl::MovieClip>("flagContainer")->numChildren(), 1);
  // An empty head picture loads nothing.
  EXPECT_EQ(view()->headPhoto()->source(), "");
  click(view()->cardView());
  ASSERT_EQ(cardShow->entered.size(), 1u);

  // The ladder line: ranked, then unranked.
  ASSERT_EQ(sentTo(kRank).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(kRank)[0].msg), R"({"uid":"2851"})");
  ASSERT_TRUE(answer(kRank, R"({"rank": 12, "score": 880})"));
  EXPECT_EQ(field("rankTxt"), text("PLAYER_INFO_2", rt::Value::object({{"value1", 12}})));
  EXPECT_EQ(field("scoreTxt"), "880");
  // Called directly, without a second request. Rank 0 means unranked and switches to the other
  // text, filled with 10000 instead of the rank.
  view()->refreshMyRank(rt::JSON::parse(R"({"rank": 0, "score": 0})"));
  EXPECT_EQ(field("rankTxt"), text("PLAYER_INFO_3", rt::Value::object({{"value1", 10000}})));
}

TEST_F(ProfileScreenTest, TheHeroFavouriteComesFromTheFriendsModuleAndTheHeadFromTheRecord) {
  // The VIP level comes from engine data and not from the record, so it is put there before the
  // screen opens.
  CEngine::setData("CDataUserVipInfo", rt::JSON::parse(R"({"viplevel": 2})"));
  open(R"("level": 1, "exp": 0, "favoritecard": 1011, "headpic": "card_head_1010.png")");
  // Unlike 10103 in the test before, favourite 1011 makes the screen request the hero card, and
  // the card in the reply (1013) is the one shown.
  ASSERT_EQ(sentTo(kHero).size(), 1u);
  ASSERT_TRUE(answer(kHero, R"({"heroCard": {"cardid": 1013, "level": 3}})"));
  EXPECT_EQ(view()->cardInfo()->get("cardid").toInt(), 1013);
  EXPECT_NEAR(view()->cardView()->scaleX(), PlayerInfoView::CARD_SCALE_X, 1e-9);
  EXPECT_NEAR(view()->cardView()->scaleY(), PlayerInfoView::CARD_SCALE_Y, 1e-9);
  EXPECT_EQ(view()->headPhoto()->source().find("card_head_1010.png") != std::string::npos, true);
  EXPECT_EQ(view()->headPhoto()->vipLevel(), 2);
  EXPECT_EQ(field("victory_ratio_value"), "0%");
}

TEST_F(ProfileScreenTest, TitlesAreOfferedCurrentFirstAndAChoiceIsShownAndAnnounced) {
  struct Case {
    int current;
    std::vector<std::string> offered;
  } cases[] = {{3, {"3", "0", "5"}}, {7, {"7", "0", "5", "3"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    open(R"("level": 1, "titleid": )" + std::to_string(c.current));
    // The selector is entered only once the titles have come back, so the reply has to be given
    // before its entry is read.
    click(child("changeTitleBtn"));
    ASSERT_TRUE(answer("main.userAccountHandler.getUserTitles", R"({"titles": [5, 3]})"));
    ASSERT_FALSE(selector->entered.empty());
    rt::Value items = selector->entered.back().get("data");
    std::vector<std::string> offered;
    for (size_t i = 0; i < items.size(); ++i) {
      offered.push_back(items.at(i).get("value").toString());
      // Just the first item, the current title, is marked as selected.
      EXPECT_EQ(items.at(i).get("isSelected").truthy(), i == 0);
      EXPECT_EQ(items.at(i).get("text").toString(), text("TITLE_" + offered.back()));
    }
    EXPECT_EQ(offered, c.offered);

    std::vector<std::string> announced;
    // The listener writes to a vector local to this loop pass, so it is removed from the shared
    // bus before the pass ends.
    gpu::EventListener l([&](gpu::Event& e) { announced.push_back(e.data().get("title").toString()); });
    CEventBus::sharedBus()->addEventListener(PlayerInfoView::UPDATE_TITLE, l);
    // Index 2 is title 5 in both cases: 3,0,5 and 7,0,5,3. The callback is called with a list
    // holding the chosen item, as the selector would do.
    selector->entered.back().get("callback").call({items.at(2)});
    // Requests from the earlier pass are still in the list, hence back().
    EXPECT_EQ(rt::JSON::stringify(sentTo("main.userAccountHandler.updateUserTitle").back().msg), R"({"titleid":5})");
    ASSERT_TRUE(answer("main.userAccountHandler.updateUserTitle", R"({"setInfo": {"titleid": 5}})"));
    CEventBus::sharedBus()->removeEventListener(PlayerInfoView::UPDATE_TITLE, l);
    EXPECT_EQ(field("rank"), text("TITLE_5"));
    EXPECT_EQ(announced, std::vector<std::string>{text("TITLE_5")});
    EXPECT_EQ(profileModule()->userData()->titleid(), 5);
    // Leaving the module lets the next pass open it afresh with another current title.
    CEngine::exitModule(CModulePlayerInfo::NAME);
  }
}

TEST_F(ProfileScreenTest, NicknameChecksAndReplies) {
  open();
  struct Case {
    const char* typed;
    const char* message;   // a message box, or "" for a question
    const char* question;  // the question asked, or ""
  } checks[] = {
      {"  六个字的昵称 ", "", "确定要花费1000晶钻修改昵称？"},
      {"七个字的好昵称", "昵称不能超过六个字哦", ""},
      {" 老王 ", "", "您本次没有进行修改，是否放弃修改？"},
  };
  // The name is trimmed before it is judged: six characters pass to the price question, seven are
  // refused with a box, and the present name with blanks around it counts as unchanged. None of
  // the questions is confirmed here, so the editor stays open and nothing is sent.
  for (const auto& c : checks) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(typeNickname(c.typed));
    confirmNickname();
    EXPECT_EQ(boxes(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    auto q = questions();
    ASSERT_EQ(q.size(), *c.question ? 1u : 0u);
    if (*c.question) {
      EXPECT_EQ(q[0]->content()->getChild<fl::TextField>("msg")->text(), c.question);
    }
    closeBoxes();
    EXPECT_TRUE(view()->nicknameEditor());
  }
  EXPECT_TRUE(sentTo(kNickname).empty());

  // Giving up an unchanged name closes the editor.
  typeNickname("老王");
  confirmNickname();
  confirmQuestion();
  EXPECT_FALSE(view()->nicknameEditor());

  struct Reply {
    const char* json;
    std::vector<std::string> boxes;
    bool changed;
  } replies[] = {
      {R"({"status": -2})", {"输入的用户名不正确！"}, false},
      {R"({"status": -1})", {"该昵称已被他人占用，请修改！"}, false},
      {R"({"errcode": 0, "status": 0})", {}, false},
      // A refusal without a text, no answer, or an answer without its status: told, nothing changed.
      {R"({"errcode": 500})", {"未知错误"}, false},
      {R"({"errcode": 203})", {"连接服务器失败，请检查网络后重试。"}, false},
      {R"({"errcode": 500, "errmsg": "改名暂停"})", {"改名暂停"}, false},
      {R"({})", {"未知错误"}, false},
      {R"({"status": null})", {"未知错误"}, false},
      {R"({"status": 0})", {"修改成功！"}, true},
  };
  // The successful reply has to stay last: it changes the stored name, while the rows before it
  // expect the old one. An errcode outweighs the status even when it is 0, so {"errcode": 0,
  // "status": 0} changes nothing and shows no box, while status 0 alone succeeds.
  for (const auto& r : replies) {
    SCOPED_TRACE(r.json);
    // Emptied for each reply, so the count of one below covers this pass alone.
    session->sent.clear();
    typeNickname("新名字");
    confirmNickname();
    confirmQuestion();
    // A second paid confirm while the request is out sends nothing more.
    confirmNickname();
    confirmQuestion();
    ASSERT_EQ(sentTo(kNickname).size(), 1u);
    EXPECT_EQ(rt::JSON::stringify(sentTo(kNickname)[0].msg), R"({"nickname":"新名字"})");
    EXPECT_TRUE(overlay());
    ASSERT_TRUE(answer(kNickname, r.json));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(boxes(), r.boxes);
    // The editor closes only on success; after a failure it stays open and the next pass types
    // into it.
    EXPECT_EQ(view()->nicknameEditor() == nullptr, r.changed);
    EXPECT_EQ(field("player_name"), r.changed ? "新名字" : "老王");
    EXPECT_EQ(CEngine::getData("CDataUserInfo").get("nickname").toString(), r.changed ? "新名字" : "老王");
    closeBoxes();
  }
  EXPECT_EQ(view()->uData()->nickname().toString(), "老王");  // the record stays

  // Under 1000 diamonds the no-diamond dialog, nothing sent.
  CEngine::getData("CDataUserInfo").set("diamond", 999);
  session->sent.clear();
  // It has to differ from the name stored by the last reply, or the question would be about giving
  // up the change.
  typeNickname("再改一次");
  confirmNickname();
  confirmQuestion();
  EXPECT_TRUE(sentTo(kNickname).empty());
  EXPECT_FALSE(overlay());
}

TEST_F(ProfileScreenTest, TheHeadChooserOffersAndSetsAPicture) {
  open(R"("level": 1, "headpic": "card_head_1011.png")");
  auto chooser = view()->changeHead();
  ASSERT_TRUE(chooser);
  EXPECT_FALSE(chooser->visible());
  EXPECT_EQ(chooser->x(), 960);
  click(child("editHeadBtn"));
  // isShow turns true with the click, while visible waits for the handbook reply; the overlay
  // covers the time between.
  EXPECT_TRUE(chooser->isShow());
  EXPECT_TRUE(overlay());
  EXPECT_FALSE(chooser->visible());
  // The cards are JSON text inside the JSON reply, hence the escaped quotes. Types 101 and 1010
  // end in cards that earn a head, 1001 does not, so two names follow the default.
  ASSERT_TRUE(answer(kHandbook, R"({"cards": "{\"101\": [1011, 1013], \"1010\": [10101, 10106], \"1001\": [10011]}"})"));
  EXPECT_FALSE(overlay());
  EXPECT_TRUE(chooser->visible());
  EXPECT_EQ(chooser->headArr(), (std::vector<std::string>{"card_head_1011.png", "card_head_101.png", "card_head_1010.png"}));
  // Gives the slide time to end: the chooser moves from x 960 to the left by its own width.
  advance(1000);
  EXPECT_DOUBLE_EQ(chooser->x(), 960 - chooser->width());

  // One row: three cells shown, one hidden.
  auto item = std::dynamic_pointer_cast<HeadListItem>(chooser->headList()->units().empty() ? nullptr
                                                                                          : chooser->headList()->units()[0]);
  ASSERT_TRUE(item && item->group());
  const auto& cells = item->group()->cells();
  ASSERT_EQ(cells.size(), 4u);
  std::vector<bool> shown;
  for (const auto& c : cells) shown.push_back(c->visible());
  EXPECT_EQ(shown, (std::vector<bool>{true, true, true, false}));
  // Cells follow the order of headArr, so the third cell holds the third name.
  EXPECT_EQ(cells[2]->data().toString(), "card_head_1010.png");

  // A choice: one request; the click hides the chooser; the reply's picture goes on the bus and the head.
  std::vector<std::string> announced;
  gpu::EventListener l([&](gpu::Event& e) { announced.push_back(e.data().get("pic").toString()); });
  CEventBus::sharedBus()->addEventListener(PlayerInfoView::UPDATE_HEAD, l);
  click(cells[2]->head());
  EXPECT_FALSE(chooser->isShow());
  EXPECT_FALSE(chooser->visible());
  ASSERT_EQ(sentTo(CModulePlayerInfo::HEAD_ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModulePlayerInfo::HEAD_ROUTE)[0].msg), R"({"headpic":"card_head_1010.png"})");
  ASSERT_TRUE(answer(CModulePlayerInfo::HEAD_ROUTE, R"({"setInfo": {"headpic": "card_head_1010.png"}})"));
  // The listener captures a local vector and must not stay on the shared bus after the test.
  CEventBus::sharedBus()->removeEventListener(PlayerInfoView::UPDATE_HEAD, l);
  EXPECT_EQ(announced, std::vector<std::string>{"card_head_1010.png"});
  EXPECT_NE(view()->headPhoto()->source().find("card_head_1010.png"), std::string::npos);

  // A click anywhere in the view hides a shown chooser; a refused handbook, or one without its cards,
  // offers the default alone and tells the player.
  const char* const general = "未知错误";
  const char* const connect = "连接服务器失败，请检查网络后重试。";
  // std::pair takes the literals by value, so each entry becomes a pair of const char* and
  // literals of different lengths fit one list. The last reply has errcode 0 but its cards are a
  // number, which counts as having none.
  for (auto [reply, told] : {std::pair{R"({"errcode": 500})", general}, std::pair{R"({"errcode": 203})", connect},
                             std::pair{R"({})", general}, std::pair{R"({"errcode": 0, "cards": 7})", general}}) {
    SCOPED_TRACE(reply);
    click(child("editHeadBtn"));
    ASSERT_TRUE(answer(kHandbook, reply));
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(chooser->visible());
    // The three names from the earlier reply are gone: a failed reply rebuilds the list from the
    // default.
    EXPECT_EQ(chooser->headArr(), std::vector<std::string>{"card_head_1011.png"});
    EXPECT_EQ(boxes(), std::vector<std::string>{told});
    closeBoxes();
    // The level text has nothing to do with the chooser, which shows that a click on another child
    // reaches the view too.
    click(child("level"));
    EXPECT_FALSE(chooser->isShow());
    EXPECT_FALSE(chooser->visible());
  }
}

}  // namespace
