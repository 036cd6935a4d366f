// Fixture of the tower's tests: the screens' common start (the GPU engine with it, a display-list scene
// running as the chapter map's stand-in), the energy purchase's recording stand-in, and recording modules
// for what the tower enters.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/MessageBox.h"
#include "fl/TextField.h"
#include "rt/Json.h"
#include "support/ScreenFixture.h"
#include "ui/ShopServices.h"
#include "ui/VUXDialogQueue.h"

using TowerRecordingModule = RecordingModule;

class TowerTest : public ScreenTest {
 protected:
  void SetUp() override {
    Start start;
    start.tables = {"story", "lang_cn", "xdataDic", "xdata", "playerLevelup", "stagelevelconfig", "cardbase"};
    start.samples = {"tower.swf", "msgbox.swf", "loading.swf", "getCard.swf", "cardshow.swf"};
    startScreens(start);
    if (HasFatalFailure()) return;
    for (const char* m : {"CModuleBattle", "CModuleCardGroup", "CModuleShop"}) recordModule(m);
    CEngine::enterDataModule("CDataStory");
    CEnergyManager::install(nullptr);
    CEngine::setData("CDataUserInfo", rt::Value::object({{"energy", 25}, {"diamond", 100}}));
    session->sent.clear();
  }

  static bool doNotDisturb() { return VUXDialogQueue::doNotDisturb(); }
  static std::vector<std::string> energyCalls() {
    auto r = CEnergyManager::recorder();
    return r ? r->calls : std::vector<std::string>{};
  }

  // Answers the last request sent on route.
  void answer(const std::string& route, const rt::Value& reply) {
    if (auto sent = newestOn(route)) session->reply(sent->id, reply);
  }
  void answer(const std::string& route, const char* json) { answer(route, rt::JSON::parse(json)); }
  static std::string questionText(const std::shared_ptr<QuestionBox>& q) {
    auto t = q && q->content() ? q->content()->getChild<fl::TextField>("msg") : nullptr;
    return t ? t->text() : "";
  }
  void confirm(const std::shared_ptr<QuestionBox>& q) { tapOn(q->confirmBtn()); }
};
