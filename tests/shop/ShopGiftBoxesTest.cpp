// The gift boxes: redeem codes (blank, trimmed, the answers), the issued code with the clipboard, the
// first-recharge claim (the box goes before the request; the capacity check unblocked after the cards'
// box), the new-player box, and the service the other features pop them through.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShopFixture.h"
#include "rt/Clipboard.h"
#include "shop/ShopGiftBoxes.h"
#include "ui/ShopServices.h"
#include "ui/VUXDialogQueue.h"

namespace {

using Strings = std::vector<std::string>;

// Gift boxes sit directly on the above layer, which message and question boxes share. The tests
// therefore recognise a gift box by its parent, and clear the layer by child index between steps
// so that boxes() lists only the latest texts.
class ShopGiftBoxesTest : public ShopTest {
 protected:
  // A closed box has left the layer, so the comparison fails, while the test's shared pointer
  // keeps the box alive and its fields readable.
  static bool onScreen(const std::shared_ptr<ShopGiftBox>& box) {
    return box->parent() == VFlashRootNode::o()->aboveLayer().get();
  }
  static std::shared_ptr<fl::DisplayObject> part(const std::shared_ptr<ShopGiftBox>& box, const char* name) {
    return box->content()->getChildByName(name);
  }
};

// One box serves the whole table: it stays open after each answer and keeps the typed text, so the
// player can correct a code and try again.
TEST_F(ShopGiftBoxesTest, RedeemCodes) {
  auto box = DHMBox::pop();
  ASSERT_TRUE(onScreen(box));
  EXPECT_EQ(box->dhmTxt()->text(), "");
  EXPECT_EQ(box->dhmTxt()->type(), "input");
  struct Case {
    const char* typed;
    const char* sent;   // null: nothing sent
    const char* reply;  // the server's answer
    Strings shown;
  };
  // The server's errmsg wins over msg: the row with errcode 3 carries both and shows the former. A
  // success with no msg shows nothing, and a failure without text still has to show some message.
  const Case cases[] = {
      {"   ", nullptr, nullptr, {}},
      {"", nullptr, nullptr, {}},
      {"  AB12 ", R"({"keyid":"AB12"})", R"({"errcode": 0})", {}},
      {"AB12", R"({"keyid":"AB12"})", R"({"msg": "兑换成功"})", {"兑换成功"}},
      {"ZZ", R"({"keyid":"ZZ"})", R"({"errcode": 3, "errmsg": "兑换码无效", "msg": "x"})", {"兑换码无效"}},
      // No text of the server's, or no answer: the connection-failure text, never a silent tap.
      {"ZZ", R"({"keyid":"ZZ"})", R"({"errcode": 500})", {"未知错误"}},
      {"ZZ", R"({"keyid":"ZZ"})", R"({"errcode": 203})", {"连接服务器失败，请检查网络后重试。"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared for each row, so the size check below means exactly one request for this tap, or
    // none for a blank code.
    session->sent.clear();
    box->dhmTxt()->setText(c.typed);
    click(part(box, "dhmBtn"));
    const auto sent = sentTo(DHMBox::ROUTE);
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (!c.sent) continue;
    // Trimming applies to the request only: "  AB12 " goes out as AB12, while the field is checked
    // further down to still hold the spaces.
    EXPECT_EQ(rt::JSON::stringify(sent[0].msg), c.sent);
    // The loading overlay covers the time between request and answer; the check after the answer
    // shows that failures take it down as well.
    EXPECT_TRUE(overlayUp());
    answer(DHMBox::ROUTE, c.reply);
    EXPECT_FALSE(overlayUp());
    EXPECT_EQ(boxes(), c.shown);
    EXPECT_TRUE(onScreen(box));
    EXPECT_EQ(box->dhmTxt()->text(), c.typed);
    // Child 0 is the redeem box itself, which the next row needs. Removing index 1 again and again
    // takes off whatever lies above it, as later children move down each time.
    for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 1;) layer->removeChildAt(1);
  }
  EXPECT_FALSE(loggedWith("AB12"));
  click(part(box, "cancelBtn"));
  EXPECT_FALSE(onScreen(box));
}

// The box asks for its code as it pops, without a tap, so each answer here follows directly on
// pop. Three boxes cover a refusal with text, one without, and a code that arrives.
TEST_F(ShopGiftBoxesTest, IssuedCodeAndTheClipboard) {
  auto& clipboard = rt::Clipboard::generalClipboard();
  // A known old value makes the failed copy visible: with no code issued, copyBtn still writes its
  // empty field, so the clipboard goes from "old" to "".
  clipboard.setText("old");
  auto failed = SBMBox::pop();
  ASSERT_EQ(sentTo(SBMBox::ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(SBMBox::ROUTE)[0].msg), "{}");
  answer(SBMBox::ROUTE, R"({"errcode": 500, "errmsg": "暂无专属码"})");
  EXPECT_EQ(boxes(), Strings{"暂无专属码"});
  EXPECT_EQ(failed->sbmTxt()->text(), "");
  click(part(failed, "copyBtn"));
  EXPECT_EQ(clipboard.text(), "");
  EXPECT_TRUE(onScreen(failed));
  click(part(failed, "sbmBtn"));
  EXPECT_FALSE(onScreen(failed));
  // The gift box is already closed, so the whole layer can go, from index 0. The first refusal's
  // message would otherwise still be listed by boxes() in the next check.
  for (auto layer = VFlashRootNode::o()->aboveLayer(); layer->numChildren() > 0;) layer->removeChildAt(0);
  // Without the server's text, the connection-failure text.
  session->sent.clear();
  auto unanswered = SBMBox::pop();
  answer(SBMBox::ROUTE, R"({"errcode": 202})");
  EXPECT_EQ(boxes(), Strings{"连接服务器失败，请检查网络后重试。"});
  EXPECT_EQ(unanswered->sbmTxt()->text(), "");
  click(part(unanswered, "sbmBtn"));

  session->sent.clear();
  auto box = SBMBox::pop();
  answer(SBMBox::ROUTE, R"({"sbm": "KS-7731-Q"})");
  EXPECT_EQ(box->sbmTxt()->text(), "KS-7731-Q");
  click(part(box, "copyBtn"));
  EXPECT_EQ(clipboard.text(), "KS-7731-Q");
  EXPECT_TRUE(onScreen(box));
  EXPECT_FALSE(loggedWith("KS-7731-Q"));
}

// Follows one claim through its order: box closed, request sent with the capacity check blocked,
// cards shown, check released. A refusal then takes the other path.
TEST_F(ShopGiftBoxesTest, FirstRechargeClaimClosesFirstThenShowsTheCards) {
  auto box = FirstChargeBox::pop();
  click(part(box, "doBtn"));
  EXPECT_FALSE(onScreen(box));
  ASSERT_EQ(sentTo(CModuleShop::OPEN_ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(CModuleShop::OPEN_ROUTE)[0].msg), R"({"packType":1004,"numOpen":1})");
  EXPECT_EQ(blocks(), std::vector<bool>{true});
  answer(CModuleShop::OPEN_ROUTE, R"({"data": [10011, 10021], "packtype": "1004"})");
  auto cards = VUXDialogQueue::o()->currentDialog();
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(hiddenChargeButtons(), 1);
  // Still one entry: the arrival of the cards does not release the check, only confirming them
  // does.
  EXPECT_EQ(blocks(), std::vector<bool>{true});
  // One box a card: the last one's confirm unblocks.
  ASSERT_TRUE(until([&] {
    // The condition does the work here: each turn closes the dialog in front, so the two cards of
    // the answer are confirmed one after the other until the second call to toBlock is recorded.
    if (auto d = VUXDialogQueue::o()->currentDialog()) d->close();
    return blocks().size() == 2;
  }));
  EXPECT_EQ(blocks(), (std::vector<bool>{true, false}));

  // A refused claim (never recharged) leaves no gift box behind, only the question.
  auto again = FirstChargeBox::pop();
  click(part(again, "doBtn"));
  answer(CModuleShop::OPEN_ROUTE, R"({"errcode": 11002})");
  EXPECT_FALSE(onScreen(again));
  // Compares the whole list, so it also proves that errcode 11002 brings no plain message box next
  // to the question.
  EXPECT_EQ(boxes(), Strings{std::string("? ") + CModuleShop::RECHARGE_QUESTION});
}

// Each pop makes a new box instead of reusing an open one, so two can be up at once and closing
// one must leave the other.
TEST_F(ShopGiftBoxesTest, NewPlayerBoxAndTheService) {
  auto one = NewerGiftBox::pop();
  auto two = NewerGiftBox::pop();
  EXPECT_NE(one, two);
  EXPECT_TRUE(onScreen(one) && onScreen(two));
  EXPECT_NE(one->content()->getChildByName("txt14"), nullptr);
  click(part(one, "closeBtn"));
  EXPECT_FALSE(onScreen(one));
  EXPECT_TRUE(onScreen(two));
  // The other features pop the boxes through the service.
  installGiftBoxes();
  auto layer = VFlashRootNode::o()->aboveLayer();
  // The second new-player box is still on the layer, so positions are counted from here and not
  // from zero; the service's boxes then follow in the order of the calls.
  const int before = layer->numChildren();
  GiftBoxes::service().popDHM();
  GiftBoxes::service().popFirstCharge();
  ASSERT_EQ(layer->numChildren(), before + 2);
  EXPECT_NE(std::dynamic_pointer_cast<DHMBox>(layer->getChildAt(before)), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<FirstChargeBox>(layer->getChildAt(before + 1)), nullptr);
}

}  // namespace
