// The queued reward box of one or two amounts (art "messagebox.show" of "msgbox.swf"): the message over
// two slots, each an icon ("item." + the reward's kind) and the amount as "× " + value in the kind's
// colour. With two items the slots are pushed apart by (length of both amount texts) * 5 + 80 each way.
// It slides in from the right (style 10), plays "s_explore", closes on a tap after its entry, and calls
// its callback once when it closes. A reward is a plain object {name, value}; texts go in as plain text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "rt/Value.h"
#include "ui/VUXDialogBase.h"

class RewardBoxItem : public VUXDialogBase {
  KESTROVE_CLASS(RewardBoxItem, VUXDialogBase, "kestrove.ui.common")
 public:
  using Callback = std::function<void()>;
  explicit RewardBoxItem(std::string msg = "", rt::Value firstItem = nullptr, rt::Value secItem = nullptr,
                         Callback onConfirm = nullptr);

  // Builds the box (a null or empty msg: the text of "REWARDBOX_ITEM"), queues it and returns it.
  static std::shared_ptr<RewardBoxItem> popWithData(const rt::Value& msg, const rt::Value& firstItem,
                                                    const rt::Value& secItem = nullptr,
                                                    Callback onConfirm = nullptr);

  // The colour of an amount of that kind in slot 0 or 1; nullopt: as the art has it.
  static std::optional<uint32_t> amountColour(const std::string& kind, int slot);

  const std::string& msg() const { return _msg; }
  const rt::Value& firstItem() const { return _firstItem; }
  const rt::Value& secItem() const { return _secItem; }
  bool hasCallback() const { return bool(_onConfirm); }

 protected:
  void _initView() override;
  void showMessage() override;
  void closeDialog() override;

  std::string _msg;
  rt::Value _firstItem, _secItem;
  Callback _onConfirm;

 private:
  void fillSlot(const char* slotName, const rt::Value& item, int slot);
};
