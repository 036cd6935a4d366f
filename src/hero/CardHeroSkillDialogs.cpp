/*
 * Shows two pop-ups about a hero skill: a panel with its state and unlock conditions, and a
 * question asked before an upgrade. Both take the same path: show creates the dialog, gives it the
 * info value, keeps it as the newest of its kind and puts it on the running scene's above layer.
 * onInitialize then fills the art's text fields from _info and shifts parts of the layout to fit.
 * The question upgrades nothing itself; it runs the function passed to show if the player agrees.
 * hide drops the kept pointer and removes the dialog, and dispose unhooks the buttons.
 */
#include "hero/CardHeroSkillDialogs.h"

#include <string>
#include <utility>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "hero/HeroEditCommon.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "ui/VFlashScene.h"
#include "ui/VUXDirector.h"

namespace {

constexpr const char* kLibrary = "card_hero_upgrade.swf";

// The newest dialog of each kind.
struct SkillDialogs {
  std::shared_ptr<CardHeroShowSkillInfo> info;
  std::shared_ptr<CardHeroQuestionLvUp> question;
};

SkillDialogs& dialogs() {
  return GameSlot::current().single<SkillDialogs>([] { return std::make_shared<SkillDialogs>(); });
}

// Never gives null: if the art is missing it logs and returns an empty clip. The dialogs therefore
// use _contentMC without a check, and only the children looked up in it may be null.
std::shared_ptr<fl::MovieClip> dialogArt(const char* symbol) {
  auto cls = CClass::getClassDirect(symbol, kLibrary);
  auto clip = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!clip) CToolLog::o()->error(std::string("CardHeroSkillDialogs: no ") + symbol + " in " + kLibrary);
  return clip ? clip : std::make_shared<fl::MovieClip>();
}

void putOnAboveLayer(const std::shared_ptr<fl::DisplayObject>& dialog) {
  auto scene = std::dynamic_pointer_cast<VFlashLayerScene>(VUXDirector::o()->runningScene());
  if (scene)
    scene->aboveLayer()->addChild(dialog);
  else
    CToolLog::o()->error("CardHeroSkillDialogs: the running scene has no above layer; nothing shown");
}

void setText(const std::shared_ptr<fl::TextField>& tf, const std::string& text) {
  if (tf) CFontUtils::setEmbeddedFonts(tf, rt::Value(text));
}

// Shifts relative to the present position, with positive values going down, so calls on the same
// object add up. Null is ignored, as any part may be missing from the art.
void moveBy(const std::shared_ptr<fl::DisplayObject>& o, double dy) {
  if (o) o->setY(o->y() + dy);
}

}  // namespace

// ---- CardHeroShowSkillInfo

void CardHeroShowSkillInfo::show(const rt::Value& info) {
  auto dialog = std::make_shared<CardHeroShowSkillInfo>();
  // Handed over before the dialog reaches the layer, because onInitialize reads its texts and
  // flags from _info.
  dialog->showInfo(info);
  dialogs().info = dialog;
  putOnAboveLayer(dialog);
}

void CardHeroShowSkillInfo::hide() {
  if (auto v = std::exchange(dialogs().info, nullptr)) v->removeFromParent(true);
}

std::shared_ptr<CardHeroShowSkillInfo> CardHeroShowSkillInfo::view() { return dialogs().info; }

