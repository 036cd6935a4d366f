/*
 * Shows a won card in a queued dialog and, for the rarer cards, hands a picture of it to the share
 * module before the dialog ends. _initView builds the art and looks the card up, showMessage
 * places and draws the face, and closeDialog either starts the share step or finishes at once. The
 * failures of the share step and the module's callback meet in one done closure, which runs the
 * caller's callback and then the base close.
 */
#include "rewards/RewardBoxBigCard.h"

#include <exception>

#include "assets/CClass.h"
#include "assets/CImageUtils.h"
#include "common/CommonSymbols.h"
#include "common/RewardBoxMsg.h"
#include "fl/Bitmap.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CModuleManager.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLog.h"
#include "ui/VUXDialogQueue.h"

namespace {

constexpr const char* kShareModule = "CModuleShareWeibo";

// The pixels are opaque black; the see-through effect comes from the alpha of the display object.
std::shared_ptr<fl::Bitmap> stageBackdrop(double alpha) {
  auto* config = CApplicationConfig::o();
  auto data = std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, false, 0xFF000000);
  auto backdrop = std::make_shared<fl::Bitmap>(data, "auto", false);
  backdrop->setAlpha(alpha);
  return backdrop;
}

}  // namespace

RewardBoxBigCard::RewardBoxBigCard(uint32_t cardId, Callback onConfirm)
    : _onConfirm(std::move(onConfirm)), _cardId(cardId) {}

std::shared_ptr<RewardBoxBigCard> RewardBoxBigCard::popWithData(uint32_t cardId, Callback onConfirm) {
  auto box = std::make_shared<RewardBoxBigCard>(cardId, std::move(onConfirm));
  // Set before the box enters the queue, so the style is in place whenever the queue opens it.
  box->_setDialogStyle(STYLE_VERTICAL_NOEASTOUT);
  VUXDialogQueue::o()->AddQueue(box);
  return box;
}

std::string RewardBoxBigCard::shareText(const Card& card) {
  rt::Value params =
      rt::Value::object({{"value1", rewardText("SSLIST_RARITY_" + card.get("rarity").toString())},
                         {"value2", CardFaces::cardName(card)},
                         {"productName", CApplicationConfig::o()->productName()}});
  return rewardText("WEIBO_SHARE_CARDSHOW22", params);
}

void RewardBoxBigCard::_initView() {
  _msgboxMC = CommonSymbols::createClip("messagebox.bigcardshow", "msgbox.swf");
  // An empty clip stands in for missing art, so the card face still has a parent to be shown in.
  if (!_msgboxMC) _msgboxMC = std::make_shared<fl::MovieClip>();
  // Hidden during the drop; onDialogEntryComplete shows it again.
  if (auto bg = _msgboxMC->getChildByName("bg")) bg->setVisible(false);
  _cardInfo = std::make_shared<Card>();
  // A failed lookup does not stop the build: _cardInfo stays a valid, empty record for the later
  // steps.
  if (!_cardInfo->initWithCardid(int32_t(_cardId)))
    CToolLog::o()->error("RewardBoxBigCard: no card " + std::to_string(_cardId) + " in the card table");
  _cardInfo->set("exp", 0);
  _cardView = CardFaces::newCardView(nullptr);
  if (_cardView) {
    _cardView->setScaleX(0.7);
    _cardView->setScaleY(0.7);
    _cardView->setY(100);
    _msgboxMC->addChild(_cardView);
  }
  // Puts the art one stage height above its place, where the drop starts.
  _msgboxMC->setY(-double(CApplicationConfig::o()->STAGE_HEIGHT));
  addChild(_msgboxMC);
  VUXDialogBase::_initView();
}

void RewardBoxBigCard::showMessage() {
  addChild(stageBackdrop(0.6));
  VUXDialogBase::showMessage();
  if (_cardView) {
    // Centres the face: on a stage 640 wide, a face 300 wide goes to x = 170.
    _cardView->setX((double(CApplicationConfig::o()->STAGE_WIDTH) - _cardView->width()) * 0.5);
    _cardView->refreshWithData(_cardInfo);
  }
  CSoundManager::getInstance()->playSoundByName("sfx_player_levelup");
}

