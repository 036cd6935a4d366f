/*
 * Runs the news strip from push to screen. A common message goes straight to a message box, while
 * a broadcast passes through the queue into _setNonSystemMsgContent. From there each text is a
 * chain of callbacks: the old text slides out, change puts the new one in, and next takes the
 * following broadcast or starts the hide delay. The callbacks hold the view weakly, so a running
 * chain does not keep it alive. The welcome text has to come first, because it records the label's
 * width and x, which change restores for every later text.
 */
#include "home/RemoteMSGView.h"

#include "artlib/SwfSprite.h"
#include "assets/CFontUtils.h"
#include "data/Card.h"
#include "gpu/TextField.h"
#include "home/BgButton.h"
#include "home/CModuleMainSceneStarling.h"
#include "home/ChatText.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CSoundManager.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Loop.h"
#include "tw/TimelineLite.h"
#include "ui/common/MessageBox.h"

namespace {
constexpr double kOutDelay = 2, kSlide = 0.5, kHold = 6, kScrollDelay = 2, kBelow = 30;

std::string lang(const std::string& key, const rt::Value& params = nullptr) {
  return CToolLanguage::o()->getLanguageString(key, params);
}
}  // namespace

RemoteMSGView::RemoteMSGView() = default;

// The hide delay holds the view weakly: a pending one finds nothing to do.
RemoteMSGView::~RemoteMSGView() {
  stopListening();
  stopTimeline();
}

void RemoteMSGView::initialize() {
  ctl::FeathersControl::initialize();
  initUI();
}

void RemoteMSGView::initUI() {
  _ui = CModuleMainSceneStarling::commonSprite(SYMBOL, "ticker");
  addChild(_ui);
  _btn = std::make_shared<TransparentButton>(_ui->width(), _ui->height());
  addChild(_btn);
  auto content = std::dynamic_pointer_cast<gpu::Sprite>(_ui->getChildByName("content"));
  if (content) {
    content->setClipRect(gpu::Rectangle{0, 0, BAND_WIDTH, BAND_HEIGHT});
    _label = std::dynamic_pointer_cast<gpu::TextField>(content->getChildByName("remoteMessageLabel"));
  }
  if (!_label) {
    CToolLog::o()->error("ticker: the strip art lacks its label");
    // This substitute is never added to the strip, so nothing of it is seen; it lets the later
    // steps use _label without a null test.
    _label = std::make_shared<gpu::TextField>(0, 0);
  }
  setX(X);
  setY(Y);
  // A Card without a cardid, which _onMessageMCClicked takes as nothing to open.
  _cardInfo = std::make_shared<Card>();
  // Comes before the pushes are listened to, so that the label is measured while still untouched
  // by any scroll.
  _setNonSystemMsgContent(
      lang("MAINSCENE_WELCOM_MSG", rt::Value::object({{"productName", CApplicationConfig::o()->productName()}})), -1);
  _btn->addEventListener(gpu::Event::TRIGGERED, _onTap);
  if (_listening || _disposed) return;
  _listening = true;
  std::weak_ptr<RemoteMSGView> weak = std::static_pointer_cast<RemoteMSGView>(shared_from_this());
  _onBroadcast = CRemoteCall::Action::bindWeak(weak, &RemoteMSGView::_onRemoteNonSystemMessage);
  _onCommon = CRemoteCall::Action::bindWeak(weak, &RemoteMSGView::onRemoteCommonMsg);
  CRemoteCall::o()->addEventListener(BROADCAST_PUSH, _onBroadcast);
  CRemoteCall::o()->addEventListener(COMMON_PUSH, _onCommon);
}

// Both dispose and the destructor come here; the flag turns the second call into a no-op.
void RemoteMSGView::stopListening() {
  if (!_listening) return;
  _listening = false;
  CRemoteCall::o()->removeEventListener(BROADCAST_PUSH, _onBroadcast);
  CRemoteCall::o()->removeEventListener(COMMON_PUSH, _onCommon);
}

