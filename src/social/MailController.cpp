/*
 * Sends the mail requests, keeps the last fetched list and turns award data into reward items or
 * readable text. The requests sent here share one course: the overlay module is entered, the reply
 * handler leaves it first, tests the reply and then updates the list or calls back. getAllMails
 * puts a new list in place, while deleteMails and getAwards change the existing array or its
 * records, so whoever holds it sees the change. Handlers that touch the list reach it through the
 * global pointer and test that first, because the controller may be gone by the time a reply
 * arrives.
 */
#include "social/MailController.h"

#include <algorithm>
#include <stdexcept>

#include "data/CardDataManager.h"
#include "fl/TextField.h"
#include "kernel/CEngine.h"
#include "kernel/CEventBus.h"
#include "kernel/CModuleManager.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "social/CModuleFriend.h"
#include "ui/common/MessageBox.h"
#include "ui/common/QuestionBox.h"
#include "ui/rewards/RewardBox.h"

namespace {
constexpr const char* kMailOverlay = "CModuleNetworkLoading";
// This points to the controller in use, whoever constructed it, while gOwned holds only one that
// inst() made. resetInstance therefore destroys only that one, and the destructor clears this
// pointer.
MailController* gMailController = nullptr;
std::unique_ptr<MailController> gOwned;

std::string language(const char* key) { return CToolLanguage::o()->getLanguageString(key); }

void logRefusal(const char* what, const rt::Value& reply) {
  CToolLog::o()->warn(std::string("MailController.") + what + ": refused: " + rt::JSON::stringify(reply));
}

// Ids are compared loosely, so that a number and its text form, such as 12 and "12", match.
bool listed(const rt::Value& ids, const rt::Value& id) {
  for (const auto& v : ids.items())
    if (rt::Value::looseEquals(v, id)) return true;
  return false;
}

rt::Value textOrNull(const rt::Value& v) { return v.isNullish() ? rt::Value(nullptr) : rt::Value(v.toString()); }
rt::Value intOrZero(const rt::Value& v) { return rt::Value(v.isNullish() ? 0 : v.toInt()); }

// Removes the last UTF-8 character of the text.
void dropLastCharacter(std::string& s) {
  while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
  // The loop has removed the continuation bytes, and this takes the lead byte or a plain ASCII
  // character. For "é", stored as C3 A9, the loop drops A9 and this line drops C3. Removing single
  // bytes instead would leave broken UTF-8 in the field.
  if (!s.empty()) s.pop_back();
}
}  // namespace

// ---- MailData

const rt::ClassInfo& MailData::cls() {
  static const rt::ClassInfo c = rt::ClassInfo::make<MailData>("vux.game.view.mail.MailData", &rt::DynamicObject::cls());
  return c;
}

MailData::MailData(const rt::Value& server) {
  // A server value that is not an object reads as having no fields, so the record still gets its
  // full set of keys with default values.
  auto field = [&server](const char* key) { return server.isObject() ? server.get(key) : rt::Value(); };
  set("checked", false);
  set("mailDate", textOrNull(field("ctime")));
  set("mailContent", textOrNull(field("content")));
  set("mailStateRead", intOrZero(field("status_read")));
  set("mailStateAward", intOrZero(field("status_award")));
  set("mailFromPlayerName", textOrNull(field("sender_name")));
  set("type", intOrZero(field("type")));
  set("mailOrderId", intOrZero(field("orderid")));
  set("senderUID", intOrZero(field("sender_uid")));
  set("sender_pic", textOrNull(field("sender_pic")));
  set("viplevel", intOrZero(field("viplevel")));
  rt::Value title = textOrNull(field("title"));
  set("title", title.isNull() || title.toString().empty() ? rt::Value(DEFAULT_TITLE) : title);
}

std::shared_ptr<MailData> MailData::of(const rt::Value& element) { return element.as<MailData>(); }

// ---- the controller

MailController& MailController::inst() {
  // The constructor sets gMailController itself. If a controller was constructed elsewhere, that
  // one is returned and no second one is made.
  if (!gMailController) gOwned = std::make_unique<MailController>();
  return *gMailController;
}

void MailController::resetInstance() { gOwned.reset(); }

MailController::MailController() {
  // The throw comes before the assignment, so a failed second construction leaves the existing
  // controller registered.
  if (gMailController) throw rt::Error("MailController should be sigleton");
  gMailController = this;
}