void CardHeroShowSkillInfo::onInitialize() {
  VFlashLayer::onInitialize();
  _contentMC = dialogArt("heroskill.intro.dialog");
  addChild(_contentMC);
  _confirmBtn = _contentMC->getChild<fl::InteractiveObject>("confirm_btn");
  auto name = _contentMC->getChild<fl::TextField>("skill_name");
  auto effect = _contentMC->getChild<fl::TextField>("skill_effect");
  _curStateMC = _contentMC->getChild<fl::MovieClip>("indlg_curstate");
  _needCondition = _contentMC->getChild<fl::MovieClip>("indlg_activecond");
  auto state = _curStateMC ? _curStateMC->getChild<fl::TextField>("desp") : nullptr;
  std::shared_ptr<fl::TextField> cond[3];
  for (int n = 0; n < 3; ++n)
    cond[n] = _needCondition ? _needCondition->getChild<fl::TextField>("cond_" + std::to_string(n + 1)) : nullptr;
  auto bg = _contentMC->getChild<fl::MovieClip>("bg");
  auto nextLabel = _contentMC->getChild<fl::MovieClip>("nextLabel");
  setText(name, _info["name"].toString());
  if (effect) {
    effect->setText(_info["effect"].toString());
    // Lets the field grow with its text; the width measured further down decides whether the parts
    // below must move.
    effect->setAutoSize("left");
    CFontUtils::setEmbeddedFonts(effect);
  }
  // Full is tested before locked, so a skill flagged as both is shown as full. With neither flag
  // set, the state text and the frames stay as the art has them.
  if (_info["isMax"].truthy()) {
    if (state) {
      state->setText(heroedit::lang("HEROCARD_MSG_ALREAD_FULL"));
      state->setTextColor(0x00FF00);
    }
    // A full skill has no conditions left to show, so the texts move 60 down and the button 70 up
    // to close the gap.
    if (_needCondition) _needCondition->setVisible(false);
    if (bg) bg->gotoAndStop(2);
    moveBy(name, 60);
    moveBy(effect, 60);
    moveBy(_curStateMC, 60);
    moveBy(_confirmBtn, -70);
    moveBy(nextLabel, 60);
    if (nextLabel) nextLabel->gotoAndStop(2);
  } else if (_info["isLock"].truthy()) {
    if (state) {
      state->setText(heroedit::lang("HEROCARD_MSG_IS_LOCK"));
      state->setTextColor(0xFF0000);
    }
    if (_needCondition) _needCondition->setVisible(true);
    if (bg) bg->gotoAndStop(1);
    if (nextLabel) nextLabel->gotoAndStop(1);
  }
  if (state) CFontUtils::setEmbeddedFonts(state);
  // Ids are whole numbers before they name a text key.
  const int needAid = _info["needAid"].toInt();
  const int needSkill1 = _info["needSkill1"].toInt();
  const int needSkill2 = _info["needSkill2"].toInt();
  // Only the conditions that count name a text key (an id of -1 or 0 has none).
  struct Line {
    // Whether this condition applies at all. An achievement id of 0 counts, while a skill id has
    // to be above 0.
    bool counts;
    // Text key of the words put before the condition's own description.
    const char* lead;
    std::string key;
    bool met;
  } lines[] = {{needAid >= 0, "HEROCARD_MSG_FINISH_ACHIV", "ACH_DESC_" + std::to_string(needAid), _info["isNeedAidMeet"].truthy()},
               {needSkill1 > 0, "HEROCARD_MSG_LV_UP_SKILL", "HEROCARD_SKILL_" + std::to_string(needSkill1),
                _info["isNeedSkill1Meet"].truthy()},
               {needSkill2 > 0, "HEROCARD_MSG_LV_UP_SKILL", "HEROCARD_SKILL_" + std::to_string(needSkill2),
                _info["isNeedSkill2Meet"].truthy()}};
  int count = 0;
  // Each bool adds 0 or 1. With a count of 2 the first two fields are shown and the third is
  // hidden.
  for (const auto& l : lines) count += l.counts;
  for (int n = 0; n < 3; ++n)
    if (cond[n]) cond[n]->setVisible(count >= n + 1);
  // Advances only for conditions that count, so the fields fill from the top without gaps. With
  // needAid -1, needSkill1 5 and needSkill2 7, the two skills are numbered 1 and 2 and land in
  // cond_1 and cond_2. The step comes before the null check, so a missing field still uses up its
  // number.
  int n = 0;
  for (const auto& l : lines) {
    if (!l.counts) continue;
    auto tf = cond[n];
    ++n;
    if (!tf) continue;
    tf->setText(std::to_string(n) + "." + heroedit::lang(l.lead) + "  " + heroedit::lang(l.key) +
                heroedit::lang(l.met ? "HEROCARD_MSG_IS_DONE" : "HEROCARD_MSG_UNDO"));
    // An unmet condition keeps the colour given by the art.
    if (l.met) tf->setTextColor(0x00CC00);
    CFontUtils::setEmbeddedFonts(tf);
  }
  // Measured after the embedded font is applied, since the font affects the width.
  if (effect && effect->textWidth() > 300) {
    moveBy(_curStateMC, 15);
    moveBy(_needCondition, 10);
  }
  // Stacks the conditions from the top down, each 10 below the end of the text before it: a field
  // at 40 with text 18 high puts the next one at 68. The order matters because each position
  // builds on the one just set.
  for (int i = 1; i < 3; ++i)
    if (cond[i] && cond[i - 1]) cond[i]->setY(cond[i - 1]->y() + cond[i - 1]->textHeight() + 10);
  // Kept in a member because dispose has to pass the same listener to remove it.
  _onConfirm = rt::EventListener([](rt::Event&) { hide(); });
  if (_confirmBtn) _confirmBtn->addEventListener(fl::MouseEvent::CLICK, _onConfirm);
}

