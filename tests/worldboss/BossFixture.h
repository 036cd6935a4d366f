// Fixture of the world boss's tests: the tower's (registrations, tables, a display-list scene, the sample
// art bundle, the scripted session client) with the boss's art, and the bus events of the boss record.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TowerFixture.h"
#include "worldboss/BossData.h"
#include "worldboss/BossMainView.h"
#include "worldboss/CModuleBoss.h"
#include "fl/MovieClip.h"
#include "kernel/CEventBus.h"

class BossTest : public TowerTest {
 protected:
  void SetUp() override {
    TowerTest::SetUp();
    for (const char* f : {"boss.swf", "bossRule.swf"}) bundle->copySample(f);
    _onBus = gpu::EventListener([this](gpu::Event& e) { busEvents.emplace_back(e.type(), rt::JSON::stringify(e.data())); });
    for (const char* t : {BossData::EVENT_HP, BossData::EVENT_RANK, BossData::EVENT_MYDATA})
      CEventBus::sharedBus()->addEventListener(t, _onBus);
  }
  void TearDown() override {
    CEngine::exitModule("CModuleBoss");
    for (const char* t : {BossData::EVENT_HP, BossData::EVENT_RANK, BossData::EVENT_MYDATA})
      CEventBus::sharedBus()->removeEventListener(t, _onBus);
    TowerTest::TearDown();
  }
  static std::shared_ptr<CModuleBoss> boss() { return module<CModuleBoss>("CModuleBoss"); }
  void enterBoss() {
    CEngine::enterModule("CModuleBoss");
    advance(50);
  }
  void push(const char* json) {
    session->push(BossData::PUSH_RANK, rt::JSON::parse(json));
    advance(1);
  }

  // The text of a field of the screen's art (also inside "bossTimeMC"); "?" when there is none.
  static std::string text(const std::shared_ptr<BossMainView>& view, const std::string& name) {
    if (!view || !view->ui()) return "?";
    auto t = view->ui()->getChild<fl::TextField>(name);
    if (!t)
      if (auto mc = view->ui()->getChild<fl::MovieClip>("bossTimeMC")) t = mc->getChild<fl::TextField>(name);
    return t ? t->text() : "?";
  }
  static std::string text(const std::string& name) { return text(boss() ? boss()->mainView() : nullptr, name); }
  // The fight cool-down's three number texts, joined by ":".
  static std::string coolDown(const std::shared_ptr<BossMainView>& view) {
    return text(view, "hourTxt") + ":" + text(view, "minutTxt") + ":" + text(view, "secondTxt");
  }

  std::vector<std::pair<std::string, std::string>> busEvents;

 private:
  gpu::EventListener _onBus;
};