MailController::~MailController() {
  if (gMailController == this) gMailController = nullptr;
}

namespace {
// Whether a send was taken: a reply with its errcode unset or 0. An empty reply confirms nothing.
bool sendTaken(const rt::Value& reply) {
  // An empty object is refused, {"errcode": 0} is taken and {"errcode": 201} is refused. A reply
  // with other keys but no errcode is taken as well.
  return reply.isObject() && !reply.get("errcode").truthy() && !reply.keys().empty();
}

// A refused send: the server's text (else the general failure text) in a box, then onFail.
void refusedSend(const char* what, const rt::Value& reply, const MailController::FailCallback& onFail) {
  logRefusal(what, reply);
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
  if (onFail) onFail();
}
}  // namespace

void MailController::writeMail(const std::string& recieverId, const std::string& content, ReplyCallback cb,
                               FailCallback onFail) {
  CEngine::enterModule(kMailOverlay);
  CRemoteCall::o()->request(WRITE_ROUTE, rt::Value::object({{"recieveerId", recieverId}, {"content", content}}),
                            CRemoteCall::Action([cb, onFail](const rt::Value& reply) {
                              // The overlay is left before the reply is judged, so it comes down
                              // on success and refusal alike. A new early return must stay below
                              // this line.
                              CEngine::exitModule(kMailOverlay);
                              if (!sendTaken(reply)) {
                                refusedSend("writeMail", reply, onFail);
                                return;
                              }
                              if (cb) cb(reply);
                            }));
}

void MailController::getAllMails(ReplyCallback cb) {
  CEngine::enterModule(kMailOverlay);
  CRemoteCall::o()->request(LIST_ROUTE, rt::Value::object(), CRemoteCall::Action([cb](const rt::Value& reply) {
    CEngine::exitModule(kMailOverlay);
    // With no controller left there is no list to fill, so the reply is dropped and cb is not
    // called.
    if (!gMailController) return;
    // A success without its list of mails is a failure too: the mailbox cannot show what it holds.
    rt::Value all = reply.get("allMail");
    if (!reply.isObject() || reply.get("errcode").truthy() || !all.isArray()) {
      logRefusal("getAllMails", reply);
      // A failed fetch also closes the mailbox module, and the message box then tells the player
      // why.
      CEngine::exitModule(MODULE_NAME);
      MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
      return;
    }
    // Each fetch builds a new array, and cb gets the very one that is cached. Someone still
    // holding the array of an earlier fetch does not see later deletions.
    rt::Value list = rt::Value::array();
    for (const auto& element : all.items()) list.push(rt::Value(std::make_shared<MailData>(element)));
    gMailController->_mailList = list;
    if (cb) cb(list);
  }));
}

void MailController::deleteMails(const rt::Value& orderLists, ReplyCallback cb) {
  std::string several = language("MAIL_MSG_7");
  std::string plain = language("MAIL_MSG_8");
  std::string one = language("MAIL_MSG_9");
  if (!orderLists.isArray() || orderLists.empty()) return;
  // A single mail gets MAIL_MSG_9 whether or not its award is claimed. Several mails get
  // MAIL_MSG_7 if at least one of them holds an unclaimed award, and MAIL_MSG_8 otherwise.
  std::string question = one;
  if (orderLists.size() > 1) {
    question = plain;
    for (const auto& element : _mailList.items()) {
      auto mail = MailData::of(element);
      if (mail && listed(orderLists, mail->mailOrderId()) && mail->unclaimedAward()) {
        question = several;
        break;
      }
    }
  }
  // The question box answers later, when the caller's argument may no longer exist, so the
  // callback holds its own value.
  rt::Value ids = orderLists;
  // The request is sent from the box's callback, so nothing has been deleted yet when deleteMails
  // returns.
  QuestionBox::popWithData(rt::Value(question), [ids, cb] {
    CEngine::enterModule(kMailOverlay);
    CRemoteCall::o()->request(DELETE_ROUTE, rt::Value::object({{"orderidList", ids}}),
                              CRemoteCall::Action([cb](const rt::Value& reply) {
                                CEngine::exitModule(kMailOverlay);
                                rt::Value deleted = reply.isObject() ? reply.get("deleteMails") : rt::Value();
                                // Nothing was deleted: the player is told, the list stays.
                                if (!deleted.isArray()) {
                                  logRefusal("deleteMails", reply);
                                  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
                                  return;
                                }
                                // If the controller is gone there is no list to update, but cb
                                // still learns of the deletion.
                                if (gMailController && gMailController->_mailList.isArray()) {
                                  rt::Value& list = gMailController->_mailList;
                                  // The same array stays the list: the mailbox shows the removal.
                                  rt::Value kept = rt::Value::array();
                                  for (const auto& element : list.items()) {
                                    auto mail = MailData::of(element);
                                    // The server's list decides what goes, not the ids asked for.
                                    // If 4 and 5 were requested and the reply names only 4, mail 5
                                    // stays. Elements that are not MailData are kept too.
                                    if (!mail || !listed(deleted, mail->mailOrderId())) kept.push(element);
                                  }
                                  // The survivors are collected before the clearing, since the
                                  // array cannot be emptied while it is being read.
                                  list.clear();
                                  for (const auto& element : kept.items()) list.push(element);
                                }
                                if (cb) cb(reply);
                              }));
  });
}

