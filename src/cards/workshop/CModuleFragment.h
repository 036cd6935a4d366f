// The fragment compose host. Entering shows the wait overlay while two tasks run side by side: the art
// "card.fragment.main" of "fragment.swf" and the player's fragments with the current offer
// ("main.cardHandler.getUserFragmentAndCombineInfo"). Any failure (a reply carrying an "errcode" key,
// missing art, or an offer list the JSON reader refuses) takes the overlay away and shows nothing; the
// module stays entered and the next entry starts over. Otherwise the fragment count goes to
// "CDataUserInfo" and the screen is pushed in a scene of its own. Leaving pops the scene only when this
// module pushed it; tasks that end after a leave build nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "kernel/CModuleBase.h"
#include "rt/Value.h"

class CardFragmentView;
class VFlashLayerScene;
namespace fl {
class MovieClip;
}

class CModuleFragment : public CModuleBase {
  KESTROVE_CLASS(CModuleFragment, CModuleBase, "kestrove.cards")
 public:
  static constexpr const char* NAME = "CModuleFragment";
  static constexpr const char* LIBRARY = "fragment.swf";
  static constexpr const char* SYMBOL = "card.fragment.main";
  static constexpr const char* INFO_ROUTE = "main.cardHandler.getUserFragmentAndCombineInfo";
  CModuleFragment() : CModuleBase(NAME) {}

  const std::shared_ptr<CardFragmentView>& view() const { return _view; }
  const std::shared_ptr<fl::MovieClip>& movieClip() const { return _movieClip; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void loaded(const rt::Value& err, const rt::Value& results);

  std::shared_ptr<CardFragmentView> _view;
  std::shared_ptr<fl::MovieClip> _movieClip;
  std::shared_ptr<VFlashLayerScene> _scene;
};
