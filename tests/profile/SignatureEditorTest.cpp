// The signature editor: where it lies, what it sends and announces, refusals, the guard, the input limit
// and the two-step cancel after a focus loss.
#include "kernel/ChatUtil.h"
#include "profile/CModuleEditSignature.h"
#include "ProfileFixture.h"

namespace {

class SignatureEditorTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    ChatUtil::load("傻瓜|笨蛋");
    listener = gpu::EventListener([this](gpu::Event& e) { announced.push_back(e.data().toString()); });
    CEventBus::sharedBus()->addEventListener("KUserSignatureUpdate", listener);
  }
  void TearDown() override {
    CEventBus::sharedBus()->removeEventListener("KUserSignatureUpdate", listener);
    ChatUtil::reset();
    ProfileTest::TearDown();
  }
  static std::shared_ptr<CModuleEditSignature> editor() { return module<CModuleEditSignature>(CModuleEditSignature::NAME); }
  static std::shared_ptr<SigEidtView> editorView() { return editor()->view(); }
  void openEditor(const rt::Value& text) {
    CEngine::enterModule(CModuleEditSignature::NAME, text);
    advance(10);
    ASSERT_TRUE(editorView());
  }
  void ok() { click(editorView()->content()->getChild<fl::DisplayObject>("okBtn")); }
  void cancel() { click(editorView()->content()->getChild<fl::DisplayObject>("cancelBtn")); }

  gpu::EventListener listener;
  std::vector<std::string> announced;
};

TEST_F(SignatureEditorTest, OkSendsTheMaskedTextAndAnnouncesTheTypedOne) {
  openEditor(rt::Value("旧签名"));
  // On the running plain display-list scene's above layer.
  EXPECT_EQ(editorView()->parent(), base->aboveLayer().get());
  EXPECT_EQ(editorView()->inputText()->text(), "旧签名");
  EXPECT_EQ(editorView()->inputText()->maxChars(), 30);
  EXPECT_EQ(editorView()->inputText()->type(), "input");
  editorView()->inputText()->setText("你是傻瓜吗");
  ok();
  EXPECT_EQ(editorView()->content()->parent(), nullptr);
  EXPECT_TRUE(overlay());
  ASSERT_EQ(sentTo(SigEidtView::ROUTE).size(), 1u);
  EXPECT_EQ(rt::JSON::stringify(sentTo(SigEidtView::ROUTE)[0].msg), R"({"signature":"你是**吗"})");
  ASSERT_TRUE(answer(SigEidtView::ROUTE, R"({"errcode": 0})"));
  EXPECT_FALSE(overlay());
  EXPECT_EQ(announced, std::vector<std::string>{"你是傻瓜吗"});
  EXPECT_FALSE(entered(CModuleEditSignature::NAME));
  EXPECT_FALSE(editorView());

  // A new entry starts from a fresh view; an empty parameter is an empty field.
  openEditor(nullptr);
  EXPECT_EQ(editorView()->inputText()->text(), "");
}

TEST_F(SignatureEditorTest, ARefusalOrNoAnswerClosesWithoutAnnouncing) {
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
  } cases[] = {{R"({"errcode": 500, "errmsg": "签名含有敏感词"})", {"签名含有敏感词"}},
               // No text of the server's: the standard text, the player is never left guessing.
               {R"({"errcode": 203})", {"连接服务器失败，请检查网络后重试。"}},
               {R"({"errcode": 500})", {"未知错误"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    openEditor(rt::Value("a"));
    ok();
    ASSERT_TRUE(answer(SigEidtView::ROUTE, c.reply));
    EXPECT_FALSE(entered(CModuleEditSignature::NAME));
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(boxes(), c.boxes);
    closeBoxes();
  }
  // Without a server answer the channel's own time-out (203) closes the editor before the guard.
  openEditor(rt::Value("b"));
  ok();
  advance(SigEidtView::GUARD_MS + 10);
  EXPECT_FALSE(entered(CModuleEditSignature::NAME));
  EXPECT_FALSE(overlay());
  EXPECT_TRUE(announced.empty());
}

TEST_F(SignatureEditorTest, AfterAFocusLossTheFirstCancelOnlyClearsTheMark) {
  struct Case {
    bool focusLost;
    int cancelsToClose;
  } cases[] = {{false, 1}, {true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focusLost);
    openEditor(rt::Value("x"));
    if (c.focusLost) {
      rt::Event e("focusOut");
      editorView()->inputText()->dispatchEvent(e);
    }
    for (int i = 1; i < c.cancelsToClose; ++i) {
      cancel();
      EXPECT_TRUE(entered(CModuleEditSignature::NAME));
    }
    cancel();
    EXPECT_FALSE(entered(CModuleEditSignature::NAME));
    EXPECT_TRUE(sentTo(SigEidtView::ROUTE).empty());
  }
}

}  // namespace
