// The player's own profile: title, nickname, level with the experience still needed and its bar, win
// rate, signature, gender, server, ladder score, rank and badge, the head picture with its VIP frame and
// the favourite card's face. It changes the nickname (1000 diamonds, a second paid confirm while one
// request is out is ignored), the title (through the profile module and the scroll selector), the head
// picture (the slide-in chooser) and the signature (the editor module "CModuleEditSignature").
//
// With noEdit the signature, head and title buttons are hidden; the nickname button stays. Later account
// pushes do not redraw it. Every text of the player goes in as plain text.
//
// While the head chooser is shown, a dimming layer over the whole stage lies just under it, as under a
// modal dialog: what the chooser half covers (the head button, the signature) is dimmed and takes no
// taps then, and a tap anywhere beside the chooser only hides it.
#pragma once

#include <memory>
#include <string>

#include "gpu/Event.h"
#include "ui/VFlashLayer.h"

class CAccountInfo;
class Card;
class CardView;
class ChangeHeadPicView;
class HeadImageLoader;
namespace fl {
class MovieClip;
class Sprite;
class TextField;
}  // namespace fl

class PlayerInfoView : public VFlashLayer {
  KESTROVE_CLASS(PlayerInfoView, VFlashLayer, "kestrove.profile")
 public:
  static constexpr const char* UPDATE_HEAD = "playerinfo.headupdate";
  static constexpr const char* UPDATE_TITLE = "playerinfo.titleupdate";
  static constexpr const char* SIGNATURE_UPDATE = "KUserSignatureUpdate";
  static constexpr const char* NICKNAME_ROUTE = "main.userAccountHandler.updateUserNickname";
  static constexpr const char* EDITOR_LIBRARY = "sig_edit.swf";
  static constexpr const char* NICKNAME_EDITOR = "nickname.edit";
  static constexpr unsigned NICKNAME_PRICE = 1000;
  static constexpr double CARD_SCALE_X = 0.48429319371727747;
  static constexpr double CARD_SCALE_Y = 0.47923875432525953;

  PlayerInfoView(std::shared_ptr<fl::MovieClip> mc, std::shared_ptr<CAccountInfo> record, bool noEdit = false);
  ~PlayerInfoView() override;

  void hideButton();
  void showButton();
  void refreshFavaritorCardInfo(const rt::Value& data);
  void refreshMyRank(const rt::Value& data);

  const std::shared_ptr<CAccountInfo>& uData() const { return _uData; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<ChangeHeadPicView>& changeHead() const { return _changeHead; }
  const std::shared_ptr<HeadImageLoader>& headPhoto() const { return _headPhoto; }
  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }
  const std::shared_ptr<fl::MovieClip>& nicknameEditor() const { return _editNicknameBox; }
  void dispose() override;

 protected:
  void onInitialize() override;
  void onDispose() override;

  virtual void onMainViewClick(rt::Event& e);
  virtual void onEditHeadBtnClick(rt::Event& e);
  virtual void onChangeTitleBtnClick(rt::Event& e);
  virtual void onGetTitles(const rt::Value& reply);
  virtual void chooseTitle(const rt::Value& item);
  virtual void onChangeTitle(const rt::Value& reply);
  virtual void _onChangeNameClicked(rt::Event& e);
  virtual void onConfirmNicknameClicked(rt::Event& e);
  virtual void onCancelNicknameClicked(rt::Event& e);
  virtual void _onClickEditBtn(rt::Event& e);
  virtual void showCardInfo(rt::Event& e);
  virtual void _onClickcloseBtn(rt::Event& e);

 private:
  void _initView();
  void onHeadUpdate(gpu::Event& e);
  void _onUserSignatureChanged(gpu::Event& e);
  void onNicknameEditor(const rt::Value& cls);
  void sendNickname(const std::string& name);
  void onNicknameReply(const std::string& name, const rt::Value& reply);
  void removeNicknameEditor();
  std::weak_ptr<PlayerInfoView> weakSelf();

  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<CAccountInfo> _uData;
  bool _noEdit;
  std::shared_ptr<HeadImageLoader> _headPhoto;
  std::shared_ptr<fl::DisplayObject> _closeBtn, _editBtn, _editHeadBtn, _changeTitleBtn;
  std::shared_ptr<fl::TextField> _titleTxt, _playerNameText, _levelText, _expText, _victoryRatioValueText,
      _sigContentText, _scoreTxt, _rankTxt;
  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<CardView> _cardView;
  std::shared_ptr<fl::DisplayObject> _expProgressBar;
  std::shared_ptr<fl::MovieClip> _sexMC, _ladderBadge, _editNicknameBox;
  std::shared_ptr<ChangeHeadPicView> _changeHead;
  // The layer under the shown chooser (null without a chooser).
  std::shared_ptr<fl::Sprite> _chooserBlocker;
  void setChooserBlocked(bool on);
  gpu::EventListener _headListener, _signatureListener;
  rt::EventListener _closeClick, _editClick, _editHeadClick;
  bool _nicknameOut = false;
  bool _disposed = false;
};