rt::Value MailController::awardItems(const rt::Value& awards) {
  rt::Value items = rt::Value::array();
  if (!awards.isObject()) return items;
  // Each pair holds the key in the award data and the name the reward item carries; only ldticket
  // is renamed, to ticket.
  const std::pair<const char*, const char*> kinds[] = {
      {"coin", "coin"}, {"diamond", "diamond"}, {"ldticket", "ticket"}, {"fragment", "fragment"}};
  for (const auto& [key, name] : kinds) {
    rt::Value amount = awards.get(key);
    // A missing amount fails this test just as zero does, so no item is made for it.
    if (amount.toNumber() > 0) items.push(rt::Value::object({{"name", name}, {"value", amount}}));
  }
  rt::Value cards = awards.get("card");
  if (!cards.isObject()) return items;
  long long wanted = 0;
  bool cut = false;
  for (const auto& [id, count] : cards.entries()) {
    // The cap per card is applied first, so 150 copies count as 100 here. That cut alone does not
    // set the flag and is not logged.
    int copies = std::min(count.toInt(), MAX_CARD_COPIES);
    if (copies < 1) continue;
    wanted += copies;
    // The room shrinks as items are added. With 3 currency items and five cards of 100 copies,
    // four cards bring the total to 403, the fifth finds room for 97 and sets cut, and wanted ends
    // at 500. Once the room is 0, further cards only add to wanted for the log.
    int room = MAX_REWARD_ITEMS - static_cast<int>(items.size());
    cut = cut || copies > room;
    for (int i = 0; i < std::min(copies, room); ++i)
      items.push(rt::Value::object({{"name", "cardid"}, {"value", rt::Value(id).toInt()}}));
  }
  if (cut)
    CToolLog::o()->error("MailController.awardItems: the award holds more than " + std::to_string(MAX_REWARD_ITEMS) +
                         " reward items (" + std::to_string(wanted) + " card copies); only the first " +
                         std::to_string(MAX_REWARD_ITEMS) + " are shown");
  return items;
}

void MailController::getAwards(const rt::Value& orderLists, ClaimCallback cb) {
  if (!orderLists.isArray() || orderLists.empty()) return;
  rt::Value ids = orderLists;
  CEngine::enterModule(kMailOverlay);
  CRemoteCall::o()->request(
      AWARD_ROUTE, rt::Value::object({{"orderLists", ids}}), CRemoteCall::Action([ids, cb](const rt::Value& reply) {
        CEngine::exitModule(kMailOverlay);
        if (!reply.isObject() || !rt::Value::looseEquals(reply.get("status"), 200)) {
          logRefusal("getAwards", reply);
          return;
        }
        // The event goes out as soon as the server confirms the claim, before it is known whether
        // there is an item to show.
        CEventBus::sharedBus()->dispatchEventWith(CHECK_AWARD_MAIL, false);
        rt::Value items = awardItems(reply.get("awards"));
        if (items.empty()) {
          // Nothing to show; a claim without its awards is a malformed reply, not a claim of nothing.
          if (!reply.get("awards").isObject()) logRefusal("getAwards", reply);
          return;
        }
        if (gMailController)
          for (const auto& element : gMailController->_mailList.items())
            if (auto mail = MailData::of(element); mail && listed(ids, mail->mailOrderId())) {
              // The records are changed in place, so the list shared with the mailbox carries the
              // new state without another fetch. Claiming also marks the mail as read.
              mail->set("mailStateAward", MailData::STATUS_AWARD);
              mail->set("mailStateRead", MailData::STATUS_READ);
            }
        // The caller is told before the reward box opens, so the reader has already swapped its
        // claim button by then.
        if (cb) cb(reply, ids);
        RewardBox::popWithData(rt::Value(language("COMMON_AWARD")), items);
      }));
}

