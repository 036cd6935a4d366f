// The hall's mode chooser: free battle, ladder and arena. The ladder and the arena are greyed and
// badged with their unlock levels (the ladder's from the third row of "xdata", the arena's from its
// "arenaUnlock" row) while the feature flags keep them locked; every tap asks the flags again, so a mode
// unlocked while the chooser is open keeps its grey look but already enters its lobby. A locked mode
// answers a tap with a message box naming its level.
#pragma once

#include <memory>
#include <string>

#include "ui/VFlashLayer.h"

namespace fl {
class MovieClip;
class TextField;
}  // namespace fl

class HallChooseModeView : public VFlashLayer {
  KESTROVE_CLASS(HallChooseModeView, VFlashLayer, "kestrove.pvp")
 public:
  static constexpr const char* SYMBOL = "hall.chooseMode";
  explicit HallChooseModeView(std::shared_ptr<fl::MovieClip> content);

  const std::shared_ptr<fl::MovieClip>& content() const { return _contentMovieClip; }

  // The ladder's unlock level (row index 2 of "xdata") and the arena's (first row whose id is
  // "arenaUnlock"), as texts; "" (logged) when the table or the row is missing.
  static std::string ladderLevelText();
  static std::string arenaLevelText();

 protected:
  void onInitialize() override;
  virtual void _initView();
  virtual void _onClickFree(rt::Event& e);
  virtual void _onClickLadder(rt::Event& e);
  virtual void _onClickClose(rt::Event& e);
  virtual void _onClickArena(rt::Event& e);

 private:
  std::shared_ptr<fl::TextField> lockText(const std::string& badge) const;

  std::shared_ptr<fl::MovieClip> _contentMovieClip;
  std::shared_ptr<fl::MovieClip> _ladderMC;
  std::shared_ptr<fl::MovieClip> _arenaMC;
};
