// Fixture of the PvP runs: the kestrove program run headless against the local test server (the home
// scenario, with the seeded PvP players) from start-up to the hall, checked on its screenshots and on
// the routes the server received.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

class PvpRun : public ClientRunTest {
 protected:
  void SetUp() override { startServer("pvp", "home.json"); }
  // Runs the program as device from start-up to the hall (the globe's fight button), then args.
  int run(const std::string& device, const std::string& args) {
    std::filesystem::remove_all(dir / "storage");
    std::filesystem::create_directories(dir / "storage");
    return runAs(device,
                 // The home's first requests put up the wait overlay, which takes every tap for a
                 // moment: the globe's fight button is tapped once they are answered.
                 "--at on:MainSceneStarling:move:0,0 --at +1000:tap:287,397"
                 " --screenshot on:freeButton:" + shot("hall") + " " + args);
  }
  // Pixels of exactly that colour in the rectangle [x0, x1) x [y0, y1).
  static int count(const fl::BitmapData& shot, uint32_t colour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += shot.getPixel(x, y) == colour;
    return n;
  }
  // The centre of the run of white pixels (the bar's circle) on row y between x 120 and 750.
  static double circleCentre(const fl::BitmapData& shot, int y) {
    int first = -1, last = -1;
    for (int x = 120; x < 750; ++x)
      if (shot.getPixel(x, y) == kWhite) {
        if (first < 0) first = x;
        last = x;
      }
    return (first + last + 1) / 2.0;
  }
  static bool grey(uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - g) <= 2 && std::abs(g - b) <= 2;
  }
  // The sample art: the mode pictures (free, ladder, arena; a corner away from their labels), the free
  // lobby's count text, the waiting dialog's cancel button, the battle's opponent panel, the bar's circle
  // and fill, a reward box closed and open, the ranking's gold and bronze medals (gold is also the first
  // reward bracket), the season slots' diamond and coin icons and its card's ground, the ladder rules'
  // confirm button, the arena lobby's ground and its deck and abort buttons.
  static constexpr uint32_t kFree = 0x3A9A50, kLadder = 0xC08020, kArena = 0x8040C0, kCountText = 0xFFD040,
                              kCancel = 0xC05030, kOpponentPanel = 0x482828,
                              kWhite = 0xFFFFFF, kBarFill = 0xF0B020, kBoxClosed = 0x704020,
                              kBoxOpen = 0x40A040, kGold = 0xD4AF37, kBronze = 0xCD7F32,
                              kDiamondIcon = 0x40A0E0, kCoinIcon = 0xE0C020, kConfirm = 0x30A060,
                              kArenaGround = 0x2A1E30, kRulePage = 0x2A2440, kDeck = 0x7050A0, kAbort = 0xA03030, kCardGround = 0x1E1A2E;

  // Whether the texts appear in the program's output in this order.
  ::testing::AssertionResult inOrder(const std::vector<std::string>& texts) const {
    size_t from = 0;
    for (const auto& t : texts) {
      const size_t at = out.find(t, from);
      if (at == std::string::npos) return ::testing::AssertionFailure() << "\"" << t << "\" not in order";
      from = at + t.size();
    }
    return ::testing::AssertionSuccess();
  }
  std::string routes() const {
    std::string all;
    const rt::Value received = server->sessionReceived();
    for (const auto& p : received.items())
      if (p["type"].toString() == "data") all += p["route"].toString() + "\n";
    return all;
  }
};
