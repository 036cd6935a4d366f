// Test fixture for the battle movie: the battle flow's fixture with fixture atlases made in memory (a
// few plain frames per animation, sizes as given), silent sounds whose plays are counted by name, and a
// current scene root on the GPU root.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FlowFixture.h"
#include "fl/Bitmap.h"
#include "gpu/Starling.h"
#include "gpu/TextureAtlas.h"
#include "kernel/CSoundManager.h"
#include "data/Card.h"
#include "model/Round.h"
#include "movie/BattleMovieRootView.h"
#include "rt/Sound.h"

class MovieTest : public FlowTest {
 protected:
  struct Frames {
    std::string prefix;  // frames prefix0000, prefix0001, ...
    int count, width, height;
    double pivotX = -1, pivotY = -1;  // the frames' pivot, when not negative
  };
  static constexpr const char* kSounds[] = {"sb_bomb", "sb_tower", "sb_wave", "sb_hit", "sb_arc", "sb_wind"};

  void SetUp() override {
    FlowTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* side : {"_1", "_2"}) {
      for (const char* set : {"bubing", "gongbing", "qibing", "feibing"}) {
        std::string s = std::string(set) + side;
        addAtlas("B_s_" + s, {{s + "_stand", 4, 40, 60}, {s + "_run", 4, 40, 60}, {s + "_comein", 4, 40, 60},
                              {s + "_arc", 4, 40, 60}});
      }
    }
    addAtlas("B_s_dead", {{"bubing_1", 4, 40, 60}, {"bubing_2", 4, 40, 60}, {"qibing_1", 4, 40, 60},
                          {"qibing_2", 4, 40, 60}, {"feibing_1", 4, 40, 60}, {"feibing_2", 4, 40, 60}});
    addAtlas("B_others", {{"fashi2_dimianbaoz", 4, 50, 30},
                          {"fashi1_baoz", 4, 30, 30},
                          {"chengbao_1_full", 1, 160, 260},
                          {"chengbao_1_gai", 1, 150, 80},
                          {"chengbao_1_pole", 8, 160, 260},
                          {"chengbao_2_flag", 1, 20, 30, 4, 28}});
    for (const char* side : {"_1", "_2"}) {
      for (const char* set : {"hero1", "hero2", "hero3", "hero4"}) {
        std::string s = std::string(set) + side;
        addAtlas("B_h_" + s, {{s + "_stand", 4, 50, 70}, {s + "_jujian", 4, 50, 70}, {s + "_lift", 4, 50, 70},
                              {s + "_dead", 4, 50, 70}, {s + "qibing", 2, 50, 70}, {s + "bubing", 2, 50, 70}});
      }
    }
    for (const char* name : kSounds) {
      auto sound = rt::Sound::fromSamples(std::vector<int16_t>(64, 0));
      soundNames[sound.get()] = name;
      CEngine::assetManager()->addSound(name, sound);
    }
    CSoundManager::getInstance()->isSoundMute(false);
    root = std::make_shared<BattleMovieRootView>();
    BattleMovieRootView::o(root);
    VUXRootNode::o()->addChild(root);
  }
  void TearDown() override {
    BattleMovieRootView::o(nullptr);
    if (root) root->removeFromParent(true);
    root.reset();
    for (const char* name : kSounds) CEngine::assetManager()->removeSound(name);
    BattleParams::params(nullptr);
    FlowTest::TearDown();
  }
  // An atlas of plain frames, one row of regions, put in the engine asset manager.
  static void addAtlas(const std::string& name, const std::vector<Frames>& frames) {
    int width = 0, height = 1;
    for (const auto& f : frames) {
      width += f.count * f.width;
      height = std::max(height, f.height);
    }
    auto bitmap = std::make_shared<fl::BitmapData>(std::max(width, 1), height, true, 0xFF3366CC);
    std::map<std::string, gpu::TextureAtlas::Region> regions;
    int x = 0;
    for (const auto& f : frames) {
      for (int i = 0; i < f.count; ++i) {
        char index[16];
        std::snprintf(index, sizeof index, "%04d", i);
        std::optional<fl::Point> pivot;
        if (f.pivotX >= 0) pivot = fl::Point{f.pivotX, f.pivotY};
        regions[f.prefix + index] = {fl::Rectangle{double(x), 0, double(f.width), double(f.height)}, std::nullopt, pivot};
        x += f.width;
      }
    }
    CEngine::assetManager()->addTextureAtlas(name,
                                             std::make_shared<gpu::TextureAtlas>(gpu::Texture::fromBitmapData(bitmap), regions));
  }
  // An atlas of one region per name (w x h each), put in the engine asset manager.
  static void addPictures(const std::string& atlasName, const std::vector<std::string>& names, int w, int h) {
    auto bitmap = std::make_shared<fl::BitmapData>(std::max<int>(1, w * int(names.size())), h, true, 0xFFCC6633);
    std::map<std::string, gpu::TextureAtlas::Region> regions;
    for (size_t i = 0; i < names.size(); ++i)
      regions[names[i]] = {fl::Rectangle{double(i) * w, 0, double(w), double(h)}, std::nullopt, std::nullopt};
    CEngine::assetManager()->addTextureAtlas(
        atlasName, std::make_shared<gpu::TextureAtlas>(gpu::Texture::fromBitmapData(bitmap), regions));
  }
  // A round of the player's card (left) against the opponent's, each a record copied key by key, with
  // the soldier counts chosen.
  static std::shared_ptr<Round> round(const char* mine, int myCount, const char* theirs, int theirCount) {
    auto r = std::make_shared<Round>();
    r->myPlayerName("player1");
    for (auto [record, count, left] : {std::tuple{mine, myCount, true}, std::tuple{theirs, theirCount, false}}) {
      auto card = std::make_shared<Card>();
      rt::Value fields = rt::JSON::parse(record);
      for (const auto& [key, value] : fields.entries()) card->set(key, value);
      auto choose = std::make_shared<RoundChoose>();
      choose->card(card);
      choose->soldierNum(count);
      left ? r->myChoose(choose) : r->oppoChoose(choose);
    }
    return r;
  }
  // The sound played last since the previous call ("" when none).
  std::string heard() {
    auto& s = CSoundManager::getInstance()->curSound();
    auto it = soundNames.find(s.sound.get());
    std::string name = it == soundNames.end() ? "" : it->second;
    CSoundManager::getInstance()->curSound({});
    return name;
  }
  static gpu::Juggler& juggler() { return gpu::Starling::current()->juggler(); }
  // Frames of ms each until the loop has moved on by ms in all.
  void run(double ms, double step = 1000.0 / 30) {
    for (double t = 0; t < ms - 1e-9; t += step) advance(std::min(step, ms - t));
  }

  std::shared_ptr<BattleMovieRootView> root;
  std::map<const rt::Sound*, std::string> soundNames;
};
