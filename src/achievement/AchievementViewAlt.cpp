/*
 * Turns the achievement table and the player's two replies into row groups, then drives the tabs
 * that feed them to the GPU list. Set-up runs once, in a fixed order: the groups are built and
 * marked, the counts are merged in, and only then are the banner, tabs and listeners made, ending
 * with the first tab's rows. After that the groups are the shared state: a tab click sorts one of
 * them into the list view, and a claim notice changes rows in them by id. Tab index and group
 * index are the same number throughout.
 */
#include "achievement/AchievementViewAlt.h"

#include <cmath>
#include <string>
#include <utility>

#include "achievement/AchievementViewStarling.h"
#include "achievement/CModuleAchViewerStarling.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/AchDataManager.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolClone.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

namespace {

void warnView(const std::string& what) { CToolLog::o()->warn("AchievementViewAlt: " + what); }

// The id key of a row or entry as the groups are keyed ("101" for 101 and "101").
std::string idKey(const rt::Value& id) {
  // Both 101 and "101" give the number 101 and so the key "101", while 1.5 fails the floor test
  // and keeps its own text. Below 9.0e15 a double holds whole numbers exactly, so the cast loses
  // nothing.
  const double n = id.toNumber();
  // Only a whole number an integer holds converts (NaN, infinities and 1e300 do not: their text stays).
  if (std::fabs(n) < 9.0e15 && n == std::floor(n)) return std::to_string(static_cast<long long>(n));
  return id.toString();
}

}  // namespace

// Replies of the wrong kind become an empty array or object, so the later loops and lookups simply
// find nothing. Set-up waits for onInitialize because shared_from_this cannot be used inside a
// constructor.
AchievementViewAlt::AchievementViewAlt(std::shared_ptr<fl::MovieClip> movieClip, rt::Value userAchData,
                                       rt::Value playerData, std::shared_ptr<AchievementViewStarling> listView)
    : VFlashLayer("AchievementViewAlt"),
      _tabMC(std::move(movieClip)),
      _listView(std::move(listView)),
      _userAchData(userAchData.isArray() ? userAchData : rt::Value::array()),
      _userData(playerData.isObject() ? playerData : rt::Value::object()) {}

// Covers a view destroyed without dispose; after a dispose _listening is false and nothing is
// removed twice.
AchievementViewAlt::~AchievementViewAlt() {
  if (_listening) CEventBus::sharedBus()->removeEventListener(EVENT_DISPATCHED, _onDispatched);
}

// The order matters: merging needs the finished groups, and _initView prints the done count and
// lists the first tab's rows.
void AchievementViewAlt::onInitialize() {
  VFlashLayer::onInitialize();
  _getAchievementData();
  _mergeAchDataWithPlayerData();
  _initView();
}

// While entries are marked, _achData holds just the type groups, so the type itself is the index.
// The all group is put in front at the end.
void AchievementViewAlt::_getAchievementData() {
  _achData = rt::Value::array();
  const rt::Value byType = AchDataManager::GetAchievementInfoByType();
  // A group that is no object becomes an empty one, and padding to four keeps every index from 0
  // to 3 valid below.
  for (const auto& group : byType.items()) _achData.push(group.isObject() ? group : rt::Value::object());
  while (_achData.size() < 4) _achData.push(rt::Value::object());
  // The deep copy gives the all group rows of its own, so a mark on a type group's row does not
  // show there. That is why each mark below is set on two rows.
  const rt::Value all = CToolClone::clone(AchDataManager::GetAllAchievement());
  _achDoneNumber = 0;
  for (const auto& entry : _userAchData.items()) {
    if (!entry.isObject()) continue;
    const auto aid = AchDataManager::idOf(entry.get("aid"));
    if (!aid) {
      warnView("an entry of main.userAchievementHandler.getUserAchievementInfo2 with the aid " +
               rt::JSON::stringify(entry.get("aid")) + ", no achievement id; left out");
      continue;
    }
    const std::string id = idKey(entry.get("aid"));
    const double type = AchDataManager::GetAchievementTypeById(*aid).toNumber();
    // Written as a negation so that NaN, from a type that is no number, is rejected too. The range
    // test comes first to keep the cast to int in range; 2.5 is then cut to 2, differs and is
    // skipped.
    if (!(type >= 0 && type <= 3) || type != static_cast<double>(static_cast<int>(type))) continue;
    const rt::Value group = _achData[static_cast<size_t>(type)];
    if (!all.isObject() || !group.has(id) || !all.has(id)) continue;
    for (const rt::Value& row : {group.get(id), all.get(id)}) {
      row.set("isDone", true);
      row.set("dispatched", entry.get("dispatched"));
    }
    ++_achDoneNumber;
  }
  // Putting the all group first moves each type group up by one: type 2, at index 2 until here, is
  // at index 3 from now on.
  rt::Value groups = rt::Value::array({all.isObject() ? all : rt::Value::object()});
  for (const auto& g : _achData.items()) groups.push(g);
  _achData = groups;
}

