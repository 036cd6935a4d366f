// The player header of the home screen, over the common library's sprite "spr_ms_userInfo": the round
// head picture, nickname, level, coins, diamonds, energy (text and bar) and the VIP badge with its
// frame, refreshed from "CDataUserInfo" ("KDataUserInfo": all of it) and "CDataUserVipInfo"
// ("KDataVipInfo": the badge), the head also on "playerinfo.headupdate" {pic}.
//
// Coins are shortened from 10 000 000, diamonds from 100 000; the bar is 198 x energy / 50 within
// 0..198 (no number: 0). The nickname shows at most NICKNAME_MAX characters. Each refresh makes a new head
// loader (136 x 136, no VIP frame); only the newest one composes: the picture under a circle (radius
// 51.5 at (68, 68)) drawn into a GPU image that replaces the previous one (which is disposed with its
// texture), with a transparent 103 x 103 button over it. Without a picture name (a new player's) the
// default portrait of the player's gender shows; a name that is no content key is logged with its
// source and the default portrait shown. A tap on the head plays the open sound and enters
// "CModulePlayerInfo" (one listener on "headPos"). The badge stops at frame parseInt(viplevel) (no
// number: frame 0, logged), the frame at 1 for a golden-frame level; a touch area 30 larger than the
// badge sends "EVENT_VIP_CLICK" and enters "CModuleVip". The add buttons (touch at least 60 x 60) enter
// the shop's recharge page and prompt the energy purchase. dispose stops listening.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/VUXSprite.h"

class HeadImageLoader;
class SwfSprite;
class SwfMovieClip;
class VUXTextureImage;
namespace ctl {
class Button;
}
namespace gpu {
class TextField;
}

class MainSceneUserInfo : public VUXSprite {
 public:
  static constexpr const char* SYMBOL = "spr_ms_userInfo";
  static constexpr const char* HEAD_UPDATE = "playerinfo.headupdate";
  static constexpr double BAR_WIDTH = 198;
  static constexpr double HEAD_SIZE = 136;
  static constexpr double HEAD_RADIUS = 51.5;
  static constexpr double HEAD_TOUCH = 103;
  static constexpr double VIP_TOUCH_EXTRA = 30;
  static constexpr double ADD_TOUCH = 60;
  static constexpr size_t NICKNAME_MAX = 32;

  explicit MainSceneUserInfo(std::shared_ptr<SwfSprite> ui);
  ~MainSceneUserInfo() override;
  void dispose() override;

  const std::shared_ptr<SwfSprite>& ui() const { return _ui; }
  const std::shared_ptr<SwfSprite>& headPos() const { return _headPos; }
  const std::shared_ptr<HeadImageLoader>& headLoader() const { return _headImg; }
  const std::shared_ptr<VUXTextureImage>& headImage() const { return _headImage; }
  const std::shared_ptr<gpu::Sprite>& vipContainer() const { return _vipMCContainer; }
  std::shared_ptr<gpu::TextField> text(const std::string& childName) const;
  const std::shared_ptr<gpu::DisplayObject>& energyBar() const { return _energyBarMask; }
  const std::shared_ptr<SwfMovieClip>& vipMC() const { return _vipMC; }
  const std::shared_ptr<SwfMovieClip>& vipKuang() const { return _vipKuang; }
  const std::shared_ptr<ctl::Button>& addEnergyBtn() const { return _addEnergyBtn; }
  const std::shared_ptr<ctl::Button>& addDiamondBtn() const { return _addDiamondBtn; }

 protected:
  void onInitialize() override;

 private:
  void _refreshUI();
  void _initUI();
  void _initListener();
  void _addVipClickFn();
  void _refreshVipInfo();
  // source names where the name came from, for the log.
  void _loadHead(const std::string& name, const char* source);
  void _composeHead(uint64_t generation);
  void onClickHead(gpu::Event& e);
  void onHeadUpdate(gpu::Event& e);
  void onUserInfoChange(gpu::Event& e);
  void refreshUserVipLogo(gpu::Event& e);
  void _onClickAddEnergy(gpu::Event& e);
  void _onClickAddDiamond(gpu::Event& e);
  void _showVipInfo(gpu::Event& e);

  std::shared_ptr<SwfSprite> _ui;
  std::shared_ptr<SwfSprite> _headPos;
  std::shared_ptr<HeadImageLoader> _headImg;
  uint64_t _headGeneration = 0;
  std::shared_ptr<VUXTextureImage> _headImage;
  std::shared_ptr<gpu::TextField> _nameTxt, _lvTxt, _diamondTxt, _coinTxt, _energyTxt;
  std::shared_ptr<ctl::Button> _addEnergyBtn, _addDiamondBtn;
  std::shared_ptr<gpu::DisplayObject> _energyBarMask;
  std::shared_ptr<SwfMovieClip> _vipMC, _vipKuang;
  std::shared_ptr<gpu::Sprite> _vipMCContainer;
  bool _listening = false;
  gpu::EventListener _onHead = gpu::EventListener::bind(this, &MainSceneUserInfo::onClickHead);
  gpu::EventListener _onHeadUpdate = gpu::EventListener::bind(this, &MainSceneUserInfo::onHeadUpdate);
  gpu::EventListener _onUser = gpu::EventListener::bind(this, &MainSceneUserInfo::onUserInfoChange);
  gpu::EventListener _onVip = gpu::EventListener::bind(this, &MainSceneUserInfo::refreshUserVipLogo);
  gpu::EventListener _onAddEnergy = gpu::EventListener::bind(this, &MainSceneUserInfo::_onClickAddEnergy);
  gpu::EventListener _onAddDiamond = gpu::EventListener::bind(this, &MainSceneUserInfo::_onClickAddDiamond);
  gpu::EventListener _onVipClick = gpu::EventListener::bind(this, &MainSceneUserInfo::_showVipInfo);
};
