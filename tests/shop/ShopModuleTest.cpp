// The shop module: entry parameters and the first page, the package list's outcomes, the second
// shop's level filter, package openings with their boxes and follow-ups, the recharge and VIP lists,
// a failed art load and a list that answers after the shop was left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "rewards/RewardBox.h"
#include "shop/ShopAfterBuyStaringView.h"
#include "ui/VUXScene.h"

namespace {

using Strings = std::vector<std::string>;

rt::Value parse(const std::string& json) { return rt::JSON::parse(json); }

// Ids are compared as text, so a package sent as 1001 and one sent as "1001" read the same, and
// the list's order is kept.
std::vector<std::string> ids(const rt::Value& data) {
  std::vector<std::string> out;
  for (const auto& p : data.items()) out.push_back(p.get("id").toString());
  return out;
}

class ShopModuleTest : public ShopTest {};

// Each case enters the shop, feeds it the replies it waits for, checks the page reached and leaves
// again, so one fixture runs through all six entries.
TEST_F(ShopModuleTest, EntryParametersChooseTheRequestAndThePage) {
  struct Case {
    const char* params;
    bool requests;
    int state;
  };
  // Only showAfter together with exitim skips the list request; showAfter alone still asks. With
  // both showRecharge and showVip set, the recharge page wins.
  const Case cases[] = {
      {"null", true, ShopMainView::PACKAGES},
      {R"({"showAfter": [{"cardid": 3}], "exitim": true})", false, ShopMainView::AFTER_BUY},
      {R"({"showAfter": [{"cardid": 3}]})", true, ShopMainView::AFTER_BUY},
      {R"({"showRecharge": true})", true, ShopMainView::RECHARGE},
      {R"({"showVip": true})", true, ShopMainView::VIP},
      {R"({"showRecharge": true, "showVip": true})", true, ShopMainView::RECHARGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // The log of sent messages outlives a case, so it is emptied to make the count of one request
    // mean this entry's request.
    session->sent.clear();
    enter("CModuleShop", parse(c.params));
    EXPECT_EQ(sentTo(CModuleShop::SELL_ROUTE).size(), c.requests ? 1u : 0u);
    if (c.requests) {
      EXPECT_TRUE(overlayUp());
      EXPECT_EQ(rt::JSON::stringify(sentTo(CModuleShop::SELL_ROUTE)[0].msg), "{}");
      list(R"({"status": 200, "data": [{"id": 1001}, {"id": 1002}]})");
    } else {
      // No reply drives this entry, so the view has to come up by frames alone.
      for (int i = 0; i < 30; ++i) frame();
    }
    // The recharge and VIP pages ask for their offers as they show.
    if (c.state == ShopMainView::RECHARGE || c.state == ShopMainView::VIP) {
      const char* route = c.state == ShopMainView::RECHARGE ? CModuleShop::RECHARGE_ROUTE : CModuleShop::VIP_ROUTE;
      // Asking for the offers raises the overlay again. The request has to be answered here, or
      // the check below that the overlay is down would fail.
      EXPECT_EQ(sentTo(route).size(), 1u);
      EXPECT_TRUE(answer(route, R"({"errcode": 0, "data": []})"));
    }
    EXPECT_FALSE(overlayUp());
    auto view = shop()->mainView();
    ASSERT_NE(view, nullptr);
    // Holds for the "null" case too: entering without parameters still leaves an object, so later
    // reads of its keys need no null check.
    EXPECT_TRUE(shop()->enterParam().isObject());
    EXPECT_EQ(view->moduleName(), "CModuleShop");
    EXPECT_EQ(view->viewState(), c.state);
    EXPECT_EQ(view->page(), c.state);
    // An entry that asked for no list has no packages, not leftovers of the case before.
    EXPECT_EQ(ids(view->sellData()), c.requests ? Strings({"1001", "1002"}) : Strings{});
    EXPECT_EQ(shop()->starlingView()->y(), CModuleShop::STRIP_Y);
    if (c.state == ShopMainView::AFTER_BUY) {
      // One record in showAfter makes one card on the strip.
      EXPECT_EQ(shop()->starlingView()->cards().size(), 1u);
    }
    // The view is the first child of the pushed scene's display-list normal layer.
    auto scene = VUXDirector::o()->currentFlashScene();
    ASSERT_TRUE(scene && scene->normalLayer()->numChildren() > 0);
    EXPECT_EQ(scene->normalLayer()->getChildAt(0), std::static_pointer_cast<fl::DisplayObject>(view));
    CEngine::exitModule("CModuleShop");
    // The next case enters the same module again, so a few frames run first and both views must be
    // gone.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(shop()->mainView(), nullptr);
    EXPECT_EQ(shop()->starlingView(), nullptr);
  }
}

TEST_F(ShopModuleTest, ShowBeforeRunsOncePerEntryBeforeThePush) {
  int called = 0;
  // The function counts its own calls, so a second run at any later point of the entry shows in
  // the count.
  rt::Value params = rt::Value::object({{"showBefore", rt::Value::function([&](const rt::ValueList&) {
                                           ++called;
                                           return rt::Value();
                                         })}});
  enter("CModuleShop", params);
  answer(CModuleShop::SELL_ROUTE, R"({"status": 200, "data": []})");
  EXPECT_EQ(called, 1);
  // The function is taken out of the stored parameters once used, which is what keeps a later look
  // at them from running it again.
  EXPECT_TRUE(shop()->enterParam().get("showBefore").isNull());
  // Enough frames for the scene to settle; a call made late, by the push or by the page showing,
  // would raise the count to 2.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(called, 1);
  EXPECT_EQ(shop()->mainView()->page(), ShopMainView::PACKAGES);
  // A value that is no function is left alone.
  CEngine::exitModule("CModuleShop");
  enter("CModuleShop", parse(R"({"showBefore": true})"));
  list(R"({"status": 200, "data": []})");
  // The value true is no function, so it is neither called nor cleared, and the shop still opens.
  EXPECT_TRUE(shop()->enterParam().get("showBefore").truthy());
}

TEST_F(ShopModuleTest, ListOutcomes) {
  struct Case {
    const char* reply;
    bool shown;
    Strings boxes;
  };
  // The status may come as text: "200" counts as success. Packages without a status are refused
  // all the same, and the server's err_msg is shown word for word where there is one.
  const Case cases[] = {
      {R"({"status": "200", "data": [{"id": 1}]})", true, {}},
      // Without the server's text, the general failure text: the shop never closes in silence (a list
      // answered by its status, 201 is the server's, not the channel's).
      {R"({"data": [{"id": 1}]})", false, {"未知错误"}},
      {R"({"status": 500, "err_msg": "shop closed"})", false, {"shop closed"}},
      {R"({"status": 201})", false, {"未知错误"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    session->sent.clear();
    // Message boxes hang on this layer, so emptying it makes boxes() tell of this case alone.
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    enter("CModuleShop");
    list(c.reply);
    EXPECT_EQ(shop()->isEnter(), c.shown);
    EXPECT_EQ(shop()->mainView() != nullptr, c.shown);
    EXPECT_EQ(boxes(), c.boxes);
    // A refused list has already made the shop leave by itself; only the shown case is still
    // entered.
    if (c.shown) CEngine::exitModule("CModuleShop");
    for (int i = 0; i < 5; ++i) frame();
    // Whichever way the case ended, the player has to be back on a display-list layer scene and
    // not on an empty one.
    EXPECT_NE(std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene()), nullptr);
  }
}

TEST_F(ShopModuleTest, AListReplyWithoutItsPackagesLeavesTellingAndWarning) {
  // Refused, empty or of the wrong types: the shop leaves, the player is told, the log names the route.
  const char* replies[] = {R"({})", R"({"status": 200, "data": 7})", R"({"status": 200})",
                           R"({"status": 200, "data": {"id": 1}})", R"({"status": 500})"};
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    session->sent.clear();
    // The captured log is cleared so that a warning naming the route can only come from this
    // reply.
    lines.clear();
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    enter("CModuleShop");
    list(reply);
    EXPECT_FALSE(shop()->isEnter());
    EXPECT_EQ(shop()->mainView(), nullptr);
    EXPECT_EQ(boxes(), Strings{"未知错误"});
    EXPECT_TRUE(warnedNaming(CModuleShop::SELL_ROUTE));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_NE(std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene()), nullptr);
  }
}

TEST_F(ShopModuleTest, LevelFilterRemovesPackagesAboveThePlayersLevel) {
  struct Case {
    int level;
    const char* table;
    Strings kept;
  };
  // Ids come both as numbers and as text, and 10132 is the text one, so the table lookup has to
  // work for either form.
  const char* data = R"([{"id": 10131}, {"id": "10132"}, {"id": 1001}, {"id": 10133}])";
  // At level 20, package 10131 (needs 20) stays because the limit is inclusive, while 10132 (needs
  // 25) goes; at 19 both go. 10133 has no entry and stays. In the last case the keys have another
  // prefix or suffix, and the entry for 1001 hides nothing even at level 1.
  const Case cases[] = {
      {20, R"({"package_10131_level": 20, "package_10132_level": 25})", {"10131", "1001", "10133"}},
      {19, R"({"package_10131_level": 20, "package_10132_level": 25})", {"1001", "10133"}},
      {30, R"({"package_10131_level": 20, "package_10132_level": 25})", {"10131", "10132", "1001", "10133"}},
      {1,
       R"({"other_10131_level": 20, "package_1001_level": 25, "package_10131_desc": 90})",
       {"10131", "10132", "1001", "10133"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    // Parsed anew for each case because removeLocked edits the list it is given.
    rt::Value d = parse(data);
    CModuleShop::removeLocked(d, parse(c.table), c.level);
    EXPECT_EQ(ids(d), c.kept);
  }
}

TEST_F(ShopModuleTest, SecondShopAsksItsOwnListAndHidesLockedPackages) {
  level(5);  // the sample table unlocks 10131 at 5 and 10132 at 12
  enter("CModuleShopB");
  ASSERT_EQ(sentTo(CModuleShop::SELL_ROUTE).size(), 1u);
  // The second shop shares the first one's route and is told apart only by type 2 in the message;
  // the first sends an empty object.
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModuleShop::SELL_ROUTE)[0].msg), R"({"type":2})");
  list(R"({"status": 200, "data": [{"id": 10131}, {"id": 10132}]})");
  auto view = shop("CModuleShopB")->mainView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->moduleName(), "CModuleShopB");
  // At level 5 the package unlocked at 5 stays and the one unlocked at 12 is left out.
  EXPECT_EQ(ids(view->sellData()), Strings{"10131"});
  // The two shops are separate modules with their own views, so opening one must not build the
  // other's.
  EXPECT_EQ(shop()->mainView(), nullptr);
}

