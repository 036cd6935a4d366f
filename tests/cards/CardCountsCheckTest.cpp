// The card-capacity check over the scripted request channel.
#include <string>

#include "CardsFixture.h"
#include "LibraryStandIn.h"
#include "cards/CModuleCardCountsCheck.h"
#include "data/CardCountsCheckService.h"
#include "kernel/CModuleManager.h"

namespace {

// Plays the server's side by hand: entering the check sends a card request, the scripted reply
// sets the capacity and card count, and a redirect shows as one more entry of the library module.
// Pushes are a second path to the same redirect, held while blocked. The capacity outlives a
// single reply and entry counts add up, so repeated scenarios reset the one and compare the other
// with an earlier value. The library is left between redirects, since a push while it is entered
// adds no entry.
constexpr const char* kCheck = "CModuleCardCountsCheck";
constexpr const char* kLibrary = "CModuleCardLib";

class CardCountsCheckTest : public CardsTest {
 protected:
  void SetUp() override {
    CardsTest::SetUp();
    LibraryStandIn::install();
  }
  static std::shared_ptr<CModuleCardCountsCheck> check() {
    return std::dynamic_pointer_cast<CModuleCardCountsCheck>(CEngine::sharedEngine()->moduleManager()->getModule(kCheck));
  }
  static bool overlayUp() {
    return CEngine::sharedEngine()->moduleManager()->getModule("CModuleNetworkLoading")->isEnter();
  }
  // Enters the check and answers its card request with reply.
  void enterWith(const std::string& reply) {
    CEngine::enterModule(kCheck);
    // The asserts stop this helper before a reply goes to the wrong request; they don't end the
    // calling test.
    ASSERT_TRUE(overlayUp());
    ASSERT_EQ(session->sent.back().route, CModuleCardCountsCheck::ROUTE);
    EXPECT_EQ(rt::JSON::stringify(session->sent.back().msg), "{}");
    // The reply is handled within this call, so the overlay can be checked without advancing time.
    session->replyLast(rt::JSON::parse(reply));
    EXPECT_FALSE(overlayUp());
  }
  // cards(2) gives [{"cardorderid":1},{"cardorderid":2}], and cards(0) an empty array.
  static std::string cards(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) out += (i ? ",{\"cardorderid\":" : "{\"cardorderid\":") + std::to_string(i + 1) + "}";
    return out + "]";
  }
  void push() { session->push(CModuleCardCountsCheck::PUSH, rt::Value::object()); }
  void leaveLibrary() { CEngine::exitModule(kLibrary); }
};

TEST_F(CardCountsCheckTest, TheReplySetsTheCapacityAndRedirectsOnlyAboveIt) {
  struct Case {
    const char* name;
    std::string reply;
    uint32_t capacity;
    size_t entries;
  } cases[] = {
      {"150 of 160", R"({"cardcap": 150, "allcards": )" + cards(160) + "}", 150, 1},
      {"200 of 200", R"({"cardcap": 200, "allcards": )" + cards(200) + "}", 200, 0},
      {"cardcap 0 below the kept capacity", R"({"cardcap": 0, "allcards": )" + cards(150) + "}", 200, 0},
      {"cardcap 0 above the kept capacity", R"({"cardcap": 0, "allcards": )" + cards(201) + "}", 200, 1},
      {"no cardcap", R"({"allcards": )" + cards(300) + "}", 200, 0},
      {"cardcap -5", R"({"cardcap": -5, "allcards": )" + cards(300) + "}", 200, 0},
      {"cardcap text", R"({"cardcap": "lots", "allcards": )" + cards(300) + "}", 200, 0},
      {"cardcap too big", R"({"cardcap": 1e20, "allcards": )" + cards(300) + "}", 200, 0},
      {"failed", R"({"errcode": 500, "cardcap": 1, "allcards": )" + cards(300) + "}", 200, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the default, 200, so a rejected cardcap shows as an unchanged 200. An
    // absent or invalid one also prevents the redirect, even with 300 cards, whereas 0 keeps the
    // capacity and still compares: 201 cards redirect, 150 don't.
    CModuleCardCountsCheck::cardCapacity(CModuleCardCountsCheck::DEFAULT_CAPACITY);
    size_t before = entries(kLibrary);
    enterWith(c.reply);
    EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), c.capacity);
    EXPECT_EQ(entries(kLibrary) - before, c.entries);
    leaveLibrary();
  }
  EXPECT_TRUE(logged("CModuleCardCountsCheck: cardcap -5 is no capacity: ignored"));
  // A reply without an array keeps the last count.
  enterWith(R"({"cardcap": 100})");
  // 300 is the size of the last arrays sent in the loop; the capacity still moves from 200 to 100
  // without an array.
  EXPECT_EQ(check()->cardNums(), 300u);
  EXPECT_EQ(CModuleCardCountsCheck::cardCapacity(), 100u);
}

TEST_F(CardCountsCheckTest, PushesRedirectAtOnceOrOnceWhenUnblocked) {
  CEngine::enterModule(kCheck);
  // No cards are owned, so the library entries counted below come from pushes.
  session->replyLast(rt::JSON::parse(R"({"cardcap": 200, "allcards": []})"));
  // Blocked: the push waits; unblocking enters once; unblocking again does nothing.
  CardCountsCheckService::toBlock(true);
  push();
  EXPECT_EQ(entries(kLibrary), 0u);
  CardCountsCheckService::toBlock(false);
  EXPECT_EQ(entries(kLibrary), 1u);
  leaveLibrary();
  CardCountsCheckService::toBlock(false);
  EXPECT_EQ(entries(kLibrary), 1u);
  // Unblocked: at once, and a later block and unblock owe nothing.
  push();
  EXPECT_EQ(entries(kLibrary), 2u);
  leaveLibrary();
  CardCountsCheckService::toBlock(true);
  CardCountsCheckService::toBlock(false);
  EXPECT_EQ(entries(kLibrary), 2u);
  // While the library is entered, no second entry.
  push();
  EXPECT_EQ(entries(kLibrary), 3u);
  // The library wasn't left after the third entry, so this push finds it entered and the count
  // stays at 3.
  push();
  EXPECT_EQ(entries(kLibrary), 3u);
  EXPECT_TRUE(CardCountsCheckService::unreceived().empty());
}

TEST_F(CardCountsCheckTest, AfterDestroyPushesAreIgnored) {
  CEngine::enterModule(kCheck);
  session->replyLast(rt::JSON::parse(R"({"allcards": []})"));
  CEngine::exitModule(kCheck);
  CEngine::destroyModule(kCheck);
  push();
  EXPECT_EQ(entries(kLibrary), 0u);
  // Entered again: listening again, once.
  CEngine::enterModule(kCheck);
  // The new card request is still unanswered here, so the push alone causes the redirect.
  push();
  EXPECT_EQ(entries(kLibrary), 1u);
}

TEST_F(CardCountsCheckTest, WithoutACheckTheBlockCallsAreKept) {
  // With no check registered to take the call, its flag lands in unreceived(), here a single true.
  CEngine::sharedEngine()->moduleManager()->unregister(rt::Value(kCheck));
  CardCountsCheckService::toBlock(true);
  EXPECT_EQ(CardCountsCheckService::unreceived(), (std::vector<bool>{true}));
}

}  // namespace
