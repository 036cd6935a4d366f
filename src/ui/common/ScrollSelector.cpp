/*
 * Runs a pick list as a module: entering it loads the art, builds a view over the running scene
 * and fills a reusing grid with the caller's items. A tap travels from the row through the
 * "onSelect" function stored in its item to the list, which updates the marks, redraws, calls the
 * callback and schedules the module's exit. The items are shared by rows, list and caller, so
 * marks are written straight into them. Taking the view down disposes the list, which also cancels
 * a scheduled exit; re-entry during a callback depends on that.
 */
#include "common/ScrollSelector.h"
#include "common/OpenScrollSelector.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "ui/VUXDirector.h"

namespace {

constexpr const char* kModuleName = "CModuleScrollSelector";
constexpr const char* kLibrary = "card_selector.swf";

// A new instance of a loaded symbol; a missing one is logged and an empty clip stands in.
std::shared_ptr<fl::MovieClip> symbol(const std::string& linkageName) {
  if (auto cls = CClass::getClassDirect(linkageName))
    if (auto clip = cls->createAs<fl::MovieClip>()) return clip;
  // Callers add the result without a null check. Lookups in the empty clip find no children, so
  // the fields taken from it are tested before use.
  CToolLog::o()->error(rt::Value("ScrollSelector: the symbol " + linkageName + " of " + kLibrary +
                                 " is missing; an empty clip stands in"));
  return std::make_shared<fl::MovieClip>();
}

// Anything but an array counts as no rows, which gives a list of height 0.
int countOf(const rt::Value& items) { return items.isArray() ? static_cast<int>(items.size()) : 0; }

}  // namespace

// ---------------------------------------------------------------- ScrollSelectUnit

void ScrollSelectUnit::onInitialize() {
  CListItemRender::onInitialize();
  _contentMC = symbol("scrollselector.item");
  addChild(_contentMC);
  _text = _contentMC->getChild<fl::TextField>("list_item");
  if (_text) {
    _text->setWordWrap(false);
    _text->setAutoSize("center");
    CFontUtils::setEmbeddedFonts(_text);
  }
  _comboBox = _contentMC->getChild<fl::MovieClip>("selectBox");
  if (_comboBox) _comboBox->setVisible(false);
  // With the children out of mouse handling, a tap on the text or the mark counts as a tap on the
  // row itself.
  setMouseChildren(false);
  addEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &ScrollSelectUnit::_onSelectHandler));
}

// Runs for whatever item the row currently holds, so it sets text, colour and mark both ways; a
// reused row would otherwise keep the look of its previous item. Only a boolean true marks a row:
// a 1 or a "true" does not.
void ScrollSelectUnit::refreshData() {
  const rt::Value text = data().get("text");
  const bool selected = data().get("isSelected").isBool() && data().get("isSelected").asBool();
  if (_text) {
    // Names come from the server: always plain text.
    CFontUtils::setEmbeddedFonts(_text, text.isNullish() ? rt::Value("") : rt::Value(text.toString()));
    _text->setTextColor(selected ? SELECTED_COLOR : NORMAL_COLOR);
  }
  if (_comboBox) _comboBox->setVisible(selected);
}

void ScrollSelectUnit::_onSelectHandler(rt::Event&) {
  // ScrollSelectList::_init puts this function into the items. The row passes its whole record on,
  // which becomes the callback's argument.
  const rt::Value onSelect = data().get("onSelect");
  if (onSelect.isFunction()) onSelect.call({data()});
}

void ScrollSelectUnit::destroy() {
  // Removal relies on a fresh bind of the same object and method matching the one added in
  // onInitialize.
  removeEventListener(fl::MouseEvent::CLICK, rt::EventListener::bind(this, &ScrollSelectUnit::_onSelectHandler));
}

// ---------------------------------------------------------------- ScrollSelectList

ScrollSelectList::ScrollSelectList(rt::Value textArray, rt::Value cb, std::shared_ptr<fl::MovieClip> external,
                                   rt::Value extMouseUp)
    : VFlashNode("ScrollSelectList"),
      _textArray(std::move(textArray)),
      _externalContainer(std::move(external)),
      _externalMouseUpFunc(std::move(extMouseUp)),
      _cb(std::move(cb)) {}