TEST_F(ShopModuleTest, FailedOpeningsShowTheirBoxAndUnblock) {
  struct Case {
    const char* shop;
    rt::Value packType;
    const char* reply;
    std::string box;
  };
  // For errcode 2002 the pack type picks the box: 1003 the ticket tip, 1002 the diamond question,
  // 1001 the coin tip, and 5000 none. 10131 asks the diamond question in the second shop only. A
  // leading "? " marks a box that asks a question, as against a plain message.
  const Case cases[] = {
      {"CModuleShop", 1003, R"({"errcode": 2002})", text("NO_TICKET_TIP")},
      {"CModuleShop", "1002", R"({"errcode": 2002})", "? " + text("NO_DIAMOND_TIP")},
      {"CModuleShop", 1001, R"({"errcode": 2002})", text("NO_COIN_TIP")},
      {"CModuleShop", 5000, R"({"errcode": 2002})", ""},
      {"CModuleShop", 10131, R"({"errcode": 2002})", ""},
      {"CModuleShopB", 10131, R"({"errcode": 2002})", "? " + text("NO_DIAMOND_TIP")},
      {"CModuleShop", 1004, R"({"errcode": 11002})", std::string("? ") + CModuleShop::RECHARGE_QUESTION},
      {"CModuleShop", 1002, R"({"errcode": 7, "errmsg": "sold out"})", "sold out"},
      {"CModuleShop", 1002, R"({"errcode": 203})", "连接服务器失败，请检查网络后重试。"},
      // A success without the cards obtained: nothing shown as won, the player told.
      {"CModuleShop", 1002, R"({})", "未知错误"},
      {"CModuleShop", 1001, R"({"errcode": 0, "data": 7, "coin": "x150", "packtype": null})", "未知错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shop) + " " + c.packType.toString() + " " + c.reply);
    VFlashRootNode::o()->aboveLayer()->removeChildren();
    module<ShopCountsStandIn>("CModuleCardCountsCheck")->calls.clear();
    int called = 0;
    // The shop is never entered in this test: opening a package works without its view.
    shop(c.shop)->openCardPackage(
        c.packType, [&](const rt::Value&) { ++called; }, 10);
    EXPECT_TRUE(overlayUp());
    EXPECT_EQ(blocks(), std::vector<bool>{true});
    // The pack type goes out in the form it was given, 1003 as a number and "1002" with its
    // quotes, and the count of 10 goes out as numOpen.
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg),
              R"({"packType":)" + rt::JSON::stringify(c.packType) + R"(,"numOpen":10})");
    answer(CModuleShop::OPEN_ROUTE, c.reply);
    EXPECT_FALSE(overlayUp());
    // One block when the request leaves, one unblock when it fails. Without the second the game
    // would stay blocked after an error.
    EXPECT_EQ(blocks(), (std::vector<bool>{true, false}));
    // An empty text stands for no box at all; passed on as it is, it would make a list holding one
    // empty entry.
    EXPECT_EQ(boxes(), c.box.empty() ? Strings{} : Strings{c.box});
    // The callback belongs to successful openings only, so the replies without usable cards must
    // not reach it either.
    EXPECT_EQ(called, 0);
  }
}

