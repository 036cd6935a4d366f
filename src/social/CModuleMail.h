// The mailbox module ("CModuleMail"). Entered with no parameters (or any route but "write") it loads
// the mailbox art, pushes the mailbox screen and shows the fetched mail list; entered with
// {route: "write", data: recipient} it opens the writer addressed to that recipient without a fetch (the
// list then shows the last fetch of the run). Leaving pops the screen; the art stays loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/CModuleBase.h"

class MailMainView;
class VFlashLayerScene;

class CModuleMail : public CModuleBase {
  KESTROVE_CLASS(CModuleMail, CModuleBase, "kestrove.social")
 public:
  static constexpr const char* NAME = "CModuleMail";
  static const std::vector<std::string>& libraries();
  CModuleMail() : CModuleBase(NAME) {}

  const std::shared_ptr<MailMainView>& mailView() const { return _mailView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  std::weak_ptr<CModuleMail> weakSelf();
  void onUILoaded(unsigned entry, const std::string& route, const rt::Value& params);

  std::shared_ptr<MailMainView> _mailView;
  std::shared_ptr<VFlashLayerScene> _mailScence;
};