void RemoteMSGView::onRemoteCommonMsg(const rt::Value& data) {
  if (!data.isObject()) {
    CToolLog::o()->warn("ticker: a common message that is no object: ignored");
    return;
  }
  const rt::Value msg = data["msg"];
  if (msg.isNullish()) return;
  MessageBox::popWithData(rt::Value(chattext::cap(msg.toString(), COMMON_MAX, "ticker: common msg")));
}

void RemoteMSGView::_onRemoteNonSystemMessage(const rt::Value& data) {
  if (!data.isObject() || !data.has("playername") || !data.has("cardid") || !data.has("type")) {
    CToolLog::o()->warn("ticker: a broadcast without playername, cardid or type: ignored");
    return;
  }
  // Goes in at the back even when the ticker is idle, so an older broadcast still waiting is shown
  // before it. With ten waiting, an eleventh pushes out the oldest.
  _msgDataArray.push_back({chattext::cap(data["playername"].toString(), PLAYERNAME_MAX, "ticker: playername"),
                           data["type"].toInt(), data["cardid"].toUint()});
  while (_msgDataArray.size() > QUEUE_MAX) _msgDataArray.pop_front();
  if (_msgTimeLine && _msgTimeLine->active()) return;  // it waits its turn
  Broadcast b = _msgDataArray.front();
  _msgDataArray.pop_front();
  _setNonSystemMsgContent(b.name, b.type, b.cardid);
}

void RemoteMSGView::setLabelText(const std::string& text) {
  CFontUtils::setStarlingEmbeddedFonts(_label, rt::Value(text));
}

void RemoteMSGView::_setNonSystemMsgContent(const std::string& name, int type, uint32_t cardid) {
  if (_disposed || !_label) return;
  std::string rarity, cardname;
  if (cardid != 0) {
    auto card = std::make_shared<Card>();
    if (card->initWithCardid(static_cast<int32_t>(cardid))) {
      _cardInfo = card;
      rarity = lang("CARD_RARITY_" + card->get("rarity").toString());
      cardname = lang("CARD_NAME_" + card->get("cardtype").toString());
    } else {
      // The news would name the card of an earlier broadcast: it names none, and a tap opens none.
      CToolLog::o()->warn("ticker: a broadcast names the unknown card " + std::to_string(cardid));
      _cardInfo = std::make_shared<Card>();
    }
  }
  // Here name is the finished text. The width and x stored now decide later whether a text must
  // scroll and where it starts.
  if (type == -1) {
    _maxMsgLength = _label->width();
    _msgDefautPosX = _label->x();
    setLabelText(name);
    startHideDelay();
    return;
  }
  std::string text;
  if (type == 0 || type == 1) {
    text = lang(type == 1 ? "NON_SYS_MSG_TYPE1" : "NON_SYS_MSG_TYPE0",
                rt::Value::object({{"name", name}, {"rarity", rarity}, {"cardname", cardname}}));
  }
  // The label may have been caught in the middle of a slide. Starting again from y 0, the tween
  // below ends at 0 - 30 = -30, above the band, which is clipped to 0..28.
  if (_msgTimeLine) {
    _msgTimeLine->stop();
    _label->setY(0);
  }
  // A hide delay still pending would cut into the new text: with the welcome set at 0 s and a
  // broadcast at 4 s, it would fire at 5 s and stop the timeline before change runs at 6.5 s.
  cancelHideDelay();
  _firstMsgFlag = true;
  std::weak_ptr<RemoteMSGView> weak = std::static_pointer_cast<RemoteMSGView>(shared_from_this());
  _msgTimeLine = tw::TimelineLite::create();
  _msgTimeLine->to(_label, kSlide,
                   tw::Vars{{"y", _label->y() - kBelow}}.setDelay(kOutDelay).setOnComplete([weak, text] {
                     if (auto self = weak.lock()) self->change(text);
                   }));
  _msgTimeLine->play();
}

