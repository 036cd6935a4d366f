// Fixture of the profile tests: the screens' common start (no GPU engine) with the profile, editor, card
// and box art, and the own account in "CDataUserInfo".
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MessageBox.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEventBus.h"
#include "profile/CModulePlayerInfo.h"
#include "profile/PlayerInfoView.h"
#include "rt/Json.h"
#include "support/ScreenFixture.h"

// Tests enter the module, let the clock bring the art, and play the server by replying to requests
// recorded in session. The helpers look up the module and its view afresh on each call, so they
// follow a replaced view.
class ProfileTest : public ScreenTest {
 protected:
  static constexpr const char* OWN_UID = "2851";
  void SetUp() override {
    Start start;
    start.tables = {"lang_cn", "xdata", "cardbase", "playerLevelup", "servers"};
    start.samples = {"player_info.swf", "sig_edit.swf", "cardshow.swf", "card.swf", "msgbox.swf", "card_selector.swf"};
    start.gpu = false;
    startScreens(start);
    // A fatal failure inside startScreens returns only from that call, so it is checked here
    // before anything relies on the screens.
    if (HasFatalFailure()) return;
    advance(990);
    CEngine::setData("CDataUserInfo", rt::JSON::parse(std::string(R"({"uid": ")") + OWN_UID +
                                                      R"(", "nickname": "老王", "diamond": 5000, "gender": 0,
                                                          "headpic": "card_head_1011.png"})"));
    // Requests sent during the start are dropped, so sentTo and its counts cover the test's own
    // requests only.
    session->sent.clear();
  }
  void TearDown() override {
    // A test may have left these modules itself, so only those still entered are left here, while
    // the session and screens still exist.
    for (const char* m : {CModulePlayerInfo::NAME, "CModuleEditSignature", "CModuleScrollSelector"})
      if (entered(m)) CEngine::exitModule(m);
    advance(1000);
    CToolLanguage::resetInstance();
    ScreenTest::TearDown();
  }
  static std::shared_ptr<CModulePlayerInfo> profileModule() { return module<CModulePlayerInfo>(CModulePlayerInfo::NAME); }
  static std::shared_ptr<PlayerInfoView> view() { return profileModule()->view(); }
  // False also for a name that has no module.
  static bool entered(const std::string& name) { return module(name) && module(name)->isEnter(); }
  static bool overlay() { return entered("CModuleNetworkLoading"); }
  // Copies in the order of sending, so back() is the newest.
  std::vector<FakeSessionClient::Sent> sentTo(const std::string& route) const {
    std::vector<FakeSessionClient::Sent> out;
    for (const auto& s : session->sent)
      if (s.route == route) out.push_back(s);
    return out;
  }
  // Answers the newest request of route.
  bool answer(const std::string& route, const char* json) {
    auto sent = newestOn(route);
    return sent && session->reply(sent->id, rt::JSON::parse(json));
  }
  // The own account reply with extra keys for the account object.
  static std::string accountReply(const std::string& fields) {
    return std::string(R"({"accountInfo": {")") + OWN_UID + R"(": {"uid": ")" + OWN_UID + "\"" +
           (fields.empty() ? "" : ", " + fields) + "}}}";
  }
  // Enters the profile and answers its account request; the art arrives with the loop.
  void open(const std::string& fields = R"("level": 9, "exp": 6500, "titleid": 3, "nickname": "老王")",
            const rt::Value& params = nullptr) {
    CEngine::enterModule(CModulePlayerInfo::NAME, params);
    advance(10);
    ASSERT_TRUE(answer(CModulePlayerInfo::INFO_ROUTE, accountReply(fields).c_str()));
    advance(10);
    ASSERT_TRUE(view()) << logText();
    advance(10);
  }
  std::string logText() const {
    std::string out;
    for (const auto& m : messages()) out += m + "\n";
    return out;
  }
  static void closeBoxes() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    // Runs from the top down because a removal shifts the later children: with boxes at 1 and 2,
    // removing 1 first would move the other to 1 and an upward loop would miss it.
    for (int i = layer->numChildren() - 1; i >= 0; --i)
      if (std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)) ||
          std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)))
        layer->removeChildAt(i);
  }
  // Sends the event to the object itself without any hit test, so position, covering objects and
  // visibility play no part.
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static std::shared_ptr<fl::DisplayObject> child(const std::string& name) {
    return view()->content()->getChild<fl::DisplayObject>(name);
  }
  static std::string field(const std::string& name) {
    auto t = view()->content()->getChild<fl::TextField>(name);
    // The marker tells a missing field from one whose text is empty.
    return t ? t->text() : "<none>";
  }
  static std::string text(const std::string& key, const rt::Value& params = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, params);
  }
};