void ScrollSelectList::_init() {
  const int n = countOf(_textArray);
  _scrollBox = std::make_shared<CReuseScrollGrid>(WIDTH, listHeight(n), 2, 1, WIDTH, ROW_HEIGHT, 0, 0, true);
  addChild(_scrollBox);
  _scrollBox->itemRenderClass = &ScrollSelectUnit::cls();
  // The list holds the items and each item holds this function, so a strong reference would be a
  // cycle. The items may also outlive the list, and a late call then does nothing.
  std::weak_ptr<ScrollSelectList> weak = std::static_pointer_cast<ScrollSelectList>(shared_from_this());
  const rt::Value onSelect = rt::Value::function([weak](const rt::ValueList& args) {
    if (auto list = weak.lock()) list->_onSelectHandler(args.empty() ? rt::Value() : args[0]);
    return rt::Value();
  });
  for (const auto& item : _textArray.items()) item.set("onSelect", onSelect);
  _scrollBox->initReuseItem(n);
  // The grid is handed an empty array when there is nothing to show, even if the caller passed
  // something that is not an array.
  _scrollBox->dataProvider = n > 0 ? _textArray : rt::Value::array();
  _scrollBox->reload();
}

void ScrollSelectList::_onSelectHandler(const rt::Value& item) {
  // The callback can enter the selector again and so release this list; keep lets the rest of the
  // method still read its fields.
  auto keep = shared_from_this();
  const rt::Value chosen = item.get("text");
  // With A marked among A, B, B, a tap on either B clears A and marks both Bs. Clearing comes
  // before setting, so tapping an already marked row leaves it marked.
  for (const auto& x : _textArray.items()) {
    const rt::Value flag = x.get("isSelected");
    if (flag.isBool() && flag.asBool()) x.set("isSelected", false);
    if (rt::Value::strictEquals(x.get("text"), chosen)) x.set("isSelected", true);
  }
  // Redrawn before the callback, which may take the grid away.
  refreshView(_textArray);
  if (_cb.isFunction()) _cb.call({item});
  // The callback may have entered the selector again, which took this list down: the new pop-up stays.
  if (!_scrollBox) return;
  // Deferred because this still runs inside a row's click, and leaving the module destroys that
  // row's grid. The handle is kept so that dispose can cancel it; a timer that outlived its list
  // would close a newer pop-up.
  _exitTimer = rt::TimerHandle::timeout([] { CEngine::exitModule(kModuleName); }, 0);
}

void ScrollSelectList::refreshView(const rt::Value& items) {
  // The grid is gone after dispose, so a late refresh is ignored.
  if (!_scrollBox) return;
  _scrollBox->dataProvider = items.isArray() ? items : rt::Value::array();
  _scrollBox->reload();
}

void ScrollSelectList::dispose() {
  _exitTimer.cancel();
  if (_scrollBox) _scrollBox->destroy();
  // The null grid doubles as the sign that the list was taken down, which _onSelectHandler checks
  // after the callback.
  _scrollBox.reset();
  VFlashNode::dispose();
}

// ---------------------------------------------------------------- ScrollSelectView

ScrollSelectView::ScrollSelectView(std::shared_ptr<fl::MovieClip> mc, rt::Value data, rt::Value cb)
    : VFlashLayer("ScrollSelectView"), _contentMC(std::move(mc)), _data(std::move(data)), _cb(std::move(cb)) {}

void ScrollSelectView::_initView() {
  const auto* config = CApplicationConfig::o();
  const int sw = static_cast<int>(config->STAGE_WIDTH), sh = static_cast<int>(config->STAGE_HEIGHT);
  if (_contentMC) {
    addChildTo(_contentMC, 0, 0);
    _backgroud = std::dynamic_pointer_cast<fl::InteractiveObject>(_contentMC->getChildByName("mask_btn"));
  }
  // On an 800 by 480 stage with 3 rows: lh = 180, x = (800 - 591) / 2 = 104 in whole numbers, y =
  // 150. The borders then go to y 148 and 330, just above and just below the list.
  const int lh = ScrollSelectList::listHeight(countOf(_data));
  const int x = (sw - ScrollSelectList::WIDTH) / 2;
  const double y = (sh - lh) / 2.0;
  _textlist = std::make_shared<ScrollSelectList>(_data, _cb);
  // Added after the art, so the rows lie over the background and their taps do not land on
  // "mask_btn".
  addChildTo(_textlist, x, y);
  _topborder = symbol("scrollselector.border");
  addChildTo(_topborder, x, y - 2);
  _bottomborder = symbol("scrollselector.border");
  addChildTo(_bottomborder, x, y + lh);
  if (_backgroud)
    _backgroud->addEventListener(fl::MouseEvent::CLICK,
                                 rt::EventListener::bind(this, &ScrollSelectView::_onCloseHandler));
}