void MailController::getFriendList(ReplyCallback cb) {
  auto manager = CEngine::sharedEngine()->moduleManager();
  // The cast gives null for a missing module as well as for one of another type. Both end in the
  // log entry below, and cb is not called.
  auto friends = manager ? std::dynamic_pointer_cast<CModuleFriend>(manager->getModule(CModuleFriend::NAME)) : nullptr;
  if (!friends) {
    CToolLog::o()->error("MailController.getFriendList: no friends module registered");
    return;
  }
  friends->getAllFriends(cb);
}

void MailController::feedback(const std::string& name, const std::string& content, ReplyCallback cb,
                              FailCallback onFail) {
  CEngine::enterModule(kMailOverlay);
  CRemoteCall::o()->request(FEEDBACK_ROUTE, rt::Value::object({{"name", name}, {"content", content}}),
                            CRemoteCall::Action([cb, onFail](const rt::Value& reply) {
                              CEngine::exitModule(kMailOverlay);
                              // The reply is judged by the same test as in writeMail, so both
                              // sends treat an empty reply as refused.
                              if (!sendTaken(reply)) {
                                refusedSend("feedback", reply, onFail);
                                return;
                              }
                              if (cb) cb(reply);
                            }));
}

std::string MailController::parseAwardStr(const std::string& awardStr) {
  rt::Value award;
  std::string why;
  if (!rt::JSON::tryParse(awardStr, award, &why)) {
    CToolLog::o()->warn("MailController.parseAwardStr: not an award text: " + why);
    return "";
  }
  // Text that parses but is not an object, such as a bare 5, yields zero amounts, no message and
  // no cards, so the result is "".
  auto amount = [&award](const char* key) { return award.isObject() ? award.get(key).toInt() : 0; };
  std::string part;
  // Amounts below 1 leave no trace, and the comma is added only between segments. With the labels
  // Coin and Diamond, 50 and 5 give "Coin+50 ,Diamond+5 ", where the space before the comma comes
  // from the first segment.
  auto segment = [&part](const std::string& label, int value) {
    if (value < 1) return;
    if (!part.empty()) part += ",";
    part += label + "+" + std::to_string(value) + " ";
  };
  segment(language("COMMON_COIN"), amount("coin"));
  segment(language("COMMON_DIAMAND"), amount("diamond"));
  segment(language("COMMON_TICKET"), amount("ldticket"));
  segment("碎片", amount("fragment"));
  rt::Value msg = award.isObject() ? award.get("msg") : rt::Value();
  // The message comes first, then the amounts, and the cards are added behind them.
  std::string result = (msg.isNullish() ? std::string() : msg.toString()) + part;
  rt::Value cards = award.isObject() ? award.get("card") : rt::Value();
  if (!cards.isObject()) return result;
  for (const auto& [id, count] : cards.entries()) {
    rt::Value row = CardDataManager::getCardBaseInfoByCardID(rt::Value(id).toUint());
    if (!row.isObject()) {
      CToolLog::o()->warn("MailController.parseAwardStr: card " + id + " is not in the card table");
      // A card missing from the table ends the text here, with what was put together before it.
      return result;
    }
    result += language("COMMON_CARD") + "[" +
              CToolLanguage::o()->getLanguageString("CARD_NAME_" + row.get("cardtype").toString()) + "]";
    // The card's name is shown whatever its count, and the count follows only from 1 upwards. Two
    // copies of a card named Knight end in "[Knight]x2".
    if (count.toInt() >= 1) result += "x" + count.toString();
  }
  return result;
}

void MailController::solidString(fl::TextField& target, double len) {
  if (target.textWidth() <= len) return;
  // The copy holds the text without dots and each round cuts from it, not from the field. "abcdef"
  // thus becomes "abcde..." and then "abcd...", and the dots do not pile up.
  std::string copy = target.text();
  while (true) {
    dropLastCharacter(copy);
    target.setText(copy + "...");
    // The empty copy ends the loop even when "..." alone is wider than len; without that test, a
    // very narrow limit would never let it finish.
    if (target.textWidth() <= len || copy.empty()) return;
  }
}
