// A module whose screen lies on the above layer of the current display-list scene (it brings no scene of
// its own: the tower's on the chapter map's, the world boss's on the home's). Entering keeps the
// parameters, puts the wait overlay up and loads the screen's libraries; once they are loaded, in the same
// entry, the screen is made of its symbol's clip and laid on that layer (which then takes the mouse), and
// the module asks for its data (moduleRequest, its answer to onModuleRequestComplete while the entry
// lasts), the request taking the overlay away. Without the symbol or such a scene
// the error is logged and the overlay goes. Leaving starts a new entry, so that later answers are dropped,
// and removes the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"

class VFlashLayer;
namespace fl {
class MovieClip;
}  // namespace fl

class CModuleAboveScreen : public CModuleBase {
  KESTROVE_CLASS(CModuleAboveScreen, CModuleBase, "kestrove.ui.common")
 public:
  const std::vector<std::string>& uiList() const { return _uiList; }

 protected:
  // symbol is the screen's art in library, the first of the libraries uiList loads.
  CModuleAboveScreen(std::string name, const char* symbol, std::vector<std::string> uiList);

  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void moduleUI();
  virtual void onModuleUILoaded();
  // The screen made of the symbol's clip (kept by the module as its own view).
  virtual std::shared_ptr<VFlashLayer> makeScreen(const std::shared_ptr<fl::MovieClip>& clip) = 0;
  // Asks for the screen's data once it lies on its layer; callback gets the answer.
  virtual void moduleRequest(std::function<void(const rt::Value&)> callback) = 0;
  virtual void onModuleRequestComplete(const rt::Value& data) = 0;

  rt::Value _enterParam;

 private:
  const char* _symbol;
  std::vector<std::string> _uiList;
  std::shared_ptr<VFlashLayer> _screen;
};
