// The follower's reward check: every reward a result, a draw or a reward box shows must reach the
// player's record. Coins, experience, diamonds and tickets are followed in the user record as the server
// pushes it to the client; cards and fragments, which no push carries, in the world's own answer for the
// player's holdings (the card list and the fragment count the server keeps), asked again after such a
// reward has left the screen.
//
// The battle result names its rewards in its own text fields: "+N" coins (playerGoldNum, the bonus
// extCoinText), "+N" experience (playerExpNum, extExpText), and its reward slots (reward1, reward2: a
// clip whose frame tells the kind, 1 for diamonds, 3 for tickets, 4 for fragments) "xN"; a card's slot
// shows only the card's name, and the card's own box that the result queues stands for it. A reward box
// of amounts (a chest's, a task's or an achievement's claim, a check-in, a package, a mail's claim) is
// read from the items the box was built with, not from its icons; a card's box (the big card, the
// card-and-message box) from its card id; the tower's award draw from the backs the player turned. The
// battle result queues a box of its own slots' rewards (shown over it, or after it when the queue held
// it): a box's amount equal to a slot of the last result not yet repeated is that slot's reward again and
// is counted once.
//
// The check follows the record's totals on each look and adds up what each kind gained since the last
// rewards were settled (spending is not counted against it). When a reward leaves the screen it must be
// covered by those gains; what is not covered within a grace (the account's push may come a moment
// after the screen) is a finding: "reward shown not in record: +100 coin (the record gained 0 since the
// last result)". A card is covered by a card of its id the world's holdings list under an order id
// they did not list before; fragments by a rise of the fragment count. Those are decided by the answer
// to an ask made after the reward left (the world credits before it shows): "reward not held: card
// 10021 (the world holds 1 of card 10021, none new since the last reward)".
//
// Not checked: a box shown in the shop (its purchase's price and its reward come in one push, so the
// record shows their difference only) and scores. A card the world gained with nothing shown covers a
// later shown card of its id.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rt/Value.h"

namespace fl {
class DisplayObject;
}

namespace app {

struct ShownReward {
  // The user record's key ("coin", "exp", "diamond", "ldticket") or a kind of the world's holdings
  // ("card", "fragment").
  std::string kind;
  long long amount = 0;  // a card: 1
  std::string text;  // as shown ("+100"; a card: "card 10021")
  std::weak_ptr<fl::DisplayObject> source;  // the text field, the box or the draw's back that shows it
  enum class From { Text, Slot, Box } from = From::Text;  // a result's text, a result's slot, a box
  long long cardId = 0;  // a card's id
};

// What the world holds of the player's cards and fragments.
struct Holdings {
  std::map<long long, long long> cards;  // order id: card id
  long long fragments = 0;
};

// Asks the game server for the player's holdings ("main.cardHandler.getAllCards" and
// "main.cardHandler.getUserFragmentInfo"); answer gets them, or nothing when a reply failed (logged).
void askHoldings(std::function<void(std::optional<Holdings>)> answer);

// The rewards the results and reward boxes on the display list under root name (shown objects only), in
// drawing order.
std::vector<ShownReward> shownRewards(const std::shared_ptr<fl::DisplayObject>& root);

class RewardCheck {
 public:
  // How long after a result is left its rewards may still arrive, in milliseconds of the wall clock.
  static constexpr double kGraceMs = 5000;

  // One look at the rewards shown now and the player's record (the user record's object) at wall-clock
  // time nowMs; answers the findings that fell due.
  std::vector<std::string> look(const std::vector<ShownReward>& shown, const rt::Value& record, double nowMs);
  // At the end of the run: whatever is still shown or waiting is checked now (a card or fragment whose
  // ask the world has not answered yet is only logged, with takeCredited).
  std::vector<std::string> finish(const rt::Value& record);
  // Whether the check needs the world's holdings now: none taken yet, or a card or fragment left the
  // screen since the last ask. A true answer counts as the ask made; its answer goes to held().
  bool wantsHoldings();
  // The answer to the oldest ask not yet answered (nothing: the ask failed and is made again).
  void held(const std::optional<Holdings>& holdings);
  // With the player in the game (the user record known, the session connected): asks the server for
  // the holdings when wantsHoldings(), at most once a second of nowMs for an ask that failed; the
  // answer is taken in at the next look.
  void askWorld(const rt::Value& record, double nowMs);
  // The rewards found in the record since the last call ("reward credited: +100 coin"), for the run's log.
  std::vector<std::string> takeCredited() { return std::exchange(_credited, {}); }

 private:
  void follow(const rt::Value& record);
  // Whether r is a box's repeat of a result's slot seen before; pairs them.
  bool repeats(const ShownReward& r);
  std::vector<std::string> settle(double nowMs, bool final);
  // Whether kind is followed in the world's holdings, not the user record.
  static bool worldKind(const std::string& kind) { return kind == "card" || kind == "fragment"; }

  std::map<std::string, long long> _last, _gained;
  // The rewards up at the last look; those that went (one shown again is no new reward).
  std::vector<ShownReward> _shown, _left;
  // The result slots seen that no box has repeated yet.
  std::vector<ShownReward> _unpaired;
  struct Waiting {
    ShownReward reward;
    double until = 0;
    long long ask = 0;  // a card or fragment: the ask whose answer decides it
  };
  std::vector<Waiting> _waiting;
  std::vector<std::string> _credited;
  // The world's holdings: the last answer's cards, the cards of each id gained since and not yet
  // taken by a reward, the asks made and answered, whether one is wanted.
  std::optional<Holdings> _holdings;
  std::map<long long, long long> _newCards;
  long long _asks = 0, _answers = 0;
  bool _askWanted = true, _askFailed = false;
  double _askAgainAt = 0;
  std::shared_ptr<std::vector<std::optional<Holdings>>> _inbox = std::make_shared<std::vector<std::optional<Holdings>>>();
};

}  // namespace app
