/*
 * Fills the profile art from one account record and turns its buttons into requests and module
 * entries. onInitialize subscribes to signature changes and lets _initView look up the fields,
 * fill them and bind the clicks; the friends module's hero card and rank come in later and refresh
 * their parts. Title and head picture changes go through the running CModulePlayerInfo, while the
 * nickname change is priced, sent and judged here. Callbacks hold the view weakly, and those that
 * may outlast its disposal also look at _disposed. The head picture chooser and the dark sheet
 * behind it are opened and closed together.
 */
#include "profile/PlayerInfoView.h"

#include <algorithm>
#include <cmath>

#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "data/CAccountInfo.h"
#include "data/Card.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/Sprite.h"
#include "fl/TextField.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "profile/CModulePlayerInfo.h"
#include "profile/ChangeHeadPicView.h"
#include "profile/ProfileRules.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "session/CDataAuth.h"
#include "services/FeatureServices.h"
#include "ui/common/HeadImageLoader.h"
#include "ui/common/LadderBadgeSprite.h"
#include "ui/common/MessageBox.h"
#include "ui/common/NoMoneyDialog.h"
#include "ui/common/QuestionBox.h"
#include "ui/rewards/CardFaces.h"

namespace {
constexpr const char* kFriends = "CModulFriend";

using profile::intOf;
using profile::textOf;

using profile::langText;

// Title names are language entries keyed by id: id 3 reads "TITLE_3".
std::string titleText(const rt::Value& id) { return langText("TITLE_" + std::to_string(intOf(id))); }

void setText(const std::shared_ptr<fl::TextField>& field, const std::string& text) {
  if (field) CFontUtils::setEmbeddedFonts(field, rt::Value(text));
}

void frameOf(const std::shared_ptr<fl::MovieClip>& clip, double gender) {
  if (!clip) return;
  // Frames count from 1 and genders from 0, so gender 0 shows frame 1 and gender 1 frame 2. In a
  // clip of two frames, gender 5 would give 6 and is held at 2. The inner max keeps the upper
  // bound at 1 or more, as std::clamp needs bounds in order even for a clip without frames.
  int frame = intOf(rt::Value(gender)) + 1;
  clip->gotoAndStop(std::clamp(frame, 1, std::max(1, clip->totalFrames())));
}

rt::Value ownAccount() { return CEngine::getData("CDataUserInfo"); }
}  // namespace

PlayerInfoView::PlayerInfoView(std::shared_ptr<fl::MovieClip> mc, std::shared_ptr<CAccountInfo> record, bool noEdit)
    : VFlashLayer("PlayerInfoView"), _contentMovieClip(std::move(mc)), _uData(std::move(record)), _noEdit(noEdit) {
  // Guarantees a record, so the rest of the view reads _uData without a null check.
  if (!_uData) _uData = std::make_shared<CAccountInfo>();
}

PlayerInfoView::~PlayerInfoView() = default;

// Listeners and callbacks capture this weak pointer so that they do not keep the view alive. It
// needs the view to be owned by a shared_ptr already and so cannot be used in the constructor.
std::weak_ptr<PlayerInfoView> PlayerInfoView::weakSelf() {
  return std::static_pointer_cast<PlayerInfoView>(shared_from_this());
}

void PlayerInfoView::onInitialize() {
  auto me = weakSelf();
  _signatureListener = gpu::EventListener([me](gpu::Event& e) {
    if (auto self = me.lock()) self->_onUserSignatureChanged(e);
  });
  // Subscribed before the art is looked at, so it also stands for a view without art; setText then
  // finds no field and does nothing.
  CEventBus::sharedBus()->addEventListener(SIGNATURE_UPDATE, _signatureListener);
  _initView();
}