TEST_F(ShopModuleTest, RechargeQuestionYesEntersTheShopOnItsRechargePage) {
  // Opened from outside the shop, so answering yes has to enter the module rather than switch a
  // page. A null callback is accepted.
  shop()->openCardPackage(1004, nullptr, 1);
  answer(CModuleShop::OPEN_ROUTE, R"({"errcode": 11002})");
  auto q = question();
  ASSERT_NE(q, nullptr);
  click(q->confirmBtn());
  // The entry takes some frames to get as far as its list request, which is answered just below.
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_TRUE(shop()->isEnter());
  EXPECT_TRUE(shop()->enterParam().get("showRecharge").truthy());
  list(R"({"status": 200, "data": []})");
  ASSERT_NE(shop()->mainView(), nullptr);
  EXPECT_EQ(shop()->mainView()->page(), ShopMainView::RECHARGE);
}

TEST_F(ShopModuleTest, NoDiamondQuestionSwitchesAnOpenShopToRecharge) {
  enter("CModuleShop");
  list(R"({"status": 200, "data": [{"id": 1002}]})");
  shop()->openCardPackage(1002, nullptr, 1);
  answer(CModuleShop::OPEN_ROUTE, R"({"errcode": 2002})");
  auto q = question();
  ASSERT_NE(q, nullptr);
  // Taken before the answer is clicked: the same scene afterwards shows that the open shop changed
  // its page in place and pushed no second scene.
  auto scene = VUXDirector::o()->runningScene();
  click(q->confirmBtn());
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(shop()->mainView()->page(), ShopMainView::RECHARGE);
  EXPECT_EQ(VUXDirector::o()->runningScene(), scene);
}

