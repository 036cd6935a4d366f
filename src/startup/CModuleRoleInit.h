// Role creation "CModuleRoleInit": asks the server whether the account has a role
// ("main.roleInitHandler.getInitState"). With one, the state changes to "CStateGameInit" at once;
// without, the screen "vux.game.view.init.InitContainer" of "roleinit.swf" opens on its naming step
// (gender 0, a random name from the server) once its scene is pushed. The naming step's close button
// leads to the gender step, whose OK button comes back with a new random name for the chosen gender.
// Completing sends the role ("main.roleInitHandler.complete", name and signature through the word
// filter) and changes to "CStateGameInit" on success.
//
// Replies succeed on a "status" loosely equal to 200. A state query that fails takes the wait overlay
// down and shows "err_msg" (else "LOGIN_CONNECT_FAIL"); confirming the box asks again. A random-name reply
// without a non-empty "name" leaves the name field as it is. Server texts go into plain text fields.
#pragma once

#include <memory>
#include <string>

#include "fl/Display.h"
#include "gpu/Event.h"
#include "kernel/CModuleBase.h"
#include "rt/Loop.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"
#include "ui/VFlashScene.h"

class CModuleRoleInit;

// The gender step ("init1").
class RoleInitStpe1View : public VFlashNode {
 public:
  explicit RoleInitStpe1View(std::shared_ptr<fl::MovieClip> ui);
  ~RoleInitStpe1View() override;

  void stepOver(rt::Event& e);
  void onOK(rt::Event& e);
  int selectGender() const { return _selectGender; }

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::DisplayObject> _boyMc, _girlMc, _selectBoy, _selectGirl, _okBtn, _OKFlagMC;

 protected:
  void onInitialize() override;

 private:
  void _showFlagLater();
  int _selectGender = 0;
  uint32_t _flagTimer = 0;
};

// The naming step ("init2").
class RoleInitStep2View : public VFlashNode {
 public:
  explicit RoleInitStep2View(std::shared_ptr<fl::MovieClip> ui);

  // A new random name for the current gender, the head for it, and the step shown.
  void show();
  void onCompleteButtonClick(rt::Event& e);
  void onRandomClick(rt::Event& e);
  void onCloseClick(rt::Event& e);
  void onSignatureFocusIn(rt::Event& e);
  void onSignatureFocusOut(rt::Event& e);
  void onCodeFocusIn(rt::Event& e);
  void onCodeFocusOut(rt::Event& e);

  int gender = 0;
  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<fl::TextField> _nameTxt, _signatureTxt, _codeTxt, _tipTxt;
  std::shared_ptr<fl::DisplayObject> _completeBtn, _closeBtn, _randomBtn, _codeKuang;
  std::shared_ptr<fl::MovieClip> _headMC;
  std::weak_ptr<CModuleRoleInit> _controller;
};

class RoleInitMainView : public VFlashLayer {
 public:
  static constexpr const char* STEP_VOER = "vuxt.game.ui.roleInit.stepover";
  static constexpr const char* STEP_PRE = "vuxt.game.ui.roleInit.steppre";

  explicit RoleInitMainView(std::shared_ptr<fl::MovieClip> ui);

  void showStep1();
  void showStep2();
  void showNextStep(gpu::Event& e);
  void showPreStep(gpu::Event& e);

  std::shared_ptr<fl::MovieClip> _ui;
  std::shared_ptr<RoleInitStpe1View> _step1View;
  std::shared_ptr<RoleInitStep2View> _step2View;

 protected:
  void onInitialize() override;
  void onDispose() override;

 private:
  gpu::EventListener _onNext, _onPre;
};

class CModuleRoleInit : public CModuleBase {
  KESTROVE_CLASS(CModuleRoleInit, CModuleBase, "kestrove.startup")
 public:
  CModuleRoleInit() : CModuleBase("CModuleRoleInit") {}

  static constexpr const char* _enterRequest = "main.roleInitHandler.getInitState";
  static constexpr const char* _completeInit = "main.roleInitHandler.complete";

  void onModuleRequestComplete(const rt::Value& data);
  void onComplete();
  void getRandomName(const std::shared_ptr<fl::TextField>& target, int gender);
  void completeInit(const std::string& nickname, int gender, const std::string& signature,
                    const std::string& code);

  bool isCreateRole = false;
  const std::shared_ptr<RoleInitMainView>& mainView() const { return _mainView; }

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;

 private:
  void _query();

  std::shared_ptr<RoleInitMainView> _mainView;
  std::string _offeredName;  // the name the last offered-name reply put in the field
  std::shared_ptr<VFlashLayerScene> _mainScence;
};