void PlayerInfoView::_initView() {
  if (!_contentMovieClip) return;
  auto& ui = *_contentMovieClip;
  auto me = weakSelf();
  addChild(_contentMovieClip);

  // The favourite card: the hero card's face comes from the friends module.
  _cardInfo = std::make_shared<Card>();
  _cardInfo->initWithCardid(static_cast<int32_t>(_uData->favoritecard()));
  _cardView = CardFaces::newCardView();
  if (auto pos = ui.getChild<fl::DisplayObjectContainer>("favoritePos"); pos && _cardView) pos->addChild(_cardView);
  if (_cardView) {
    _cardView->addEventListener("click", rt::EventListener::bindWeak(me, &PlayerInfoView::showCardInfo), false, 0, true);
    // A hero card cannot be drawn from its id alone: its data is requested and
    // refreshFavaritorCardInfo draws it when it arrives. Any other card is drawn at once from the
    // record's card id.
    if (intOf(_cardInfo->get("cardtype")) == static_cast<int>(CGameConsts::CARD_TYPE_HERO)) {
      if (auto friends = featureService<IFriendProfileSource>(kFriends))
        friends->getHeroCardInfo([me](const rt::Value& data) {
          if (auto self = me.lock()) self->refreshFavaritorCardInfo(data);
        });
      else
        CToolLog::o()->warn("PlayerInfoView: no friends module; the hero favourite stays as built");
    } else {
      _cardView->refreshWithData(_cardInfo);
    }
    _cardView->setScaleX(CARD_SCALE_X);
    _cardView->setScaleY(CARD_SCALE_Y);
    _cardView->setX(_cardView->x() + 6);
    _cardView->setY(_cardView->y() + 6);
  }

  // The head picture and, from the next turn on, its VIP frame opening the VIP screen.
  _headPhoto = std::make_shared<HeadImageLoader>(118, 118, -1);
  if (auto pos = ui.getChild<fl::DisplayObjectContainer>("head_photo_position")) pos->addChild(_headPhoto);
  std::string pic = textOf(_uData->headpic());
  // An empty name loads nothing and is not logged, a refused one is logged and loads nothing, and
  // only an accepted one reaches the loader.
  if (!pic.empty() && !profile::isHeadPicName(pic)) {
    CToolLog::o()->warn("PlayerInfoView: the head picture name is refused: " + pic);
  } else if (!pic.empty()) {
    rt::Value vip = CEngine::getData("CDataUserVipInfo");
    _headPhoto->setVip(vip.isObject() ? rt::Value(intOf(vip.get("viplevel"))) : rt::Value());
    _headPhoto->setImageSource(pic);
    rt::setTimeout(
        [me] {
          auto self = me.lock();
          // Within that turn the view may have been disposed while something still holds it, so a
          // successful lock is not enough.
          if (!self || self->_disposed || !self->_headPhoto) return;
          if (auto frame = self->_headPhoto->getVipMC())
            frame->addEventListener("click", rt::EventListener([](rt::Event&) { CEngine::enterModule("CModuleVip"); }),
                                    false, 0, true);
        },
        0);
  }

  _titleTxt = ui.getChild<fl::TextField>("rank");
  setText(_titleTxt, titleText(rt::Value(_uData->titleid())));
  _playerNameText = ui.getChild<fl::TextField>("player_name");
  setText(_playerNameText, textOf(_uData->nickname()));
  _levelText = ui.getChild<fl::TextField>("level");
  // A level that is not a finite number leaves the field empty instead of showing "NaN".
  setText(_levelText, std::isfinite(_uData->level()) ? rt::Value(_uData->level()).toString() : "");
  _expText = ui.getChild<fl::TextField>("exp");
  auto bar = ui.getChild<fl::MovieClip>("exeBar");
  // The bar is drawn through a mask inside exeBar, so setting the mask's width below is what shows
  // the progress.
  _expProgressBar = bar ? bar->getChild<fl::DisplayObject>("maskMC") : nullptr;
  profile::ExpLine line = profile::expLine(_uData->level(), _uData->exp());
  setText(_expText, line.text);
  if (_expProgressBar) _expProgressBar->setWidth(line.barWidth);
  _victoryRatioValueText = ui.getChild<fl::TextField>("victory_ratio_value");
  setText(_victoryRatioValueText, profile::winRate(_uData->battlewin(), _uData->battletotal()));
  _sigContentText = ui.getChild<fl::TextField>("signature_content");
  setText(_sigContentText, textOf(_uData->signature()));

  _closeBtn = ui.getChild<fl::DisplayObject>("close_button");
  _editBtn = ui.getChild<fl::DisplayObject>("editSigBtn");
  // These two listeners are kept in members because onDispose removes them by the same handle.
  _closeClick = rt::EventListener::bindWeak(me, &PlayerInfoView::_onClickcloseBtn);
  _editClick = rt::EventListener::bindWeak(me, &PlayerInfoView::_onClickEditBtn);
  if (_closeBtn) _closeBtn->addEventListener("click", _closeClick);
  if (_editBtn) _editBtn->addEventListener("click", _editClick);
  if (auto rename = ui.getChild<fl::DisplayObject>("changeName"))
    rename->addEventListener("click", rt::EventListener::bindWeak(me, &PlayerInfoView::_onChangeNameClicked), false, 0,
                             true);

  _sexMC = ui.getChild<fl::MovieClip>("sexMC");
  frameOf(_sexMC, _uData->gender());
  frameOf(ui.getChild<fl::MovieClip>("sexBG"), _uData->gender());

  rt::Value server = ServerManager::getCurrentServer();
  if (auto serverName = ui.getChild<fl::TextField>("serverName")) {
    CFontUtils::setEmbeddedFonts(serverName);
    serverName->setText(langText("PLAYER_INFO_4",
                             rt::Value::object({{"value1", server.isObject() ? textOf(server.get("servername")) : ""}})));
  }
  _scoreTxt = ui.getChild<fl::TextField>("scoreTxt");
  _rankTxt = ui.getChild<fl::TextField>("rankTxt");
  // The fonts are set while the fields are still waiting for their values; refreshMyRank later
  // only sets the text.
  for (const auto& f : {_scoreTxt, _rankTxt})
    if (f) CFontUtils::setEmbeddedFonts(f);
  if (auto friends = featureService<IFriendProfileSource>(kFriends))
    friends->requestFriendRank(
        [me](const rt::Value& data) {
          if (auto self = me.lock()) self->refreshMyRank(data);
        },
        _uData->uid());

  if (auto chooserArt = ui.getChild<fl::MovieClip>("changeHeadPicMC")) {
    // The chooser takes its art as its own child, which moves it out of the profile clip, so it
    // can be placed above the blocker further down.
    _changeHead = std::make_shared<ChangeHeadPicView>(chooserArt);
    auto* config = CApplicationConfig::o();
    _chooserBlocker = std::make_shared<fl::Sprite>();
    // Half-transparent black, alpha 0x66 of 0xFF or 40 percent, the size of the stage.
    // setChooserBlocked moves it to the stage's corner.
    _chooserBlocker->addChild(std::make_shared<fl::Bitmap>(
        std::make_shared<fl::BitmapData>(config->STAGE_WIDTH, config->STAGE_HEIGHT, true, 0x66000000), "auto", false));
    _chooserBlocker->setVisible(false);
    _chooserBlocker->addEventListener("click", rt::EventListener([me](rt::Event& e) {
                                        auto self = me.lock();
                                        if (!self) return;
                                        // Keeps the click from going on to onMainViewClick, since
                                        // closing the chooser is done right here.
                                        e.stopPropagation();
                                        if (self->_changeHead && self->_changeHead->isShow()) self->_changeHead->hide();
                                        self->setChooserBlocked(false);
                                      }));
    // The order sets the depth: the blocker lies above the profile art added earlier and below the
    // chooser added after it, so the chooser stays touchable.
    addChild(_chooserBlocker);
    addChild(_changeHead);
  }
  _editHeadBtn = ui.getChild<fl::DisplayObject>("editHeadBtn");
  _editHeadClick = rt::EventListener::bindWeak(me, &PlayerInfoView::onEditHeadBtnClick);
  if (_editHeadBtn) _editHeadBtn->addEventListener("click", _editHeadClick);
  _headListener = gpu::EventListener([me](gpu::Event& e) {
    if (auto self = me.lock()) self->onHeadUpdate(e);
  });
  // The bus outlives the view, so this listener is kept in a member and taken off again in
  // onDispose.
  CEventBus::sharedBus()->addEventListener(UPDATE_HEAD, _headListener);

  _changeTitleBtn = ui.getChild<fl::DisplayObject>("changeTitleBtn");
  if (_changeTitleBtn)
    _changeTitleBtn->addEventListener("click", rt::EventListener::bindWeak(me, &PlayerInfoView::onChangeTitleBtnClick),
                                      false, 0, true);
  addEventListener("click", rt::EventListener::bindWeak(me, &PlayerInfoView::onMainViewClick), false, 0, true);

  // Must come after the lookups above, because both methods work on the button members and skip
  // those still null.
  if (_noEdit) hideButton();
  else showButton();

  _ladderBadge = ui.getChild<fl::MovieClip>("flagContainer");
  if (_ladderBadge) {
    // Whatever the art holds in the container is cleared first, so that the badge stands there
    // alone.
    _ladderBadge->removeChildren();
    _ladderBadge->addChild(std::make_shared<LadderBadgeSprite>(intOf(_uData->extra("ladderBadge"))));
  }
}