TEST_F(ShopModuleTest, SuccessfulOpenings) {
  // coin 150: the coin box comes first, the callback when it is confirmed.
  std::vector<rt::Value> got;
  shop()->openCardPackage(
      1001, [&](const rt::Value& r) { got.push_back(r); }, 1);
  // The reply names its pack type as text although 1001 was asked for as a number.
  answer(CModuleShop::OPEN_ROUTE, R"({"showLuck": true, "data": [3, 4], "coin": 150, "packtype": "1001"})");
  // The flag is static and follows each reply: true here, false after the second opening.
  EXPECT_TRUE(CModuleShop::showLuck);
  EXPECT_TRUE(got.empty());
  auto box = VUXDialogQueue::o()->currentDialog();
  ASSERT_NE(box, nullptr);
  box->close();
  // Stops as soon as the callback has come and gives up after 30 frames, so a callback that never
  // comes fails the next check instead of hanging.
  for (int i = 0; i < 30 && got.empty(); ++i) frame();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].get("coin").toNumber(), 150);
  EXPECT_EQ(blocks(), std::vector<bool>{true});  // the opening sequence unblocks later
  // coin 0: at once; no box.
  shop()->openCardPackage(
      1002, [&](const rt::Value& r) { got.push_back(r); }, 10);
  answer(CModuleShop::OPEN_ROUTE, R"({"showLuck": false, "data": [5], "coin": 0, "packtype": "1002"})");
  // No frame has run since the answer, so the callback came from within the reply's handling.
  EXPECT_EQ(got.size(), 2u);
  EXPECT_FALSE(CModuleShop::showLuck);
  // Packs 1001 and 1002 are not the first recharge gift, so the home screen's button stays.
  EXPECT_EQ(hiddenChargeButtons(), 0);
}