void CardHeroShowSkillInfo::dispose() {
  if (_confirmBtn) _confirmBtn->removeEventListener(fl::MouseEvent::CLICK, _onConfirm);
  VFlashLayer::dispose();
}

// ---- CardHeroQuestionLvUp

void CardHeroQuestionLvUp::show(const rt::Value& info, std::function<void()> onYes) {
  auto dialog = std::make_shared<CardHeroQuestionLvUp>();
  dialog->showInfo(info);
  // The callback is in place before the dialog can be clicked.
  dialog->onYes(std::move(onYes));
  dialogs().question = dialog;
  putOnAboveLayer(dialog);
}

void CardHeroQuestionLvUp::hide() {
  if (auto v = std::exchange(dialogs().question, nullptr)) v->removeFromParent(true);
}

std::shared_ptr<CardHeroQuestionLvUp> CardHeroQuestionLvUp::view() { return dialogs().question; }

void CardHeroQuestionLvUp::onInitialize() {
  VFlashLayer::onInitialize();
  _contentMC = dialogArt("heroskill.upgrade.dialog");
  addChild(_contentMC);
  _confirmBtn = _contentMC->getChild<fl::InteractiveObject>("confirm_btn");
  _cancelBtn = _contentMC->getChild<fl::InteractiveObject>("cancel_btn");
  setText(_contentMC->getChild<fl::TextField>("skill_name"), _info["name"].toString());
  auto cost = _contentMC->getChild<fl::TextField>("need_exp");
  setText(cost, _info["needExp"].toString() + " EXP");
  auto next = _contentMC->getChild<fl::TextField>("next_effect");
  if (next) {
    next->setText(_info["nextEffect"].toString());
    next->setAutoSize("left");
    CFontUtils::setEmbeddedFonts(next);
  }
  // The dialog stores this listener itself, so capturing a strong pointer would form a cycle that
  // keeps the dialog alive.
  std::weak_ptr<CardHeroQuestionLvUp> me = std::static_pointer_cast<CardHeroQuestionLvUp>(shared_from_this());
  _onConfirm = rt::EventListener([me](rt::Event&) {
    auto self = me.lock();
    if (!self) return;
    // Taking the callback out of the dialog makes it run at most once, even if a second click
    // arrives. It is called after hide so that it may open another question; hiding afterwards
    // would close that new one instead.
    auto yes = std::exchange(self->_onYes, nullptr);
    hide();
    if (yes) yes();
  });
  // Cancelling closes the dialog without calling the stored callback.
  _onCancel = rt::EventListener([](rt::Event&) { hide(); });
  if (_confirmBtn) _confirmBtn->addEventListener(fl::MouseEvent::CLICK, _onConfirm);
  if (_cancelBtn) _cancelBtn->addEventListener(fl::MouseEvent::CLICK, _onCancel);
  // A next-effect text wider than 250 pushes the cost label and the amount down by the same 25,
  // which keeps them on one line.
  if (next && next->textWidth() > 250) {
    moveBy(_contentMC->getChild<fl::DisplayObject>("costLabel"), 25);
    moveBy(cost, 25);
  }
}

void CardHeroQuestionLvUp::dispose() {
  if (_confirmBtn) _confirmBtn->removeEventListener(fl::MouseEvent::CLICK, _onConfirm);
  if (_cancelBtn) _cancelBtn->removeEventListener(fl::MouseEvent::CLICK, _onCancel);
  VFlashLayer::dispose();
}
