// The handbook screen over "vux.game.view.handbook.Container" of "handbook.swf": a page of up to twelve
// cells (HandbookCard.h), the collection progress (text and a bar of 190 at most, empty until the first
// listing is shown), page buttons without wrap-around, and a filter bar
// ("vux.game.view.handbook.FilterBar") with a race and a rarity choice
// through "CModuleScrollSelector". The progress comes from the unfiltered listing only; a filter asks
// "CModuleHandbook" for new pages. A tap on the filter button toggles the bar; any other tap on the
// screen hides it. The close button leaves the module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/VFlashLayer.h"

class HandbookCard;
namespace fl {
class MovieClip;
class SimpleButton;
class TextField;
}  // namespace fl

class HandBookMainView : public VFlashLayer {
 public:
  static constexpr const char* CONTAINER = "vux.game.view.handbook.Container";
  static constexpr const char* FILTER_BAR = "vux.game.view.handbook.FilterBar";
  static constexpr int kCells = 12;
  static constexpr double kBarWidth = 190;

  explicit HandBookMainView(std::shared_ptr<fl::MovieClip> ui);

  virtual void show(const rt::Value& data);
  virtual void showOnePage(int page);
  virtual void left(rt::Event& e);
  virtual void right(rt::Event& e);
  virtual void afterFilter(const rt::Value& choice);
  std::string getRarityTxtById(int32_t id) const;
  std::string getForceTxtById(int32_t id) const;

  const rt::Value& rarityChoices() const { return _filterRarityContentArray; }
  const rt::Value& raceChoices() const { return _filterForceContentArray; }
  const std::vector<std::shared_ptr<HandbookCard>>& cells() const { return _cardMCArray; }
  const std::shared_ptr<fl::MovieClip>& filterBar() const { return _filterBar; }
  const std::shared_ptr<fl::TextField>& progressText() const { return _pTxt; }
  int crtPage() const { return _crtPage; }
  const rt::Value& crtData() const { return _crtData; }
  int32_t raceFilter() const { return _forceFliter; }
  int32_t rarityFilter() const { return _rarityFliter; }

 protected:
  void onInitialize() override;
  void onDispose() override;
  void addButtonSound(const std::shared_ptr<fl::DisplayObject>& displayObject) override;
  virtual void _initGroupListContent();
  virtual void initUI();
  virtual void initListeners();
  virtual void onFilterForceBtnClick(rt::Event& e);
  virtual void onFilterRarityBtnClick(rt::Event& e);
  virtual void onClose(rt::Event& e);
  virtual void hideFilter(rt::Event& e);
  virtual void onFilter(rt::Event& e);

 private:
  void openSelector(const rt::Value& choices);
  template <class M>
  rt::EventListener bound(M method);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::SimpleButton> _filterBtn, _closeBtn, _filterByRarityBtn, _filterByForceBtn, _leftBtn, _rightBtn;
  std::shared_ptr<fl::MovieClip> _filterBar, _pBar;
  std::shared_ptr<fl::TextField> _filterByRarityBtnTxt, _filterByForceBtnTxt, _pTxt;
  rt::Value _filterRarityContentArray = rt::Value::array();
  rt::Value _filterForceContentArray = rt::Value::array();
  int32_t _forceFliter = 0, _rarityFliter = 0;
  std::vector<std::shared_ptr<HandbookCard>> _cardMCArray;
  int _crtPage = 0;
  rt::Value _crtData = rt::Value::array();
};
