// The skill tree's two dialogs, each opened by a static show on the running scene's above layer and
// closed by hide (a second show keeps the first open; hide closes the newest). CardHeroShowSkillInfo
// shows a skill's name, effect, state (full in green, locked in red) and its unlock conditions numbered
// from 1 (achievement, first skill, second skill), met ones in 0x00CC00. CardHeroQuestionLvUp asks to
// level a skill up with its cost and next effect; confirm closes, then calls back; cancel only closes.
#pragma once

#include <functional>
#include <memory>

#include "rt/Event.h"
#include "rt/Value.h"
#include "ui/VFlashLayer.h"

namespace fl {
class InteractiveObject;
class MovieClip;
class TextField;
}  // namespace fl

class CardHeroShowSkillInfo : public VFlashLayer {
 public:
  CardHeroShowSkillInfo() : VFlashLayer("CardHeroShowSkillInfo") {}
  static void show(const rt::Value& info);
  static void hide();
  static std::shared_ptr<CardHeroShowSkillInfo> view();

  void showInfo(const rt::Value& info) { _info = info; }
  void dispose() override;
  const std::shared_ptr<fl::MovieClip>& contentMC() const { return _contentMC; }

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<fl::MovieClip> _contentMC, _curStateMC, _needCondition;
  std::shared_ptr<fl::InteractiveObject> _confirmBtn;
  rt::Value _info = rt::Value::object();
  rt::EventListener _onConfirm;
};

class CardHeroQuestionLvUp : public VFlashLayer {
 public:
  CardHeroQuestionLvUp() : VFlashLayer("CardHeroQuestionLvUp") {}
  static void show(const rt::Value& info, std::function<void()> onYes = nullptr);
  static void hide();
  static std::shared_ptr<CardHeroQuestionLvUp> view();

  void showInfo(const rt::Value& info) { _info = info; }
  void onYes(std::function<void()> f) { _onYes = std::move(f); }
  void dispose() override;
  const std::shared_ptr<fl::MovieClip>& contentMC() const { return _contentMC; }

 protected:
  void onInitialize() override;

 private:
  std::shared_ptr<fl::MovieClip> _contentMC;
  std::shared_ptr<fl::InteractiveObject> _confirmBtn, _cancelBtn;
  rt::Value _info = rt::Value::object();
  std::function<void()> _onYes;
  rt::EventListener _onConfirm, _onCancel;
};
