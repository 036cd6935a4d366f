/*
 * Maps a ladder value to a frame of the badge clip. The clip is made in _initView, which then
 * applies the stored value through refreshBadge, the same path later changes take.
 */
#include "common/LadderBadgeSprite.h"

#include "common/CommonSymbols.h"

const std::pair<const char*, int> LadderBadgeSprite::BadgeConsts[15] = {
    {"HeiTie3", 11},   {"HeiTie2", 12},   {"HeiTie1", 13},  {"QingTong3", 21}, {"QingTong2", 22},
    {"QingTong1", 23}, {"BaiYin3", 31},   {"BaiYin2", 32},  {"BaiYin1", 33},   {"Huangjin3", 41},
    {"Huangjin2", 42}, {"Huangjin1", 43}, {"ZuanShi3", 51}, {"ZuanShi2", 52},  {"ZuanShi1", 53},
};

LadderBadgeSprite::LadderBadgeSprite(int ladderBadge) : VFlashLayer(""), _ladderBadge(ladderBadge) {}

int LadderBadgeSprite::getBadgeFrame(int ladderBadge) {
  for (const auto& [key, value] : BadgeConsts) {
    // Only listed values reach the formula: 42 gives (4 - 1) * 3 + 2 = 11 and 53 gives 15, while
    // 14 is not listed and falls through to 1.
    if (value == ladderBadge) return (value / 10 - 1) * 3 + value % 10;
  }
  return 1;
}

void LadderBadgeSprite::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

void LadderBadgeSprite::_initView() {
  _content = CommonSymbols::createClip("common.ladderBadge", "battle_normal.swf");
  addChild(_content);
  refreshBadge(_ladderBadge);
}

void LadderBadgeSprite::refreshBadge(int ladderBadge) {
  _ladderBadge = ladderBadge;
  if (_content) _content->gotoAndStop(getBadgeFrame(ladderBadge));
}
