// The hero's portrait chooser: a pop-up on the running scene's above layer showing the five portraits
// one at a time (unlocked at account levels 1, 20, 30, 40 and 50; locked ones greyed with their level
// on a bar) in a strip that only the arrows move. Confirming an unlocked portrait sends its number; the
// server's "ok" writes the three picture names into the "CHeroCard" card (announced) and closes. The
// hero record's own portrait number is left as it is. Opening copies race, level, leadership, power and
// maximum from "CHeroCard" into the hero record. One chooser at a time is kept (a second show leaves
// the first on its layer); hide closes the one kept.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/CListBase.h"
#include "ui/CListItemRender.h"
#include "ui/VFlashLayer.h"

class CAccountInfo;
class CHeroCardInfo;
class CardView;
namespace fl {
class InteractiveObject;
class MovieClip;
}  // namespace fl

// One portrait: the hero's face at 0.71 with the lock bar at (0, 168) over it.
class CardHeroPhotoItem : public CListItemRender {
  KESTROVE_CLASS(CardHeroPhotoItem, CListItemRender, "kestrove.cards")
 public:
  void refreshData() override;
  const std::shared_ptr<CardView>& cardView() const { return _cardView; }
  const std::shared_ptr<fl::MovieClip>& lockBar() const { return _lockBar; }

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<CardView> _cardView;
  std::shared_ptr<fl::MovieClip> _lockBar;
};

// The strip of the five portraits.
class PhotoGallery : public CListBase {
 public:
  PhotoGallery(std::shared_ptr<CHeroCardInfo> hero, std::shared_ptr<CAccountInfo> playerInfo, rt::Value dataArr);

 protected:
  void init() override;

 private:
  std::shared_ptr<CAccountInfo> _player;
  std::shared_ptr<CHeroCardInfo> _hero;
  rt::Value _photoArr;
};

class CardHeroPhotoEditView : public VFlashLayer {
 public:
  static constexpr const char* LIBRARY = "card_hero_photo_edit.swf";
  static constexpr const char* ROUTE = "main.heroCardHandler.updateHeroCardPhoto";
  static constexpr int UNLOCK_LEVELS[] = {1, 20, 30, 40, 50};

  CardHeroPhotoEditView();

  static void show(const std::shared_ptr<CHeroCardInfo>& heroInfo, const std::shared_ptr<CAccountInfo>& playerInfo);
  static void hide();
  // The chooser opened last (null once hidden).
  static std::shared_ptr<CardHeroPhotoEditView> view();

  void dispose() override;
  void _onLeftBtnClick();
  void _onRightBtnClick();
  void _onConfirmBtnClick();

  int curPhotoId() const { return _curPhotoId; }
  const rt::Value& photoArr() const { return _photoArr; }
  const std::shared_ptr<PhotoGallery>& photoList() const { return _photoList; }
  const std::shared_ptr<fl::MovieClip>& contentMC() const { return _contentMC; }

 protected:
  void onInitialize() override;

 private:
  void listen(const std::shared_ptr<fl::InteractiveObject>& target, rt::EventListener listener);
  void _showArrows();

  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<fl::InteractiveObject> _confirmBtn, _leftBtn, _rightBtn, _closeBtn;
  std::shared_ptr<PhotoGallery> _photoList;
  int _curPhotoId = 0;
  rt::Value _photoArr = rt::Value::array();
  std::vector<std::pair<std::shared_ptr<fl::InteractiveObject>, rt::EventListener>> _clicks;
  bool _disposed = false;
};
