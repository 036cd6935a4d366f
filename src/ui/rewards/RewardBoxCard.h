// Queued boxes with a picture: RewardBoxImage, the general one (art "messagebox.imageshow": a picture
// scaled 0.9, a name, a message; an empty name gives its place to the message), and RewardBoxCard, which
// shows a card's picture ("headpic") and name ("CARD_NAME_" + cardtype) with a message. Both slide in
// from the right (style 10), close on a tap after their entry and call their callback once when they
// close. Texts go in as plain text; pictures go through the picture view and its path rules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assets/VFlashImageLoader.h"
#include "fl/TextField.h"
#include "rt/Value.h"
#include "ui/VUXDialogBase.h"

class RewardBoxImage : public VUXDialogBase {
  KESTROVE_CLASS(RewardBoxImage, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit RewardBoxImage(std::string msg = "", Callback onConfirm = nullptr);

  // The message, kept until the box opens.
  virtual void setMsg(const std::string& text) { _msg = text; }
  // The picture by its path in the media folder.
  virtual void setImg(const std::string& source);
  virtual void setNameField(const std::string& text);

  const std::string& msg() const { return _msg; }
  bool hasCallback() const { return bool(_onConfirm); }
  const std::shared_ptr<fl::TextField>& nameField() const { return _nameField; }
  const std::shared_ptr<VFlashImageLoader>& imgLoader() const { return _imgLoader; }

 protected:
  void onInitialize() override;
  void showMessage() override;
  void closeDialog() override;

  std::string _msg;
  Callback _onConfirm;
  std::shared_ptr<fl::TextField> _nameField;
  std::shared_ptr<VFlashImageLoader> _imgLoader;
};

class RewardBoxCard : public RewardBoxImage {
  KESTROVE_CLASS(RewardBoxCard, RewardBoxImage, "kestrove.ui.common")
 public:
  explicit RewardBoxCard(std::string msg = "", uint32_t cardId = 0, Callback onConfirm = nullptr);

  // Builds the box, queues it and returns it. A null msg becomes the text "REWARDBOX_CARD" with the
  // card's rarity ("CARD_RARITY_" + rarity); an empty one stays empty. A card id without a row in the
  // card table gives no rarity, no picture and no name (logged).
  static std::shared_ptr<RewardBoxCard> popWithData(const rt::Value& msg, uint32_t cardId,
                                                    Callback onConfirm = nullptr);

  uint32_t cardId() const { return _cardId; }

 protected:
  // The card's picture and name, then the base's click area.
  void _initView() override;

 private:
  uint32_t _cardId = 0;
};
