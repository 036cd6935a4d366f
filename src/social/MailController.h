// The mail routes and the cached mail list. MailController is the one sender of the mail handler's
// routes for the mailbox screens and the writer; the list it keeps is the very array the mailbox shows,
// so its deletions and claim marks are what the list shows after its next reload.
//
// MailData is one mail as the server sends it, copied field by field into named keys.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/DynamicObject.h"

namespace fl {
class TextField;
}

class MailData : public rt::DynamicObject {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  static constexpr int STATUS_UNREAD = 0;
  static constexpr int STATUS_READ = 1;
  static constexpr int STATUS_UNAWARD = 0;
  static constexpr int STATUS_AWARD = 1;
  static constexpr int TYPE_COMMON = 0;
  static constexpr int TYPE_AWARD = 1;
  static constexpr const char* DEFAULT_TITLE = "奖励邮件";

  // Missing numbers read 0, missing texts null, a missing, null or empty title the default title.
  explicit MailData(const rt::Value& server);

  // The record held by a list element, or null.
  static std::shared_ptr<MailData> of(const rt::Value& element);

  bool checked() const { return get("checked").truthy(); }
  int type() const { return get("type").toInt(); }
  int mailStateRead() const { return get("mailStateRead").toInt(); }
  int mailStateAward() const { return get("mailStateAward").toInt(); }
  rt::Value mailOrderId() const { return get("mailOrderId"); }
  // An award mail whose award is not claimed yet.
  bool unclaimedAward() const { return type() == TYPE_AWARD && mailStateAward() == STATUS_UNAWARD; }
};

class MailController {
 public:
  using ReplyCallback = std::function<void(const rt::Value& reply)>;
  using ClaimCallback = std::function<void(const rt::Value& reply, const rt::Value& orderLists)>;

  static constexpr const char* MODULE_NAME = "CModuleMail";
  static constexpr const char* LIST_ROUTE = "main.mailHandler.getAllMail";
  static constexpr const char* WRITE_ROUTE = "main.mailHandler.writeMail";
  static constexpr const char* DELETE_ROUTE = "main.mailHandler.deleteMails";
  static constexpr const char* AWARD_ROUTE = "main.mailHandler.getAwards";
  static constexpr const char* FEEDBACK_ROUTE = "main.mailHandler.feedback";
  // The bus event of a successful claim (the home's mail badge asks again).
  static constexpr const char* CHECK_AWARD_MAIL = "check_award_mail";
  // Copies of one card a claim shows at most.
  static constexpr int MAX_CARD_COPIES = 100;
  // Reward items a claim shows at most, all kinds together; card copies past it are left out (logged).
  static constexpr int MAX_REWARD_ITEMS = 500;

  // The one controller, made on first use.
  static MailController& inst();
  // Drops the controller and its list (tests).
  static void resetInstance();

  // Throws "MailController should be sigleton" when a controller exists already.
  MailController();
  ~MailController();
  MailController(const MailController&) = delete;
  MailController& operator=(const MailController&) = delete;

  // The list of the last successful fetch (records by reference), null before one.
  const rt::Value& mailList() const { return _mailList; }

  using FailCallback = std::function<void()>;

  // A sent mail calls cb(reply). A refusal (a reply without errcode 0, the channel's own 201-203 among
  // them) shows the server's errmsg (else the general failure text) once and calls onFail instead.
  void writeMail(const std::string& recieverId, const std::string& content, ReplyCallback cb,
                 FailCallback onFail = nullptr);
  void getAllMails(ReplyCallback cb);
  void deleteMails(const rt::Value& orderLists, ReplyCallback cb);
  void getAwards(const rt::Value& orderLists, ClaimCallback cb);
  void getFriendList(ReplyCallback cb);
  // As writeMail.
  void feedback(const std::string& name, const std::string& content, ReplyCallback cb, FailCallback onFail = nullptr);

  // The reading text of an award text; "" when it is not JSON.
  static std::string parseAwardStr(const std::string& awardStr);
  // The reward items of a claim reply's awards, amounts as sent, one card item per copy, at most
  // MAX_REWARD_ITEMS in all.
  static rt::Value awardItems(const rt::Value& awards);
  // Cuts the field's text, ending it in "...", until its text width is at most len.
  static void solidString(fl::TextField& target, double len);

 private:
  rt::Value _mailList = nullptr;
};