void PlayerInfoView::hideButton() {
  for (const auto& b : {_editBtn, _editHeadBtn, _changeTitleBtn})
    if (b) b->setVisible(false);
}

void PlayerInfoView::showButton() {
  for (const auto& b : {_editBtn, _editHeadBtn, _changeTitleBtn})
    if (b) b->setVisible(true);
}

void PlayerInfoView::refreshFavaritorCardInfo(const rt::Value& data) {
  if (!_cardInfo || !_cardView) return;
  // The same card object is filled and then redrawn, so showCardInfo hands on the completed hero
  // card from here on.
  _cardInfo->initWithData(data);
  _cardView->refreshWithData(_cardInfo);
}

void PlayerInfoView::refreshMyRank(const rt::Value& data) {
  // Without an answer both fields stay as they are.
  if (data.isNullish()) return;
  if (_scoreTxt) _scoreTxt->setText(textOf(data.get("score")));
  rt::Value rank = data.get("rank");
  // A rank of 57 gives PLAYER_INFO_2 with 57. A rank of 0 or none counts as unranked and gives
  // PLAYER_INFO_3 with the bound 10000.
  std::string line = rank.truthy() ? langText("PLAYER_INFO_2", rt::Value::object({{"value1", rank}}))
                                   : langText("PLAYER_INFO_3", rt::Value::object({{"value1", 10000}}));
  if (_rankTxt) _rankTxt->setText(line);
}

