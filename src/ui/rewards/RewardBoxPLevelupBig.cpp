/*
 * Announces a new player level in a queued dialog. The level is not passed in: _initView reads it
 * from the player record when the view is built, compares its table row with the one below and
 * fills the panel of the art. showMessage adds the sound, onDialogEntryComplete arms the tap, and
 * closeDialog runs the caller's callback before the base close. Missing data costs the texts that
 * need it, while the dialog itself still goes through the same steps.
 */
#include "rewards/RewardBoxPLevelupBig.h"

#include <cmath>

#include "assets/CFontUtils.h"
#include "common/CommonSymbols.h"
#include "common/RewardBoxMsg.h"
#include "data/DataManagers.h"
#include "fl/Bitmap.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/VUXDialogQueue.h"

namespace {

// A field the panel does not have is skipped.
void setText(const std::shared_ptr<fl::DisplayObjectContainer>& panel, const char* name,
             const std::string& text) {
  if (auto field = panel->getChild<fl::TextField>(name)) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

// The level's row of "playerLevelup"; null logged when there is none.
rt::Value levelRow(double level) {
  // A negative level is caught before the cast, because converting a negative double to an
  // unsigned integer is undefined.
  rt::Value row = level >= 0 ? LevelDataManager::GetLevelInfoByLevelID(uint32_t(level)) : rt::Value(nullptr);
  if (!row.isObject())
    CToolLog::o()->error("RewardBoxPLevelupBig: no row for level " + rt::Value(level).toString());
  return row;
}

// The line on what the level brings, or "" when nothing rises.
std::string riseLine(const rt::Value& cur, const rt::Value& prev) {
  // The order of the checks below is the priority: cost 20 to 22 and friends 30 to 35 gives the
  // cost line with 2, and the friends are not mentioned.
  auto rise = [&](const char* column) { return cur.get(column).toNumber() - prev.get(column).toNumber(); };
  double d1 = rise("cost"), d2 = rise("friends"), d3 = rise("map");
  if (d1 > 0) return rewardText("REWARDBOX_LEVELUP_AD1") + rt::Value(d1).toString();
  if (d2 > 0) return rewardText("REWARDBOX_LEVELUP_AD2") + rt::Value(d2).toString();
  if (d3 > 0) return rewardText("REWARDBOX_LEVELUP_AD3", rt::Value::object({{"value1", d3}}));
  return "";
}

}  // namespace

RewardBoxPLevelupBig::RewardBoxPLevelupBig(Callback onConfirm) : _onConfirm(std::move(onConfirm)) {}

std::shared_ptr<RewardBoxPLevelupBig> RewardBoxPLevelupBig::popWithData(Callback onConfirm) {
  auto box = std::make_shared<RewardBoxPLevelupBig>(std::move(onConfirm));
  box->_setDialogStyle(STYLE_VERTICAL);
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

void RewardBoxPLevelupBig::_initView() {
  auto* config = CApplicationConfig::o();
  auto backdrop = std::make_shared<fl::Bitmap>(
      std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, false, 0xFF000000), "auto",
      false);
  backdrop->setAlpha(0.6);
  // Added before the art, so it lies beneath it.
  addChild(backdrop);
  _msgboxMC = CommonSymbols::createClip("messagebox.levelup", "msgbox.swf");
  if (_msgboxMC) {
    // Hidden during the drop; onDialogEntryComplete shows it again.
    if (auto bg = _msgboxMC->getChildByName("bg")) bg->setVisible(false);
    addChild(_msgboxMC);
  }
  auto panel = _msgboxMC ? _msgboxMC->getChild<fl::DisplayObjectContainer>("panel") : nullptr;
  rt::Value user = CEngine::getData("CDataUserInfo");
  if (!panel || !user.isObject()) {
    CToolLog::o()->error(!panel ? "RewardBoxPLevelupBig: no panel in messagebox.levelup"
                                : "RewardBoxPLevelupBig: no player record");
  } else {
    // Held as a double so that level - 1 cannot wrap: level 0 gives -1, which levelRow answers
    // with null, not 4294967295.
    double level = double(user.get("level").toUint());
    setText(panel, "level", "Lv" + rt::Value(level).toString());
    setText(panel, "prevLevel", "Lv" + rt::Value(level - 1).toString());
    // A missing nickname clears the field, so no placeholder name from the art is shown.
    setText(panel, "mName", user.get("nickname").isNullish() ? "" : user.get("nickname").toString());
    if (auto avatar = panel->getChild<fl::DisplayObjectContainer>("avatar")) {
      _avatar = std::make_shared<VFlashImageLoader>();
      rt::Value headpic = user.get("headpic");
      // Without a picture path the loader is still added, just with no source.
      if (headpic.isString() && !headpic.asString().empty())
        _avatar->setImageSource(headpic.asString(), nullptr);
      avatar->addChild(_avatar);
      avatar->setScaleX(0.8);
      avatar->setScaleY(0.8);
    }
    // Level 1 asks for row 0 as well; if the table has none, that is logged and no rise is worked
    // out.
    rt::Value cur = levelRow(level), prev = levelRow(level - 1);
    if (auto info = panel->getChild<fl::TextField>("info")) CFontUtils::setEmbeddedFonts(info);
    std::string line = cur.isObject() && prev.isObject() ? riseLine(cur, prev) : "";
    // Null sets up the font and leaves the text alone, where an empty string would be written as
    // text.
    if (auto info2 = panel->getChild<fl::TextField>("info2"))
      CFontUtils::setEmbeddedFonts(info2, line.empty() ? rt::Value(nullptr) : rt::Value(line));
  }
  // Outside the branches, so the base setup also runs when the panel or the player record is
  // missing.
  VUXDialogBase::_initView();
}

void RewardBoxPLevelupBig::showMessage() {
  CSoundManager::getInstance()->playSoundByName("sfx_player_levelup");
  VUXDialogBase::showMessage();
}

void RewardBoxPLevelupBig::onDialogEntryComplete() {
  _armTimer = armClosingTapAfter(300);
  if (_msgboxMC)
    if (auto bg = _msgboxMC->getChildByName("bg")) bg->setVisible(true);
}

void RewardBoxPLevelupBig::closeDialog() {
  // Keeps the box alive while the callback and the base close run; the callback is taken out of
  // its member first, so a repeated close finds none.
  auto keep = self();
  runCallback(std::exchange(_onConfirm, nullptr));
  VUXDialogBase::closeDialog();
}