void RewardBoxBigCard::onDialogEntryComplete() {
  _armTimer = armClosingTapAfter(300);
  if (_msgboxMC)
    if (auto bg = _msgboxMC->getChildByName("bg")) bg->setVisible(true);
}

void RewardBoxBigCard::closeDialog() {
  // The box stays up while the share module is open, so a second close must not start another
  // share.
  if (_closing) return;
  _closing = true;
  // The box holds itself until done has run.
  auto me = std::static_pointer_cast<RewardBoxBigCard>(self());
  // Copies of done share this flag, so a failure reported after the module has called back, or the
  // reverse, finishes nothing twice.
  auto ran = std::make_shared<bool>(false);
  auto done = [me, ran] {
    if (std::exchange(*ran, true)) return;
    // Runs before the base close, so whatever the callback queues is queued while this dialog is
    // still up.
    runCallback(std::exchange(me->_onConfirm, nullptr));
    me->VUXDialogBase::closeDialog();
  };
  // Rarity 3 closes at once, rarity 4 goes through the share step.
  if (_cardInfo && _cardInfo->get("rarity").toNumber() > 3) return share(done);
  done();
}

// Works in two asynchronous stages: the detail clip is loaded, then its snapshot is taken and
// passed on. Each callback wraps its own work in guarded, because it may run after the outer
// guarded has returned.
void RewardBoxBigCard::share(std::function<void()> done) {
  auto me = std::static_pointer_cast<RewardBoxBigCard>(self());
  auto fail = [done](const std::string& why) {
    CToolLog::o()->error("RewardBoxBigCard: the card is not shared: " + why);
    done();
  };
  // Turns an exception into fail, and so into done. Without it the box would stay open, since
  // _closing already blocks another close.
  auto guarded = [fail](const std::function<void()>& step) {
    try {
      step();
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("an unknown error");
    }
  };
  auto snapshotTaken = [me, done, fail, guarded](const std::shared_ptr<fl::BitmapData>& data) {
    guarded([&] {
      if (!data) return fail("no snapshot");
      auto image = std::make_shared<fl::Bitmap>(data, "auto", false);
      rt::Value params = rt::Value::object({{"style", 3},
                                            {"defaultTxt", shareText(*me->_cardInfo)},
                                            {"image", rt::Value(std::static_pointer_cast<rt::Object>(image))},
                                            {"callback", rt::Value::function([done](const rt::ValueList&) {
                                               done();
                                               return rt::Value();
                                             })}});
      CEngine::enterModule(kShareModule, params);
      // If the module is not there after entering, its callback cannot be counted on, so the close
      // goes on from here.
      auto module = CEngine::sharedEngine()->moduleManager()->getModule(kShareModule);
      if (!module) return fail("no module " + std::string(kShareModule));
    });
  };
  guarded([&] {
    CClass::getClassAsync(
        "vuxt.cardShow", "cardshow.swf", nullptr,
        [me, fail, guarded, snapshotTaken](const rt::ValueList& args) {
          guarded([&] {
            auto cls = args.empty() ? nullptr : args[0].as<fl::SymbolClass>();
            auto clip = cls ? std::dynamic_pointer_cast<fl::MovieClip>(cls->create({nullptr})) : nullptr;
            if (!clip) return fail("no symbol vuxt.cardShow in cardshow.swf");
            auto view = CardFaces::newCardShowView(clip);
            if (!view) return fail("no card detail view");
            // The view is a child, beneath the others, just while it draws the card; it is taken
            // out again before the snapshot.
            me->addChildAt(view, 0);
            view->refreshWithData(me->_cardInfo);
            me->removeChild(view);
            CImageUtils::GetSnapShotBitmapData(view, snapshotTaken);
          });
        });
  });
}