void PlayerInfoView::_onUserSignatureChanged(gpu::Event& e) {
  // Only the field is changed, not the record; _onClickEditBtn reads the field, so the editor
  // opens with the latest signature.
  setText(_sigContentText, textOf(e.data()));
}

// Closes an open chooser on a click that bubbles up from anywhere in the view, the chooser's back
// button and its pictures included. A touched picture has run its own handler by then, so its
// change is already on the way. With the chooser closed, the click passes untouched.
void PlayerInfoView::onMainViewClick(rt::Event& e) {
  if (!_changeHead || !_changeHead->isShow()) return;
  _changeHead->hide();
  setChooserBlocked(false);
  e.stopImmediatePropagation();
}

void PlayerInfoView::onEditHeadBtnClick(rt::Event& e) {
  // Without this the same click would bubble up to onMainViewClick, which would find the chooser
  // just marked as shown and hide it again.
  e.stopPropagation();
  if (!_changeHead) return;
  _changeHead->show();
  // The blocker goes up at once, while the panel itself waits for the handbook. A click on it in
  // that time calls hide, and the panel then does not appear.
  setChooserBlocked(true);
}

void PlayerInfoView::setChooserBlocked(bool on) {
  if (!_chooserBlocker) return;
  if (on) {  // over the whole stage, wherever the profile stands
    // The blocker is a child of this view, so the stage's corner has to be given in the view's
    // coordinates: for an unscaled view at (20, 30) that is (-20, -30). It is worked out at each
    // opening because the view may have moved.
    const fl::Point origin = globalToLocal({0, 0});
    _chooserBlocker->setX(origin.x);
    _chooserBlocker->setY(origin.y);
  }
  _chooserBlocker->setVisible(on);
}