TEST_F(ShopModuleTest, FirstRechargeGiftLeavesTheShopAndTheHomeButton) {
  // Not entered: only the home screen's button goes.
  int called = 0;
  shop()->openCardPackage(
      1004, [&](const rt::Value&) { ++called; }, 1);
  // Without a coin amount there is no box to wait for, and the callback comes at once.
  answer(CModuleShop::OPEN_ROUTE, R"({"data": [7], "packtype": "1004"})");
  EXPECT_EQ(called, 1);
  EXPECT_EQ(hiddenChargeButtons(), 1);
  // Shown: the gift's row goes from the list too.
  enter("CModuleShop");
  list(R"({"status": 200, "data": [{"id": 1001}, {"id": "1004"}, {"id": 1002}]})");
  shop()->openCardPackage("1004", nullptr, 1);
  answer(CModuleShop::OPEN_ROUTE, R"({"data": [7], "packtype": "1004"})");
  // Only the row with id "1004" goes; the others keep their order.
  EXPECT_EQ(ids(shop()->mainView()->sellData()), (Strings{"1001", "1002"}));
  // The count runs on through the test: one from the opening outside the shop and one from this.
  EXPECT_EQ(hiddenChargeButtons(), 2);
}

TEST_F(ShopModuleTest, RechargeAndVipLists) {
  enter("CModuleShop");
  list(R"({"status": 200, "data": []})");
  auto view = shop()->mainView();
  rt::Value got;
  // The callback receives only the reply's data list, while valid and the whole reply go to the
  // view.
  shop()->getRechargePackage([&](const rt::Value& d) { got = d; });
  EXPECT_TRUE(overlayUp());
  answer(CModuleShop::RECHARGE_ROUTE, R"({"valid": true, "rebateStr": "x", "data": [{"rmb": 6}]})");
  EXPECT_FALSE(overlayUp());
  EXPECT_TRUE(view->aliPayValid());
  EXPECT_EQ(view->rebateReply().get("rebateStr").toString(), "x");
  EXPECT_EQ(got.size(), 1u);
  // The VIP list passes no reply to the bonus tip.
  view->refreshRebateTip(nullptr);
  shop()->getVipPackage([&](const rt::Value& d) { got = d; });
  answer(CModuleShop::VIP_ROUTE, R"({"valid": false, "data": [{"vip": 1}, {"vip": 2}]})");
  EXPECT_FALSE(view->aliPayValid());
  EXPECT_TRUE(view->rebateReply().isNull());
  EXPECT_EQ(got.size(), 2u);
  // A failure shows errmsg (the general failure text without one) and calls nothing.
  got = nullptr;
  shop()->getVipPackage([&](const rt::Value& d) { got = d; });
  answer(CModuleShop::VIP_ROUTE, R"({"errcode": 9, "errmsg": "try later"})");
  shop()->getRechargePackage([&](const rt::Value& d) { got = d; });
  answer(CModuleShop::RECHARGE_ROUTE, R"({"errcode": 202})");
  // Both boxes are still up, in the order of the failures. Errcode 202 brought no errmsg, so the
  // connection text stands in for it.
  EXPECT_EQ(boxes(), (Strings{"try later", "连接服务器失败，请检查网络后重试。"}));
  EXPECT_TRUE(got.isNull());
  EXPECT_FALSE(overlayUp());
}

