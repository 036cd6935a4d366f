/*
 * Puts the hall's art on the display list, marks what is locked and routes taps to modules.
 * onInitialize runs _initView once; it reads the flags from ButtonService, sets the grey filter
 * and the badge of the ladder and the arena, then wires the buttons. The level texts come from the
 * "xdata" table through two static lookups that share levelText as their common fallback. Nothing
 * here subscribes to flag changes, so the look stays as built while the tap handlers read the
 * flags afresh.
 */
#include "pvp/HallChooseModeView.h"

#include "assets/CFontUtils.h"
#include "assets/CImageUtils.h"
#include "assets/JsonManager.h"
#include "common/MessageBox.h"
#include "data/ButtonService.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"

namespace {
// Turns a table row into its level text. A row that is not an object counts as having no level, so
// callers may pass an undefined value for a missing row and still get the warning and "". A level
// of 0 is neither undefined nor null and comes out as "0".
std::string levelText(const rt::Value& row, const char* what) {
  rt::Value level = row.isObject() ? row.get("level") : rt::Value();
  if (level.isUndefined() || level.isNull()) {
    CToolLog::o()->warn(std::string("HallChooseModeView: no unlock level for the ") + what +
                        " in \"xdata\"; the badge stays empty");
    return "";
  }
  return level.toString();
}

// Binds a handler through a weak pointer, so a button in the art does not keep the view alive.
// shared_from_this needs a shared pointer that already owns the view, so this cannot be called
// from the constructor.
template <class V, class M>
rt::EventListener bound(V* view, M method) {
  std::weak_ptr<V> me = std::static_pointer_cast<V>(view->shared_from_this());
  return rt::EventListener::bindWeak(me, method);
}
}  // namespace

HallChooseModeView::HallChooseModeView(std::shared_ptr<fl::MovieClip> content)
    : VFlashLayer(""), _contentMovieClip(std::move(content)) {}

std::string HallChooseModeView::ladderLevelText() {
  rt::Value rows = JsonManager::o()->getJson("xdata", false);
  // Index 2 exists only from three rows up; with two rows the row stays undefined and levelText
  // logs it.
  rt::Value row = rows.isArray() && rows.size() > 2 ? rows[2] : rt::Value();
  return levelText(row, "ladder");
}

std::string HallChooseModeView::arenaLevelText() {
  rt::Value rows = JsonManager::o()->getJson("xdata", false);
  if (rows.isArray())
    for (size_t i = 0; i < rows.size(); ++i) {
      rt::Value id = rows[i].isObject() ? rows[i].get("id") : rt::Value();
      // The first matching row decides, even when it has no level; later rows with the same id are
      // not looked at.
      if (id.isString() && id.asString() == "arenaUnlock") return levelText(rows[i], "arena");
    }
  return levelText(rt::Value(), "arena");
}

void HallChooseModeView::onInitialize() {
  VFlashLayer::onInitialize();
  _initView();
}

// Both badges name their field "ladderLockText", so the badge clip alone tells the ladder's text
// from the arena's.
std::shared_ptr<fl::TextField> HallChooseModeView::lockText(const std::string& badge) const {
  auto clip = _contentMovieClip->getChild<fl::DisplayObjectContainer>(badge);
  return clip ? clip->getChild<fl::TextField>("ladderLockText") : nullptr;
}

void HallChooseModeView::_initView() {
  if (!_contentMovieClip) {
    CToolLog::o()->error("HallChooseModeView: built without its art; nothing shown");
    return;
  }
  addChild(_contentMovieClip);
  auto* flags = ButtonService::inst();
  auto badge = [this](const char* name, bool locked, const std::string& level) {
    auto lock = _contentMovieClip->getChild<fl::DisplayObjectContainer>(name);
    if (!lock) return;
    lock->setVisible(locked);
    if (!locked) return;
    // With both mouse switches off the badge takes no taps itself, so it does not block the button
    // it may cover.
    lock->setMouseChildren(false);
    lock->setMouseEnabled(false);
    if (auto text = lockText(name)) CFontUtils::setEmbeddedFonts(text, rt::Value(level));
  };
  _ladderMC = _contentMovieClip->getChild<fl::MovieClip>("ladderMC");
  bool ladderLocked = !flags->ladderFightUnlocked();
  // The empty filter list clears the grey look; the unlocked case sets it explicitly instead of
  // relying on the art's state.
  if (_ladderMC) _ladderMC->setFilters(ladderLocked ? CImageUtils::GetGreyFilter(0) : CImageUtils::FilterList{});
  // The level is looked up only when locked, which spares an unlocked mode the table read and a
  // needless warning; badge ignores the empty text then.
  badge("ladderLock", ladderLocked, ladderLocked ? ladderLevelText() : "");
  _arenaMC = _contentMovieClip->getChild<fl::MovieClip>("arenaMC");
  bool arenaLocked = !flags->arenaFightUnlocked();
  if (_arenaMC) _arenaMC->setFilters(arenaLocked ? CImageUtils::GetGreyFilter(0) : CImageUtils::FilterList{});
  badge("arenaLock", arenaLocked, arenaLocked ? arenaLevelText() : "");

  auto listen = [](const std::shared_ptr<fl::DisplayObject>& target, rt::EventListener l) {
    if (target) target->addEventListener("click", std::move(l), false, 0, true);
  };
  listen(_contentMovieClip->getChild<fl::DisplayObject>("closeButton"), bound(this, &HallChooseModeView::_onClickClose));
  listen(_contentMovieClip->getChild<fl::DisplayObject>("freeButton"), bound(this, &HallChooseModeView::_onClickFree));
  if (_ladderMC)
    listen(_ladderMC->getChild<fl::DisplayObject>("ladderButton"), bound(this, &HallChooseModeView::_onClickLadder));
  if (_arenaMC) {
    listen(_arenaMC->getChild<fl::DisplayObject>("arenaBtn"), bound(this, &HallChooseModeView::_onClickArena));
    // Only the clip itself stops being a mouse target; its children, "arenaBtn" among them, still
    // take taps.
    _arenaMC->setMouseEnabled(false);
  }
}

void HallChooseModeView::_onClickFree(rt::Event&) {
  if (ButtonService::inst()->freeFightUnlocked()) {
    CEngine::enterModule("CModuleHallFree");
    return;
  }
  MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString("FREE_LOCKED")));
}

void HallChooseModeView::_onClickLadder(rt::Event&) {
  if (ButtonService::inst()->ladderFightUnlocked()) {
    CEngine::enterModule("CModuleHallLadder");
    return;
  }
  MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString(
      "LADDER_LOCKED_NEW", rt::Value::object({{"value1", rt::Value(ladderLevelText())}}))));
}

void HallChooseModeView::_onClickArena(rt::Event&) {
  if (ButtonService::inst()->arenaFightUnlocked()) {
    CEngine::enterModule("CModuleHallArena");
    return;
  }
  // The level is read back from the badge rather than from the table, so the message repeats what
  // the badge shows. Without the badge or its field, value1 is an empty text.
  auto text = lockText("arenaLock");
  MessageBox::popWithData(rt::Value(CToolLanguage::o()->getLanguageString(
      "ARENA_LOCKED", rt::Value::object({{"value1", rt::Value(text ? text->text() : std::string())}}))));
}

void HallChooseModeView::_onClickClose(rt::Event&) { CEngine::exitModule("CModuleHall"); }