void PlayerInfoView::onHeadUpdate(gpu::Event& e) {
  rt::Value data = e.data();
  std::string pic = data.isObject() ? textOf(data.get("pic")) : std::string();
  if (_headPhoto) {
    // A refused name keeps the picture shown so far; the chooser is closed in either case.
    if (profile::isHeadPicName(pic)) {
      rt::Value vip = CEngine::getData("CDataUserVipInfo");
      _headPhoto->setVip(vip.isObject() ? rt::Value(intOf(vip.get("viplevel"))) : rt::Value());
      _headPhoto->setImageSource(pic);
    } else {
      CToolLog::o()->warn("PlayerInfoView: the new head picture name is refused: " + pic);
    }
  }
  if (_changeHead) _changeHead->hide();
  setChooserBlocked(false);
}

// ---- titles

void PlayerInfoView::onChangeTitleBtnClick(rt::Event&) {
  auto module = CModulePlayerInfo::running();
  if (!module) return;
  auto me = weakSelf();
  module->getTitles([me](const rt::Value& reply) {
    if (auto self = me.lock()) self->onGetTitles(reply);
  });
}

void PlayerInfoView::onGetTitles(const rt::Value& reply) {
  rt::Value titles = reply.isObject() ? reply.get("titles") : rt::Value();
  rt::Value items = rt::Value::array();
  bool first = true;
  // The first id titleOrder returns is the one marked as selected. The current title is passed
  // from the shared record, which changeTitle has updated, so a reopened list starts from the new
  // title.
  for (const auto& id : profile::titleOrder(titles, rt::Value(_uData->titleid()))) {
    items.push(rt::Value::object({{"text", titleText(id)}, {"value", id}, {"isSelected", first}}));
    first = false;
  }
  auto me = weakSelf();
  rt::Value callback = rt::Value::function([me](const rt::ValueList& args) -> rt::Value {
    // A call without arguments passes an undefined value on, which chooseTitle drops because it is
    // no object.
    if (auto self = me.lock()) self->chooseTitle(args.empty() ? rt::Value() : args[0]);
    return rt::Value();
  });
  CEngine::enterModule("CModuleScrollSelector", rt::Value::object({{"data", items}, {"callback", callback}}));
}

void PlayerInfoView::chooseTitle(const rt::Value& item) {
  auto module = CModulePlayerInfo::running();
  if (!module || !item.isObject()) return;
  auto me = weakSelf();
  // The item is expected in the shape built in onGetTitles, where "value" holds the title id and
  // "text" only its name.
  module->changeTitle(item.get("value"), [me](const rt::Value& reply) {
    if (auto self = me.lock()) self->onChangeTitle(reply);
  });
}

void PlayerInfoView::onChangeTitle(const rt::Value& reply) {
  rt::Value set = reply.isObject() ? reply.get("setInfo") : rt::Value();
  // The text has to come from the reply: changeTitle runs this callback before it writes the new
  // titleid to the record, so _uData still holds the old title here.
  std::string text = titleText(set.isObject() ? set.get("titleid") : rt::Value());
  if (_titleTxt) _titleTxt->setText(text);
  CEventBus::sharedBus()->dispatchEventWith(UPDATE_TITLE, false, rt::Value::object({{"title", text}}));
}

// ---- nickname

void PlayerInfoView::_onChangeNameClicked(rt::Event&) {
  auto me = weakSelf();
  CClass::getClassAsync(NICKNAME_EDITOR, EDITOR_LIBRARY, nullptr, [me](const rt::ValueList& args) {
    if (auto self = me.lock(); self && !self->_disposed) self->onNicknameEditor(args.empty() ? rt::Value() : args[0]);
  });
}

