/*
 * Shows one record in a row that can be given another record later. The art is created at the
 * first refresh, and each refresh after that rewrites the text, picture and mark on the same
 * children. A tap hands the record's own index to the module, which does the turning.
 */
#include "events/SpecialEvtMemItem.h"

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "common/HeadImageLoader.h"
#include "events/CModuleSpecialEvent.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"
#include "kernel/CToolDate.h"
#include "kernel/CToolLog.h"
#include "services/SpecialEvents.h"

SpecialEvtMemItem::SpecialEvtMemItem() = default;

void SpecialEvtMemItem::initView() {
  if (_built) return;
  // Set before the lookup, so a missing symbol is logged once for a row and not tried again;
  // refreshData then stops at the null clip.
  _built = true;
  auto cls = CClass::getClassDirect(SYMBOL, CModuleSpecialEvent::LIBRARY);
  _ui = cls ? cls->createAs<fl::MovieClip>() : nullptr;
  if (!_ui) {
    CToolLog::o()->error(std::string("SpecialEvtMemItem: no ") + SYMBOL + "; an empty row");
    return;
  }
  addChild(_ui);
  _levelTxt = _ui->getChild<fl::TextField>("lvTxt");
  if (_levelTxt) {
    _levelTxt->setX(14.5);
    CFontUtils::setEmbeddedFonts(_levelTxt);
  }
  _typeImg = _ui->getChild<fl::DisplayObject>("smType");
  _headPic = std::make_shared<HeadImageLoader>(97, 97, -1);
  _headPic->setX(14.5);
  // Index 0 puts the picture behind the clip added above, so the art's frame and texts stay on
  // top.
  addChildAt(_headPic, 0);
  std::weak_ptr<SpecialEvtMemItem> me = std::static_pointer_cast<SpecialEvtMemItem>(shared_from_this());
  addEventListener("click", rt::EventListener::bindWeak(me, &SpecialEvtMemItem::onClick));
}

bool SpecialEvtMemItem::ended(const rt::Value& record) {
  if (!record.isObject()) return false;
  // Written as "not above zero" so that a value that is not a number also counts as no hit points
  // left.
  if (!(record.get("boss_left_hp").toNumber() > 0)) return true;
  rt::Value now = CToolDate::dateFromJsonString(record.get("serverTime"));
  rt::Value end = CToolDate::dateFromJsonString(record.get("event_expired"));
  // Both times must be readable, otherwise a boss with hit points counts as running. The
  // comparison is strict: at the very moment of expiry the event has not ended.
  return now.isNumber() && end.isNumber() && now.asNumber() > end.asNumber();
}

void SpecialEvtMemItem::refreshData() {
  initView();
  const rt::Value& record = data();
  if (!record.isObject() || !_ui) return;
  if (_levelTxt) {
    bool over = ended(record);
    rt::Value level = record.get("boss_level");
    _levelTxt->setText(over ? "已结束" : "LV" + (level.isNullish() ? std::string() : level.toString()));
    fl::TextFormat format;
    format.color = over ? ENDED_COLOUR : LEVEL_COLOUR;
    // Applied after the text, since in Flash setTextFormat colours the characters already present.
    // It runs for both states because a reused row may change from red back to white.
    _levelTxt->setTextFormat(format);
  }
  rt::Value head = record.get("headpic");
  if (_headPic) _headPic->setImageSource(head.isNullish() ? "" : head.toString());
  rt::Value cfg = SpecialEvtHelper::getCFGById(record.get("event_id"));
  if (!cfg.isObject()) return;
  rt::Value type = cfg.get("type");
  // Type 0 has no mark, whether the configuration holds it as a number or as the text "0".
  if (_typeImg) _typeImg->setVisible(!(rt::Value::looseEquals(type, rt::Value(0)) || type.toString() == "0"));
}

void SpecialEvtMemItem::onClick(rt::Event&) {
  if (!data().isObject()) return;
  // The index is read from the record itself, so it does not depend on the row's place in the
  // strip.
  if (auto module = CModuleSpecialEvent::registered()) module->scrollTo(data().get("myindex"));
}