TEST_F(ShopModuleTest, AListReplyWithoutItsListIsToldAndFillsNothing) {
  enter("CModuleShop");
  list(R"({"status": 200, "data": []})");
  struct Case {
    const char* route;
    const char* reply;
  } cases[] = {
      {CModuleShop::RECHARGE_ROUTE, R"({})"},
      {CModuleShop::RECHARGE_ROUTE, R"({"errcode": 0, "valid": "xtrue", "data": 7})"},
      {CModuleShop::VIP_ROUTE, R"({"errcode": 0})"},
      {CModuleShop::VIP_ROUTE, R"({"valid": true, "data": null})"},
  };
  // Each reply lacks a usable list although none carries a failing errcode, so the missing data
  // alone has to lead to the failure box.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.route) + " " + c.reply);
    int calls = 0;
    auto count = [&](const rt::Value&) { ++calls; };
    if (std::string(c.route) == CModuleShop::RECHARGE_ROUTE) shop()->getRechargePackage(count);
    else shop()->getVipPackage(count);
    answer(c.route, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(boxes(), (Strings{"未知错误"}));
    // Closes this case's box, since the next case expects to find exactly one. Other children of
    // the layer are passed over by the cast.
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i))) m->close();
  }
}

TEST_F(ShopModuleTest, AFailedArtLoadTakesTheOverlayDownAndLeaves) {
  LibraryBundle empty;  // no shop art, no GPU art
  // Art loaded by an earlier test would otherwise count as present and the load could not fail.
  forgetLoadedLibraries();
  CEngine::enterModule("CModuleShop");
  until([] { return !shop()->isEnter(); });
  EXPECT_FALSE(overlayUp());
  EXPECT_FALSE(shop()->isEnter());
  EXPECT_EQ(shop()->mainView(), nullptr);
  // The art comes before the list: when it fails, the server is never asked.
  EXPECT_TRUE(sentTo(CModuleShop::SELL_ROUTE).empty());
  EXPECT_TRUE(loggedWith("the shop's art did not load"));
}

TEST_F(ShopModuleTest, AListAfterTheShopWasLeftBuildsNothing) {
  enter("CModuleShop");
  auto scene = VUXDirector::o()->runningScene();
  // Left while the list request is still open, so the reply below reaches a shop that no longer
  // wants it.
  CEngine::exitModule("CModuleShop");
  list(R"({"status": 200, "data": []})");
  EXPECT_FALSE(overlayUp());
  EXPECT_EQ(shop()->mainView(), nullptr);
  // No scene was pushed for the late reply, so the player stays where leaving the shop put them.
  EXPECT_EQ(VUXDirector::o()->runningScene(), scene);
  EXPECT_TRUE(loggedWith("after the shop was left"));
  // Leaving a shop that is not entered changes nothing.
  CEngine::exitModule("CModuleShop");
  EXPECT_EQ(VUXDirector::o()->runningScene(), scene);
}

}  // namespace