void PlayerInfoView::onNicknameEditor(const rt::Value& cls) {
  auto klass = cls.isNullish() ? nullptr : CClass::getClassDirect(NICKNAME_EDITOR, EDITOR_LIBRARY);
  auto box = klass ? klass->createAs<fl::MovieClip>() : nullptr;
  if (!box) {
    CToolLog::o()->error(std::string("PlayerInfoView: no ") + NICKNAME_EDITOR + " in " + EDITOR_LIBRARY);
    return;
  }
  // Two clicks during the loading bring two boxes; the later one replaces the earlier, so one
  // editor at most is on the screen.
  removeNicknameEditor();
  _editNicknameBox = box;
  addChild(box);
  if (auto input = box->getChild<fl::TextField>("inputText")) {
    input->setType("input");
    // The name is filled in from the own account and not from the record, because a successful
    // change is written back to the account.
    rt::Value account = ownAccount();
    CFontUtils::setEmbeddedFonts(input, rt::Value(account.isObject() ? textOf(account.get("nickname")) : ""));
  }
  auto me = weakSelf();
  if (auto ok = box->getChild<fl::DisplayObject>("okBtn"))
    ok->addEventListener("click", rt::EventListener::bindWeak(me, &PlayerInfoView::onConfirmNicknameClicked), false, 0, true);
  if (auto cancel = box->getChild<fl::DisplayObject>("cancelBtn"))
    cancel->addEventListener("click", rt::EventListener::bindWeak(me, &PlayerInfoView::onCancelNicknameClicked), false, 0,
                             true);
}

void PlayerInfoView::removeNicknameEditor() {
  if (auto box = std::exchange(_editNicknameBox, nullptr)) removeChild(box);
}

void PlayerInfoView::onCancelNicknameClicked(rt::Event&) { removeNicknameEditor(); }

void PlayerInfoView::onConfirmNicknameClicked(rt::Event&) {
  if (!_editNicknameBox) return;
  auto input = _editNicknameBox->getChild<fl::TextField>("inputText");
  std::string name = profile::trimBlanks(input ? input->text() : std::string());
  rt::Value account = ownAccount();
  auto me = weakSelf();
  // Counted in UTF-16 units after trimming: a common Chinese character counts 1, while an emoji
  // outside the basic plane counts 2.
  if (profile::utf16Length(name) > profile::NICKNAME_MAX) {
    MessageBox::popWithData(rt::Value("昵称不能超过六个字哦"));
    return;
  }
  if (account.isObject() && name == textOf(account.get("nickname"))) {
    // The question asks whether to give up the change, so agreeing closes the editor and sends
    // nothing.
    QuestionBox::popWithData(rt::Value("您本次没有进行修改，是否放弃修改？"), [me] {
      if (auto self = me.lock()) self->removeNicknameEditor();
    });
    return;
  }
  // The name is captured as it was checked; what is typed into the field while the question is
  // open does not change what gets sent.
  QuestionBox::popWithData(rt::Value("确定要花费1000晶钻修改昵称？"), [me, name] {
    if (auto self = me.lock()) self->sendNickname(name);
  });
}

void PlayerInfoView::sendNickname(const std::string& name) {
  // Only one change may be out at a time, so a second confirm cannot send a second paid request
  // before the first is answered.
  if (_nicknameOut) {
    CToolLog::o()->warn("PlayerInfoView: a nickname change is out already; this confirm is ignored");
    return;
  }
  rt::Value account = ownAccount();
  double diamond = account.isObject() ? account.get("diamond").toNumber() : 0;
  // Written as a negation for NaN: a diamond count that is not a number fails every comparison and
  // so ends at the dialog, whereas diamond < NICKNAME_PRICE would let it through.
  if (!(diamond >= NICKNAME_PRICE)) {
    NoMoneyDialog::popNoDiamondDialog();
    return;
  }
  _nicknameOut = true;
  CEngine::enterModule(profile::OVERLAY);
  auto me = weakSelf();
  CRemoteCall::o()->request(NICKNAME_ROUTE, rt::Value::object({{"nickname", name}}),
                            CRemoteCall::Action([me, name](const rt::Value& reply) {
                              // Stands outside the check for the view, so the overlay ends even if
                              // the profile was closed in the meantime.
                              CEngine::exitModule(profile::OVERLAY);
                              if (auto self = me.lock()) self->onNicknameReply(name, reply);
                            }));
}