// Runs when the slide-out ends, 2.5 s after the broadcast was taken up, and appends the slide-in
// and the hold or scroll to the same timeline. A ticker that was hidden becomes visible only here.
void RemoteMSGView::change(const std::string& text) {
  if (_disposed || !_msgTimeLine) return;
  std::weak_ptr<RemoteMSGView> weak = std::static_pointer_cast<RemoteMSGView>(shared_from_this());
  auto onEnd = [weak] {
    if (auto self = weak.lock()) self->next();
  };
  // An earlier scroll leaves the label shifted left and sizing itself; place, sizing and width are
  // all reset before the new text is measured.
  _label->setX(_msgDefautPosX);
  _label->setAutoSize("none");
  _label->setWidth(_maxMsgLength);
  setLabelText(text);
  _label->setY(kBelow);
  if (!visible()) setVisible(true);
  // Measured on the single text, before it is doubled; both the distance and the duration of the
  // scroll depend on that.
  const double w = _label->textWidth();
  if (w > _maxMsgLength) {
    _label->setAutoSize("horizontal");
    // After moving left by w the second copy stands where the first one began. A text 800 wide
    // scrolls for 800 / 80 = 10 s.
    setLabelText(text + text);
    _msgTimeLine->to(_label, kSlide, tw::Vars{{"y", 0}});
    _msgTimeLine->to(_label, w / SCROLL_SPEED,
                     tw::Vars{{"x", _msgDefautPosX - w}}
                         .setEase(&tw::Linear::easeNone)
                         .setDelay(kScrollDelay)
                         .setOnComplete(onEnd));
  } else {
    _msgTimeLine->to(_label, kSlide, tw::Vars{{"y", 0}});
    // Moves nothing: a tween to the y already reached serves as the pause before onEnd.
    _msgTimeLine->to(_label, kHold, tw::Vars{{"y", 0}}.setOnComplete(onEnd));
  }
}

void RemoteMSGView::next() {
  if (_disposed) return;
  if (!_msgDataArray.empty()) {
    Broadcast b = _msgDataArray.front();
    _msgDataArray.pop_front();
    _setNonSystemMsgContent(b.name, b.type, b.cardid);
    return;
  }
  startHideDelay();
}

void RemoteMSGView::startHideDelay() {
  cancelHideDelay();
  std::weak_ptr<RemoteMSGView> weak = std::static_pointer_cast<RemoteMSGView>(shared_from_this());
  _msgTimeoutId = rt::setTimeout(
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared first, as this id has fired and cancelHideDelay must not clear it again.
        self->_msgTimeoutId = 0;
        self->stopTimeline();
        self->_label->setY(0);
        self->setLabelText("");
        self->setVisible(false);
      },
      HIDE_MS);
}

void RemoteMSGView::cancelHideDelay() {
  if (_msgTimeoutId) rt::clearTimeout(_msgTimeoutId);
  _msgTimeoutId = 0;
}

void RemoteMSGView::stopTimeline() {
  if (_msgTimeLine) _msgTimeLine->stop();
}

void RemoteMSGView::_onMessageMCClicked(gpu::Event&) {
  if (!_firstMsgFlag || !visible()) return;
  if (!_cardInfo || !_cardInfo->has("cardid")) {
    CToolLog::o()->debug(rt::Value("ticker: a tap before any broadcast named a card: nothing to open"));
    return;
  }
  if (auto* sound = CSoundManager::getInstance()) sound->playClickSound();
  CEngine::enterModule("CModuleCardShow", rt::Value(std::static_pointer_cast<rt::Object>(_cardInfo)));
}

void RemoteMSGView::dispose() {
  // Set before the rest, so that a change, next or _setNonSystemMsgContent still to come returns
  // at once.
  _disposed = true;
  stopListening();
  cancelHideDelay();
  stopTimeline();
  ctl::FeathersControl::dispose();
}
