// Fixture of the card detail's tests: the game registrations, the GPU engine and the display root on
// the main stage with its stage hub, the card, level, group and text tables, the packed sample art of
// the card faces, the detail screen, the guide pictures and the boxes, a plain layer scene running, and
// the upgrade feature unlocked. The detail module is left after each test.
#pragma once

#include <memory>
#include <vector>
#include <optional>
#include <string>

#include "assets/CClass.h"
#include "data/ButtonService.h"
#include "data/Card.h"
#include "data/CardDataManager.h"
#include "data/GuideService.h"
#include "detail/CModuleCardShow.h"
#include "detail/CardShowView.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "game/Registrations.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CToolLanguage.h"
#include "rt/Http.h"
#include "support/RecordedSounds.h"
#include "support/ContentTables.h"
#include "support/GpuEngine.h"
#include "support/LibraryBundle.h"
#include "support/LoadedLibraries.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

// The interface sounds.
struct DetailSounds : RecordedSounds {
  DetailSounds() : RecordedSounds({"s_click", "s_close", "s_open"}) {}
};

class DetailTest : public GpuEngineTest {
 protected:
  static void SetUpTestSuite() { installGameRegistrations(); }
  void SetUp() override {
    CEngine::sharedEngine();
    GpuEngineTest::SetUp();
    bundle.emplace();
    for (const char* f : {"card.swf", "cardshow.swf", "guidepig.swf", "msgbox.swf", "share_weibo.swf"}) bundle->copySample(f);
    forgetLoadedLibraries();
    for (const char* name : {"cardbase", "cardLevelup", "group", "elemental", "lang_cn"}) loadContentTable(name);
    CToolLanguage::o()->init();
    CSystemEvent::init(VFlashRootNode::o());
    loadArt({"card.swf", "cardshow.swf", "guidepig.swf", "msgbox.swf"});
    base = std::make_shared<VFlashLayerScene>();
    VUXDirector::o()->pushScene(base);
    ButtonService::inst()->init();
    ButtonService::inst()->cardUpUnlocked(true);
    sounds = std::make_shared<DetailSounds>();
    rt::setAudioSink(sounds);
  }
  void TearDown() override {
    if (module()->isEnter()) CEngine::exitModule("CModuleCardShow");
    auto share = CEngine::sharedEngine()->moduleManager()->getModule("CModuleShareWeibo");
    if (share && share->isEnter()) {  // its art first arrives
      for (int i = 0; i < 20; ++i) advance(10);
      CEngine::exitModule("CModuleShareWeibo");
    }
    // An upgrade screen a button opened waits until its libraries (absent from this bundle) have failed.
    auto upgrader = CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardUpgraderStarling");
    if (upgrader && upgrader->isEnter()) {
      for (int i = 0; i < 20; ++i) advance(10);
      CEngine::exitModule("CModuleCardUpgraderStarling");
    }
    rt::setAudioSink(nullptr);
    CSystemEvent::reset();
    fl::Stage::main()->removeChildren();
    forgetLoadedLibraries();
    bundle.reset();
    rt::URLLoader::closeAll();
    CToolLanguage::resetInstance();
    GpuEngineTest::TearDown();
  }
  void loadArt(const std::vector<std::string>& files) {
    bool done = false;
    CClass::loadSwf(files, nullptr, [&](const rt::ValueList&) { done = true; });
    advance(10);
    ASSERT_TRUE(done);
  }
  static std::shared_ptr<CModuleCardShow> module() {
    return std::static_pointer_cast<CModuleCardShow>(
        CEngine::sharedEngine()->moduleManager()->getModule("CModuleCardShow"));
  }
  static std::shared_ptr<Card> card(int id) {
    auto c = std::make_shared<Card>();
    c->initWithCardid(id);
    return c;
  }
  static rt::Value value(const std::shared_ptr<Card>& c) { return rt::Value(std::static_pointer_cast<rt::Object>(c)); }
  std::shared_ptr<FlashCardShowView> view() const { return module()->view(); }
  std::shared_ptr<fl::DisplayObject> child(const std::string& name) const {
    return view()->contentMovieClip()->getChild<fl::DisplayObject>(name);
  }
  bool shown(const std::string& name) const {
    auto c = child(name);
    return c && c->visible();
  }
  // The stage centre of a content child.
  fl::Point centre(const std::shared_ptr<fl::DisplayObject>& o) const {
    auto b = o->getBounds(fl::Stage::main().get());
    return {b.x + b.width / 2, b.y + b.height / 2};
  }
  void tap(const std::shared_ptr<fl::DisplayObject>& o) {
    auto p = centre(o);
    fl::Stage::main()->click(p.x, p.y);
  }

  bool loggedWith(const std::string& part) const {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  template <class M>
  static std::shared_ptr<M> moduleOf(const std::string& name) {
    return std::dynamic_pointer_cast<M>(CEngine::sharedEngine()->moduleManager()->getModule(name));
  }
  // Enters the detail with {card} and the flags given.
  void open(const std::shared_ptr<Card>& c, rt::Value flags = rt::Value::object()) {
    flags.set("card", value(c));
    CEngine::enterModule("CModuleCardShow", flags);
  }

  std::optional<LibraryBundle> bundle;
  std::shared_ptr<DetailSounds> sounds;
  std::shared_ptr<VFlashLayerScene> base;
};