// Runs over the final groups, so both copies of a row get their counts. Both keys are set on every
// row, done or not; without a count object they get an empty value.
void AchievementViewAlt::_mergeAchDataWithPlayerData() {
  const rt::Value progress = _userData.get("progress");
  const rt::Value maxProgress = _userData.get("maxProgress");
  for (const auto& group : _achData.items())
    for (const auto& [id, row] : group.entries()) {
      row.set("progress", progress.isObject() ? progress.get(id) : rt::Value());
      row.set("maxProgress", maxProgress.isObject() ? maxProgress.get(id) : rt::Value());
    }
}

void AchievementViewAlt::_initView() {
  // The listeners hold the view weakly. They are stored in the view itself, so a strong pointer in
  // them would keep it alive for good.
  std::weak_ptr<AchievementViewAlt> me = std::static_pointer_cast<AchievementViewAlt>(shared_from_this());
  if (_tabMC) addChild(_tabMC);
  auto cls = CClass::getClassDirect(BANNER_SYMBOL, CModuleAchViewerStarling::FLASH_LIBRARY);
  _bannerMC = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (_bannerMC) {
    addChild(_bannerMC);
    _onClose = rt::EventListener::bindWeak(me, &AchievementViewAlt::_onCloseClicked);
    if (auto close = _bannerMC->getChild<fl::DisplayObject>("closeButton"))
      close->addEventListener("click", _onClose);
    _achMainProgress = _bannerMC->getChild<fl::TextField>("ratioText");
    const uint32_t total = AchDataManager::GetAchievementTotalNumber();
    if (_achMainProgress) {
      _achMainProgress->setAutoSize("center");
      CFontUtils::setEmbeddedFonts(_achMainProgress,
                                   rt::Value(std::to_string(_achDoneNumber) + " / " + std::to_string(total)));
    }
    // The mask's width in the art stands for a full bar and is scaled by the done share: 200 wide
    // with 30 of 120 done gives 50. It scales the current width, so a second run would shrink it
    // again, to 12.5.
    auto bar = _bannerMC->getChild<fl::DisplayObjectContainer>("progressbar");
    auto mask = bar ? bar->getChild<fl::DisplayObject>("barMask") : nullptr;
    // An empty table leaves the bar empty rather than dividing by zero.
    if (mask) mask->setWidth(total == 0 ? 0 : mask->width() * _achDoneNumber / total);
  } else {
    warnView(std::string("no symbol ") + BANNER_SYMBOL + "; no banner");
  }
  // Missing parts are pushed as null, so slot i of each vector still belongs to tab i; the focus
  // methods check for null before use.
  for (int i = 0; i < TABS; ++i) {
    const std::string n = std::to_string(i);
    auto cover = _tabMC ? _tabMC->getChild<fl::DisplayObject>("tabCover" + n) : nullptr;
    auto label = _tabMC ? _tabMC->getChild<fl::DisplayObject>("tabCover" + n + "Label") : nullptr;
    auto button = _tabMC ? _tabMC->getChild<fl::DisplayObject>("tabButton" + n) : nullptr;
    if (!cover || !label || !button) warnView("tab " + n + " lacks a part");
    _tabCovers.push_back(cover);
    _tabCoverLabels.push_back(label);
    _tabButtons.push_back(button);
    _tabListeners.push_back(rt::EventListener([me, i](rt::Event&) {
      if (auto self = me.lock()) self->_switchTab(static_cast<uint32_t>(i));
    }));
    if (button) button->addEventListener("click", _tabListeners.back());
  }
  // Needs the tab vectors filled and the groups ready, so it comes after the loop.
  _switchTab(0);
  // The bus is shared and not owned by this view, so _listening records that the listener has to
  // be taken off again.
  _onDispatched = gpu::EventListener::bindWeak(me, &AchievementViewAlt::_onAchievementDispatched);
  CEventBus::sharedBus()->addEventListener(EVENT_DISPATCHED, _onDispatched);
  _listening = true;
}

