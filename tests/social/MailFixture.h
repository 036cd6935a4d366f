// Fixture of the mailbox tests: the friends fixture with the mailbox art, the real mailbox module, a
// fresh mail controller, the player's own records and the local wall clock at 09:00 on 2026-05-11.
#pragma once

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "SocialFixture.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"
#include "rt/System.h"
#include "social/CModuleMail.h"
#include "social/MailContentView.h"
#include "social/MailController.h"
#include "social/MailMainView.h"
#include "social/MailViews.h"
#include "social/MailWriteView.h"
#include "ui/CReuseScrollGrid.h"

class MailboxFixture : public SocialTest {
 protected:
  void SetUp() override {
    SocialTest::SetUp();
    bundle->copySample("mail.swf");
    for (const char* t : {"cardbase", "playerLevelup"}) loadContentTable(t);
    install<CModuleMail>(CModuleMail::NAME);
    MailController::resetInstance();
    rt::setWallClock([] { return rt::localTimeMs(2026, 4, 11, 9, 0); });
    CEngine::setData("CDataUserInfo",
                     rt::Value::object({{"nickname", "我自己"}, {"headpic", "card_head_101.png"}, {"level", 12}}));
    CEngine::setData("CDataUserVipInfo", rt::Value::object({{"viplevel", 2}}));
  }
  void TearDown() override {
    if (entered(CModuleMail::NAME)) CEngine::exitModule(CModuleMail::NAME);
    for (auto& q : questions()) q->removeFromParent(true);
    closeBoxes();
    MailController::resetInstance();
    rt::setWallClock(nullptr);
    SocialTest::TearDown();
  }
  static std::shared_ptr<CModuleMail> mailModule() { return module<CModuleMail>(CModuleMail::NAME); }
  static std::shared_ptr<MailMainView> view() { return mailModule()->mailView(); }
  static std::shared_ptr<MailListView> list() { return view()->mailListView(); }
  static std::shared_ptr<MailContentView> reader() { return view()->mailContentView(); }
  static std::shared_ptr<MailWriteView> writer() { return view()->mailWriteView(); }
  static std::shared_ptr<MailFriendListView> picker() { return view()->mailFriendListView(); }

  // Enters on the list route and answers the fetch with that reply.
  void open(const std::string& mails) {
    CEngine::enterModule(CModuleMail::NAME);
    advance(10);
    ASSERT_FALSE(sentTo(MailController::LIST_ROUTE).empty());
    ASSERT_TRUE(session->replyLast(rt::JSON::parse(mails)));
    advance(1000);
    ASSERT_TRUE(view());
  }
  // Enters on the writer's route with that recipient.
  void openWriter(const rt::Value& recipient) {
    CEngine::enterModule(CModuleMail::NAME, rt::Value::object({{"route", "write"}, {"data", recipient}}));
    advance(1000);
    ASSERT_TRUE(view());
  }
  // Which panels show: l(ist), r(eader), w(riter), p(icker), then g when the figure and b when the
  // bottom bar are visible.
  static std::string panels() {
    std::string out;
    auto v = view();
    if (v->mailListView()->ui()->visible()) out += "l";
    if (v->mailContentView()->ui()->visible()) out += "r";
    if (v->mailWriteView()->ui()->visible()) out += "w";
    if (v->mailFriendListView()->ui()->visible()) out += "p";
    if (v->girlMC()->visible()) out += "g";
    if (v->bottomBarMc()->visible()) out += "b";
    return out;
  }
  // The list's rows on show, in list order.
  static std::vector<std::shared_ptr<MailListItem>> rows() {
    std::vector<std::shared_ptr<MailListItem>> out;
    for (const auto& u : list()->mailList()->units())
      if (auto item = std::dynamic_pointer_cast<MailListItem>(u); item && item->visible() && MailData::of(item->data())) out.push_back(item);
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->index() < b->index(); });
    return out;
  }
  static std::shared_ptr<MailListItem> row(int orderId) {
    for (const auto& r : rows())
      if (MailData::of(r->data())->mailOrderId().toInt() == orderId) return r;
    return nullptr;
  }
  static int frame(const std::shared_ptr<fl::MovieClip>& clip) { return clip ? clip->currentFrame() : 0; }
  static void click(const std::shared_ptr<fl::DisplayObject>& o) {
    fl::MouseEvent e(fl::MouseEvent::CLICK);
    o->dispatchEvent(e);
  }
  static std::vector<std::shared_ptr<QuestionBox>> questions() {
    std::vector<std::shared_ptr<QuestionBox>> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) out.push_back(q);
    return out;
  }
  static std::string ticks(const rt::Value& mails) {
    std::string out;
    for (const auto& e : mails.items()) out += MailData::of(e)->checked() ? "x" : ".";
    return out;
  }
  static std::string orderIds(const rt::Value& mails) {
    std::string out;
    for (const auto& e : mails.items()) out += (out.empty() ? "" : ",") + MailData::of(e)->mailOrderId().toString();
    return out;
  }
};

// Local times of 2026-05-11 (the fixture's day) and the day before as the server's ISO texts.
inline std::string isoAt(int day, int hours, int minutes) {
  double ms = rt::localTimeMs(2026, 4, day, hours, minutes);
  time_t s = static_cast<time_t>(ms / 1000);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&s));
  return out;
}