void ScrollSelectView::_onCloseHandler(rt::Event&) { CEngine::exitModule(kModuleName); }

void ScrollSelectView::dispose() {
  if (_backgroud)
    _backgroud->removeEventListener(fl::MouseEvent::CLICK,
                                    rt::EventListener::bind(this, &ScrollSelectView::_onCloseHandler));
  VFlashLayer::dispose();
}

// ---------------------------------------------------------------- CModuleScrollSelector

void CModuleScrollSelector::onEnter(const rt::Value& params) {
  CModuleBase::onEnter(params);
  // Presence of the key decides, not its value: passing a null "callback" clears the old one,
  // while leaving the key out keeps it.
  if (params.isObject()) {
    if (params.has("data")) _dataArr = params.get("data");
    if (params.has("callback")) _cb = params.get("callback");
  }
  // The newest entry wins: a pop-up still showing goes first.
  removeView();
  // Must come before the request below, so that the art's arrival is tied to this entry and not to
  // the previous one.
  newEntry();
  // Only for the entry still current (every entry and exit counts): art for one that was left or
  // replaced builds nothing. Art already loaded arrives before the entry returns.
  CClass::getClassAsync(
      "card.scroll.selectView", kLibrary, nullptr,
      forThisEntry([](CModuleScrollSelector& self, const rt::ValueList& args) { self.onArt(args); }));
}

void CModuleScrollSelector::onArt(const rt::ValueList& args) {
  auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
  if (!cls) {
    CToolLog::o()->error(rt::Value(std::string("ScrollSelector: card.scroll.selectView of ") + kLibrary +
                                   " cannot be had; nothing shows"));
    return;
  }
  _mc = cls->createAs<fl::MovieClip>();
  _view = std::make_shared<ScrollSelectView>(_mc, _dataArr, _cb);
  // The two scene types reach their above layer differently. With any other scene, or no flash
  // scene inside the combined one, this stays null and the view is not attached.
  std::shared_ptr<VFlashLayer> above;
  auto scene = VUXDirector::o()->runningScene();
  if (auto both = std::dynamic_pointer_cast<VFlashStarlingScene>(scene)) {
    if (both->flashScene) above = both->flashScene->aboveLayer();
  } else if (auto flash = std::dynamic_pointer_cast<VFlashLayerScene>(scene)) {
    above = flash->aboveLayer();
  }
  if (above) above->addChild(_view);
}

// Works with nothing showing, as on a first entry or when onDestroy follows onExit. Dropping _view
// also releases the module's hold on the list.
void CModuleScrollSelector::removeView() {
  if (_view) _view->removeFromParent(true);
  _view.reset();
}

void CModuleScrollSelector::onExit(const rt::Value& params) {
  CModuleBase::onExit(params);
  // Counts the exit, so art still loading for this entry no longer builds a view. The items and
  // callback stay stored for a later entry that leaves them out.
  newEntry();
  removeView();
}

void CModuleScrollSelector::onDestroy(const rt::Value& params) {
  removeView();
  _mc.reset();
  CModuleBase::onDestroy(params);
}

// Gives both keys, so nothing from an earlier entry carries over. Closing by the background exits
// the module without a call, so onChoice is not told of it.
void openScrollSelector(const rt::Value& entries, std::function<void(const rt::Value&)> onChoice) {
  CEngine::enterModule(kModuleName, rt::Value::object({{"data", entries},
                                                       {"callback", rt::Value::function([onChoice](const rt::ValueList& args) {
                                                          // An empty onChoice is allowed, and the tap then
                                                          // only marks the row and closes the list.
                                                          if (onChoice) onChoice(args.empty() ? rt::Value() : args[0]);
                                                          return rt::Value();
                                                        })}}));
}