void AchievementViewAlt::_onCloseClicked(rt::Event&) { CEngine::exitModule(CModuleAchViewerStarling::NAME); }

// The cover and its label replace the button on the focused tab, so the open tab has no visible
// button to click.
void AchievementViewAlt::_setTabFocused(uint32_t index) {
  if (index >= _tabCovers.size()) return;
  if (_tabCovers[index]) _tabCovers[index]->setVisible(true);
  if (_tabCoverLabels[index]) _tabCoverLabels[index]->setVisible(true);
  if (_tabButtons[index]) _tabButtons[index]->setVisible(false);
}

void AchievementViewAlt::_setTabUnfocused(uint32_t index) {
  if (index >= _tabCovers.size()) return;
  if (_tabCovers[index]) _tabCovers[index]->setVisible(false);
  if (_tabCoverLabels[index]) _tabCoverLabels[index]->setVisible(false);
  if (_tabButtons[index]) _tabButtons[index]->setVisible(true);
}

// The keys apply in turn, a later one only breaking ties of those before it. Ids compare as
// numbers, so 9 comes before 10, which text order would reverse.
rt::Value AchievementViewAlt::sortedRows(const rt::Value& group) {
  return CToolArray::sortOn(CToolArray::convertObject2Array(group),
                            rt::Value::array({"dispatched", "isDone", "achievementid"}),
                            rt::Value::array({CToolArray::NUMERIC, CToolArray::DESCENDING, CToolArray::NUMERIC}));
}

// The rows are sorted afresh on every switch, which is what moves rows claimed in the meantime to
// their new place. Call it only after the groups are built.
void AchievementViewAlt::_switchTab(uint32_t index) {
  if (index >= static_cast<uint32_t>(TABS)) return;
  _setTabUnfocused(_prevIndex);
  // Every other tab is unfocused too, so exactly one stays focused whatever the art shows at first.
  for (uint32_t i = 0; i < _tabCovers.size(); ++i)
    if (i != index) _setTabUnfocused(i);
  _setTabFocused(index);
  _prevIndex = index;
  if (_listView) _listView->RefreshListViewWithData(sortedRows(_achData[static_cast<size_t>(index)]));
}

// The notice carries one row, but its achievement has separate copies in two groups, so the rows
// are found by id. Marking only the row received would leave the other tab showing it as
// unclaimed.
void AchievementViewAlt::_onAchievementDispatched(gpu::Event& e) {
  const rt::Value row = e.data();
  if (!row.isObject()) return;
  const std::string id = idKey(row.get("achievementid"));
  const double type = row.get("type").toNumber();
  // Type 2 gives the groups 0 and 3. A type outside 0 to 3, or no whole number, has no tab of its
  // own and leaves just the all group.
  std::vector<size_t> groups{0};
  if (type >= 0 && type <= 3 && type == static_cast<double>(static_cast<int>(type)))
    groups.push_back(1 + static_cast<size_t>(type));
  for (size_t g : groups) {
    const rt::Value group = _achData[g];
    if (group.isObject() && group.has(id)) group.get(id).set("dispatched", 1);
  }
}

// Clearing _listening keeps the destructor, or a second dispose, from removing the listener again.
void AchievementViewAlt::dispose() {
  VFlashLayer::dispose();
  if (_listening) CEventBus::sharedBus()->removeEventListener(EVENT_DISPATCHED, _onDispatched);
  _listening = false;
  _listView = nullptr;
  _tabMC = nullptr;
  _bannerMC = nullptr;
}
