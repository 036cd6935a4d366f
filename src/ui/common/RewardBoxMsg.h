// The queued reward boxes with one text: RewardBoxMsg (the text alone) and RewardBoxTitle (the text,
// then on a line of its own the name of the title won, the text "TITLE_" + id). Both are built of the
// art "messagebox.textshow" of "msgbox.swf", slide in from the right (style 10), close on a tap after
// their entry, and call their callback once when they close, before the next queued dialog opens.
// A null or empty text becomes the text of "REWARDBOX_TITLE". Texts go in as plain text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "rt/Value.h"
#include "ui/VUXDialogBase.h"

class RewardBoxMsg : public VUXDialogBase {
  KESTROVE_CLASS(RewardBoxMsg, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit RewardBoxMsg(std::string msg = "", Callback onConfirm = nullptr);

  // Builds the box, queues it and returns it.
  static std::shared_ptr<RewardBoxMsg> popWithData(const rt::Value& msg, Callback onConfirm = nullptr);

  // The text the box shows.
  virtual std::string shownText() const { return _msg; }
  bool hasCallback() const { return bool(_onConfirm); }

 protected:
  // The panel, under the base's click area.
  void _initView() override;
  // The base's entry, then the text centred on the panel's background.
  void showMessage() override;
  // The callback (once), then the base's close.
  void closeDialog() override;

  std::string _msg;
  Callback _onConfirm;
};

class RewardBoxTitle : public RewardBoxMsg {
  KESTROVE_CLASS(RewardBoxTitle, RewardBoxMsg, "kestrove.ui.common")
 public:
  explicit RewardBoxTitle(std::string msg = "", uint32_t titleId = 0, Callback onConfirm = nullptr);

  static std::shared_ptr<RewardBoxTitle> popWithData(const rt::Value& msg, uint32_t titleId,
                                                     Callback onConfirm = nullptr);

  std::string shownText() const override;
  uint32_t titleId() const { return _titleId; }

 private:
  uint32_t _titleId = 0;
};

// The text of key from the text table; "" when the table has no such row (logged, never an assertion:
// the reward boxes name keys built from server values).
std::string rewardText(const std::string& key, const rt::Value& params = nullptr);
// The message of a reward box: msg as text, or the text of defaultKey when msg is null or empty.
std::string rewardBoxText(const rt::Value& msg, const char* defaultKey);