void PlayerInfoView::onNicknameReply(const std::string& name, const rt::Value& reply) {
  // Cleared before any of the returns below, since otherwise one refused change would block later
  // tries in this view.
  _nicknameOut = false;
  if (_disposed) return;
  if (NetWorkCheckUtil::checkObjectData(reply)) {
    // A refusal or no answer: the player is told (without the server's text, the general failure text, or
    // the connection-failure text when nothing came back), the editor stays for another try.
    CToolLog::o()->warn(std::string("PlayerInfoView: ") + NICKNAME_ROUTE + " was refused: " + rt::JSON::stringify(reply));
    NetWorkCheckUtil::showErrorTip(reply);
    return;
  }
  if (!reply.get("errcode").isUndefined()) {
    CToolLog::o()->warn("PlayerInfoView: the nickname reply carries an errcode: " + rt::JSON::stringify(reply));
    return;
  }
  const rt::Value statusValue = reply.get("status");
  const double statusNumber = statusValue.toNumber();
  // The type is asked as well as the number, so that a null or a boolean is not taken for a status
  // through its conversion. A text such as "-1" is accepted.
  if (!(statusValue.isNumber() || statusValue.isString()) || !std::isfinite(statusNumber)) {
    // A reply without its status says nothing of the change: no success is shown for it.
    CToolLog::o()->warn(std::string("PlayerInfoView: ") + NICKNAME_ROUTE + " answered without a status: " +
                        rt::JSON::stringify(reply));
    NetWorkCheckUtil::showErrorTip();
    return;
  }
  int status = intOf(statusValue);
  // -2 and -1 leave the editor open for another name. Any other finite status, 0 or 1 for example,
  // counts as success: the field and the own account take the name that was sent, and the editor
  // closes.
  if (status == -2) {
    MessageBox::popWithData(rt::Value("输入的用户名不正确！"));
  } else if (status == -1) {
    MessageBox::popWithData(rt::Value("该昵称已被他人占用，请修改！"));
  } else {
    MessageBox::popWithData(rt::Value("修改成功！"));
    if (_playerNameText) _playerNameText->setText(name);
    rt::Value account = ownAccount();
    if (account.isObject()) account.set("nickname", name);
    removeNicknameEditor();
  }
}

// ---- the rest

void PlayerInfoView::_onClickEditBtn(rt::Event&) {
  CEngine::enterModule("CModuleEditSignature", rt::Value(_sigContentText ? _sigContentText->text() : std::string()));
}

void PlayerInfoView::showCardInfo(rt::Event&) {
  if (_cardInfo) CEngine::enterModule("CModuleCardShow", rt::Value::object({{"card", rt::Value(_cardInfo)}}));
}

// The view does not remove itself: leaving the module runs its onExit, which removes the view and
// drops the answers still on the way.
void PlayerInfoView::_onClickcloseBtn(rt::Event&) { CEngine::exitModule(CModulePlayerInfo::NAME); }

void PlayerInfoView::dispose() {
  VFlashLayer::dispose();
  if (_signatureListener)
    CEventBus::sharedBus()->removeEventListener(SIGNATURE_UPDATE, std::exchange(_signatureListener, nullptr));
}

void PlayerInfoView::onDispose() {
  // From here on a late nickname reply, a late editor library and the VIP frame's delayed binding
  // return without touching the view.
  _disposed = true;
  if (_editHeadBtn && _editHeadClick) _editHeadBtn->removeEventListener("click", _editHeadClick);
  if (_editBtn && _editClick) _editBtn->removeEventListener("click", _editClick);
  if (_closeBtn && _closeClick) _closeBtn->removeEventListener("click", _closeClick);
  if (_headListener) CEventBus::sharedBus()->removeEventListener(UPDATE_HEAD, std::exchange(_headListener, nullptr));
}
