// The card detail screen on the display list, over an instance of "vuxt.cardShow" of "cardshow.swf":
// the big face, name, factions, element, level stars, type text, hero and faction skills, experience,
// and the upgrade, awaken, skill-tree, share and skip buttons. Built on its first arrival on the stage;
// filled by refreshParams (the module's flags) and refreshWithData, which may run again for another
// card. It also serves, without its module and without refreshParams, as the template of share pictures.
//
// Any click inside the content closes the screen (the module is left), except on the upgrade, awaken,
// skill-tree and share buttons. The share button opens a panel of two choices over a full-stage
// backdrop; a choice snapshots the screen and enters "CModuleShareWeibo".
//
// Card values enter through int() (level, cardmaxlevel); at most kMaxStars stars are drawn (more is
// logged). Texts are set as plain text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rewards/CardFaces.h"

class FlashCardView;
namespace fl {
class SimpleButton;
class TextField;
}  // namespace fl
namespace tw {
class TweenLite;
}

class FlashCardShowView : public CardShowView {
 public:
  static constexpr const char* LIBRARY = "cardshow.swf";
  static constexpr int kMaxStars = 20;
  static constexpr double kExpBarWidth = 310;
  static constexpr const char* GUIDE = "gcard_upgrade";

  explicit FlashCardShowView(std::shared_ptr<fl::MovieClip> movieclip);
  ~FlashCardShowView() override;

  void dispose() override;
  void refreshWithData(const std::shared_ptr<Card>& cardInfo) override;
  // The module's flags: inShop (skip button), tweenEnable, showUpgrade, showGuide; null: all off.
  virtual void refreshParams(const rt::Value& params);
  virtual void setSkipBtnVisible(bool v);
  virtual void stopContentTweenEffect();

  const std::shared_ptr<fl::MovieClip>& contentMovieClip() const { return _contentMovieClip; }
  const std::shared_ptr<Card>& cardInfo() const { return _cardInfo; }
  const std::shared_ptr<FlashCardView>& bigCard() const { return _bigCard; }
  const std::shared_ptr<fl::MovieClip>& cardViewPos() const { return _cardViewPos; }
  const std::shared_ptr<fl::TextField>& cardIntro() const { return _cardIntro; }
  const std::shared_ptr<fl::TextField>& card_shili_text() const { return _card_shili_text; }
  const std::shared_ptr<fl::TextField>& card_attribute_text() const { return _card_attribute_text; }
  const std::shared_ptr<fl::TextField>& card_level_text() const { return _card_level_text; }
  const std::shared_ptr<fl::TextField>& card_name_text() const { return _card_name_text; }
  const std::shared_ptr<fl::TextField>& exp_value_text() const { return _exp_value_text; }
  const std::shared_ptr<fl::TextField>& hero_skill_text() const { return _hero_skill_text; }
  const std::shared_ptr<fl::TextField>& hero_skill_desp_text() const { return _hero_skill_desp_text; }
  const std::shared_ptr<fl::TextField>& race_skill_text() const { return _race_skill_text; }
  const std::shared_ptr<fl::TextField>& race_skill_desp_text() const { return _race_skill_desp_text; }
  const std::vector<std::shared_ptr<fl::DisplayObject>>& imageStarArr() const { return _imageStarArr; }
  const std::shared_ptr<fl::DisplayObject>& guideMC() const { return _guideMC; }
  const std::shared_ptr<fl::Sprite>& sharePanelClicklayer() const { return _sharePanelClicklayer; }
  bool tweenEnable() const { return _tweenEnable; }
  bool showUpgrade() const { return _showUpgrade; }
  bool showGuide() const { return _showGuide; }
  const std::shared_ptr<tw::TweenLite>& tween() const { return _tween1; }

 protected:
  void onInitialize() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>&) override {}
  virtual void _setCardStarLevel(int level, int maxValue);
  virtual void _initView();
  virtual void _onShareBtnClick(rt::Event& e);
  // Closes the share panel; a null event closes it without the sound.
  virtual void _onSharePanelClick(rt::Event* e);
  virtual void onSkipBtnClick(rt::Event& e);
  virtual void onWeiboBtnClicked(rt::Event& e);
  virtual void onWXBtnClicked(rt::Event& e);
  virtual void _refreshExpShow(const Card& card);
  virtual void _setAwakenLogoVisibleByCard(const Card& card);
  virtual void _setRaceSkillTextByCard(const std::shared_ptr<Card>& card);
  virtual void _setRace1SkillTextByCard(const std::shared_ptr<Card>& card);
  virtual void _setRace2SkillTextByCard(const std::shared_ptr<Card>& card);
  virtual void _setSkillTextByCard(const std::shared_ptr<Card>& card);
  virtual void _onClickHitBtn(rt::Event& e);
  virtual void _onClickUpgradeBtnHero(rt::Event& e);
  virtual void _onClickUpgradeBtn(rt::Event& e);
  virtual void _onClickAwakenBtn(rt::Event& e);
  virtual void _onClickUpgradeTreeBtn(rt::Event& e);
  virtual void _exitModuleCardShow();

 private:
  void share(const std::string& platform);
  void refreshButtons(const Card& card);
  void listen(const std::shared_ptr<fl::DisplayObject>& target, void (FlashCardShowView::*method)(rt::Event&));
  void forget(const std::shared_ptr<fl::DisplayObject>& target, void (FlashCardShowView::*method)(rt::Event&));
  void onSharePanelTap(rt::Event& e) { _onSharePanelClick(&e); }
  std::shared_ptr<fl::SimpleButton> button(const std::string& name) const;

  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<Card> _cardInfo;
  std::shared_ptr<FlashCardView> _bigCard;
  std::shared_ptr<fl::MovieClip> _cardViewPos;
  std::shared_ptr<fl::TextField> _cardIntro, _card_shili_text, _card_attribute_text, _card_level_text,
      _card_name_text, _exp_value_text, _hero_skill_text, _hero_skill_desp_text, _race_skill_text,
      _race_skill_desp_text;
  bool _tweenEnable = false, _showUpgrade = false, _showGuide = false;
  std::shared_ptr<tw::TweenLite> _tween1;
  std::vector<std::shared_ptr<fl::DisplayObject>> _imageStarArr;
  std::shared_ptr<fl::DisplayObject> _guideMC;
  std::shared_ptr<fl::SimpleButton> _skipBtn;
  std::shared_ptr<fl::MovieClip> _sharePanel;
  std::shared_ptr<fl::Sprite> _sharePanelClicklayer;
};
