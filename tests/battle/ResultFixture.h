// Test fixture for the battle's result screen, over the battle flow's: the level table, the analytics
// set up, a home scene on the director and the duel's data module entered. The result module is left
// (when entered) at the end, and the box on show and the dialog queue go.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "FlowFixture.h"
#include "extensions/Umengame.h"
#include "extensions/UmengameManager.h"
#include "flow/CModuleBattleAccount.h"
#include "kernel/GameSlot.h"
#include "model/Duel.h"
#include "ui/VUXDialogQueue.h"
#include "views/BattleAccountView.h"

class ResultScreenTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    loadContentTable("playerLevelup");
    UmengameManager::InitializeUmengame("key", ReportPolicy::REALTIME, "");
    home = std::make_shared<VFlashStarlingScene>();
    VUXDirector::o()->pushScene(home, nullptr, false);
    frames(2);
    CEngine::enterDataModule(CDataModuleDuel::NAME);
  }
  void TearDown() override {
    if (entered("CModuleBattleAccount")) CEngine::exitModule("CModuleBattleAccount");
    CEngine::exitDataModule(CDataModuleDuel::NAME);
    if (auto current = VUXDialogQueue::o()->currentDialog()) current->removeFromParent(true);
    GameSlot::current().replace<VUXDialogQueue>(nullptr);
    home.reset();
    FlowTest::TearDown();
  }
  // The duel of the result: mine player1 (10 soldiers and 100 life at the start), the opponent a real
  // player (uid 3001) unless patch ({side: {key: value}}) says otherwise.
  static rt::Value duelOf(const rt::Value& patch = rt::Value::object()) {
    rt::Value record = duelRecord(60, 0);
    record.remove("battleType");  // a duel's battleType would reach BattleParams
    record["player2"].set("uid", 3001);
    record["player1"].set("soldierStart", 10);
    record["player1"].set("lifeStart", 100);
    for (const auto& key : patch.keys()) {
      for (const auto& k : patch[key].keys()) record[key].set(k, patch[key][k]);
    }
    auto d = std::make_shared<Duel>();
    d->refreshWithData(record);
    return rt::Value(d);
  }
  // The result module's parameters; an undefined reward is left out.
  static rt::Value result(bool win, const rt::Value& battleParam, const rt::Value& reward = rt::Value::object(),
                          const rt::Value& duel = duelOf()) {
    rt::Value p = rt::Value::object({{"duel", duel}, {"win", win}, {"battleParam", battleParam}});
    if (!reward.isUndefined()) p.set("reward", reward);
    return p;
  }
  static std::shared_ptr<CModuleBattleAccount> account() {
    return moduleAs<CModuleBattleAccount>("CModuleBattleAccount");
  }
  // Enters the result module, by default over a scene of its own (which the result scene replaces), and
  // waits for its screen to be on the stage.
  std::shared_ptr<BattleAccountView> open(const rt::Value& params, bool ownScene = true) {
    if (ownScene) VUXDirector::o()->pushScene(std::make_shared<VFlashStarlingScene>(), nullptr, false);
    CEngine::enterModule("CModuleBattleAccount", params);
    for (int i = 0; i < 200 && !(account()->view() && account()->view()->contentMovie()->parent()); ++i) frame();
    return account()->view();
  }

  std::shared_ptr<VFlashStarlingScene> home;
};
