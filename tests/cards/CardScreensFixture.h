// Fixture of the deck overview's and the card library's tests: the deck editor's fixture (art, scenes,
// recorded card detail, scripted session) plus the sample art of both screens, and helpers to open
// either screen and tap its parts.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CardEditFixture.h"
#include "cards/CModuleCardCountsCheck.h"
#include "cards/CModuleCardGroup.h"
#include "cards/CModuleCardLib.h"
#include "cards/CardGroupMainView.h"
#include "cards/CardLibraryList.h"
#include "cards/CardLibraryView.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/MovieClip.h"
#include "rewards/RewardBoxCard.h"
#include "guide/GuideManager.h"

class CardScreensTest : public CardEditTest {
 protected:
  void SetUp() override {
    CardEditTest::SetUp();
    for (const char* f : {"card_group.swf", "card_lib.swf"}) bundle->copySample(f);
    // The four small-card borders the overview waits for.
    std::filesystem::create_directories(bundle->root() / "asset" / "media");
    for (const char* f : {"smallCardBorder_1.png", "smallCardBorder_3.png", "smallCardBorder_4.png", "smallCardBorder_5.png"})
      std::filesystem::copy_file(LibraryBundle::builtBundle() / "asset" / "media" / f, bundle->root() / "asset" / "media" / f,
                                 std::filesystem::copy_options::overwrite_existing);
    forgetLoadedLibraries();
    bool done = false;
    CClass::loadSwf({"card.swf", "guidepig.swf", "card_selector.swf", "msgbox.swf", "card_edit.swf", "card_group.swf",
                     "card_lib.swf"},
                    nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
    CModuleCardCountsCheck::cardCapacity(200);
    session->sent.clear();
  }
  void TearDown() override {
    for (const char* m : {"CModuleCardLib", "CModuleCardGroup"})
      if (CEngine::sharedEngine()->moduleManager()->getModule(m)->isEnter()) CEngine::exitModule(m);
    GuideManager::inst()->unlock();
    CModuleCardCountsCheck::cardCapacity(200);
    CardEditTest::TearDown();
  }

  static std::shared_ptr<CModuleCardGroup> groupModule() {
    return std::static_pointer_cast<CModuleCardGroup>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardGroup"));
  }
  static std::shared_ptr<CModuleCardLib> libModule() {
    return std::static_pointer_cast<CModuleCardLib>(CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardLib"));
  }
  static std::shared_ptr<CardGroupMainView> group() { return groupModule()->view(); }
  static std::shared_ptr<CardLibraryView> lib() { return libModule()->view(); }

  // Enters the deck overview and answers its card request; the screen is built.
  void openGroup(const rt::Value& cards) {
    CEngine::enterModule("CModuleCardGroup");
    advance(50);
    answer(CModuleCardGroup::CARDS_ROUTE, rt::Value::object({{"allcards", cards}}));
    for (int i = 0; i < 8; ++i) advance(0);
    advance(10);
  }
  // Enters the card library and answers its two requests; the screen is built.
  void openLib(const rt::Value& cards) {
    CEngine::enterModule("CModuleCardLib");
    answer(CModuleCardLib::CARDS_ROUTE, rt::Value::object({{"allcards", cards}}));
    answer(CModuleCardLib::DECKS_ROUTE, decksReply);
    advance(10);
  }
  static fl::Point centre(const std::shared_ptr<fl::DisplayObject>& o) {
    auto r = o->getBounds(fl::Stage::main().get());
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void tapOn(const std::shared_ptr<fl::DisplayObject>& o) {
    ASSERT_TRUE(o);
    fl::Point p = centre(o);
    click(p.x, p.y);
    advance(1);
  }
  // The texts of the message boxes still open on the root's above layer, oldest first.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = 0; i < layer->numChildren(); ++i)
      if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i)); m && !m->closed() && m->content())
        if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
    return out;
  }
  // Closes every open box on the root's above layer (as the player's taps would) and lets them go.
  void closeBoxes() {
    advance(1000);
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;) {
      auto c = layer->getChildAt(i);
      if (auto m = std::dynamic_pointer_cast<MessageBox>(c); m && !m->closed()) m->close();
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(c); q && !q->closed()) q->close();
      if (auto r = std::dynamic_pointer_cast<RewardBoxCard>(c)) {
        fl::Point p = centre(r);
        tapAt(p.x, p.y);
      }
    }
    advance(1000);
  }
  static std::shared_ptr<QuestionBox> question() {
    auto layer = VFlashRootNode::o()->aboveLayer();
    for (int i = layer->numChildren(); i-- > 0;)
      if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed()) return q;
    return nullptr;
  }
  static std::string questionText() {
    auto q = question();
    auto t = q && q->content() ? q->content()->getChild<fl::TextField>("msg") : nullptr;
    return t ? t->text() : "";
  }
  // A log line holds part.
  bool mentions(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
  static std::string text(const std::string& key, const rt::Value& p = nullptr) {
    return CToolLanguage::o()->getLanguageString(key, p);
  }
};
