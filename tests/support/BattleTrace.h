// What a battle did, by client time: a list of entries, each one line of text, that two runs of the same
// battle must share. Made after the engine and the session client of the test exist; it listens until
// it goes.
//
// Entries (time is the manual clock in ms, kind and text):
//   "event"    a battle bus event (the names in kEvents); for "KDataDuel" the text is followed by the
//              duel as JSON (duelJson)
//   "request"  a request or notify the session client wrote: route and body as JSON
//   "enter", "exit"  a module entered or left (from the log's debug lines)
//   "analytics"  a call of the analytics extension: its function and arguments as JSON (from the native
//              side's debug line), e.g. `event ["EVENT_BATTLE_GUIDE_1_2"]`
//
//   BattleTrace trace(&lines);   // the fixture's log lines go on being collected
//   ... the battle ...
//   EXPECT_EQ(trace.text(), other.text());
//   trace.count("event", "KBattleNetCommandComplete");
//
// snapshot() describes both display trees and the running counts at one moment, as text that two runs
// of the same battle must share: one line per object in child order, indented by depth, with its class,
// name, place, scale, rotation, size, alpha and visibility (and a text field's text, a clip's frame);
// no addresses. The counts: timers of the main loop, running GreenSock tweens, objects of the GPU
// engine's juggler. Once the guide overlays exist, a last section "guide" gives their state (guideState()).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fl/Display.h"
#include "fl/MovieClip.h"
#include "fl/Stage.h"
#include "fl/TextField.h"
#include "gpu/DisplayObject.h"
#include "gpu/Event.h"
#include "gpu/MovieClip.h"
#include "gpu/Starling.h"
#include "gpu/TextField.h"
#include "kernel/CEventBus.h"
#include "kernel/CToolLog.h"
#include "kernel/GameSlot.h"
#include "kernel/SessionClient.h"
#include "model/CDataModuleDuel.h"
#include "model/Duel.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "session/SessionClient.h"
#include "support/GuideProbe.h"
#include "tw/TweenLite.h"

class BattleTrace {
 public:
  struct Entry {
    double time;
    std::string kind;
    std::string text;
  };

  // The battle's bus events (and the session's reconnection events).
  static constexpr const char* kEvents[] = {
      "KDataDuel", "onDuelStart", "KBattleNetCommandComplete", "KBattleAllAnimEnd", "KBattlePlayerStartChoose",
      "KBattleSoliderNumChanged", "KBattleShowFlashLayer", "KBattleHideFlashLayer", "KBattleHideStarlingLayer",
      "KBattlePopOppoCardLayer", "KBattleCloseOppoCardLayer", "onEscapeError", "KEvent_Battle_End_Error",
      "KEvent_Battle_End_Back", "KReconnectedToServer", "KConnectedToServer"};

  // logLines: where the log's lines go on being collected (the sink is taken over), or null.
  explicit BattleTrace(std::vector<std::string>* logLines = nullptr) : logLines_(logLines) {
    for (const char* name : kEvents) {
      std::string event = name;
      listeners_.emplace_back(event, gpu::EventListener([this, event](gpu::Event&) {
                                std::string text = event;
                                if (event == CDataModuleDuel::KDataDuel)
                                  if (auto duel = CDataModuleDuel::current()) text += " " + duelJson(*duel);
                                add("event", std::move(text));
                              }));
      CEventBus::sharedBus()->addEventListener(event, listeners_.back().second);
    }
    CToolLog::setSink([this, logLines](const std::string& line) {
      if (logLines) logLines->push_back(line);
      for (auto [mark, kind] : {std::pair{"进入模块 ", "enter"}, std::pair{"退出模块 ", "exit"},
                                std::pair{"umengame ", "analytics"}}) {
        auto at = line.find(mark);
        if (at != std::string::npos) add(kind, line.substr(at + std::string(mark).size()));
      }
    });
    observe();
  }
  ~BattleTrace() {
    CToolLog::setSink([lines = logLines_](const std::string& line) {
      if (lines) lines->push_back(line);
    });
    for (auto& [event, listener] : listeners_) CEventBus::sharedBus()->removeEventListener(event, listener);
    if (auto s = std::dynamic_pointer_cast<session::SessionClient>(::SessionClient::getIns()))
      s->observeSends(nullptr);
  }
  BattleTrace(const BattleTrace&) = delete;
  BattleTrace& operator=(const BattleTrace&) = delete;

  // Follows the requests of the session client installed now (call again after installing another).
  void observe() {
    if (auto s = std::dynamic_pointer_cast<session::SessionClient>(::SessionClient::getIns()))
      s->observeSends([this](uint32_t id, const std::string& route, const rt::Value& msg) {
        add(id ? "request" : "notify", route + " " + rt::JSON::stringify(msg));
      });
  }

  // An entry of the test's own (e.g. "command" for each command a channel runs).
  void note(std::string kind, std::string text) { add(std::move(kind), std::move(text)); }

  const std::vector<Entry>& entries() const { return entries_; }
  // One line per entry: "<ms> <kind> <text>".
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
      char t[32];
      std::snprintf(t, sizeof t, "%.1f", e.time);
      out.push_back(std::string(t) + " " + e.kind + " " + e.text);
    }
    return out;
  }
  std::string text() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }
  // How many entries of a kind have the text (or, for events and requests, begin with it and a space).
  size_t count(const std::string& kind, const std::string& text) const {
    size_t n = 0;
    for (const auto& e : entries_)
      n += e.kind == kind && (e.text == text || e.text.rfind(text + " ", 0) == 0);
    return n;
  }
  // The texts of the entries of one kind, in order.
  std::vector<std::string> texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : entries_)
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }

  // The duel as JSON: its typed fields and own keys, the players (typed fields, own keys, and each card
  // as cardid, cardorderid, used, power, leadership; null for a hole) and the rounds (typed fields, own
  // keys, and each choice as cardIndex, soldierNum and its own keys).
  static std::string duelJson(const Duel& duel) { return rt::JSON::stringify(duelValue(duel)); }
  static rt::Value duelValue(const Duel& duel) {
    rt::Value out = ownKeys(duel);
    out.set("duelid", duel.duelid());
    out.set("myPlayerName", duel.myPlayerName());
    out.set("currentRound", duel.currentRound());
    out.set("serverTimeOffset", duel.serverTimeOffset());
    out.set("player1", playerValue(duel.player1()));
    out.set("player2", playerValue(duel.player2()));
    rt::Value rounds = rt::Value::array();
    for (const auto& r : duel.roundList().items()) rounds.push(roundValue(r.as<Round>()));
    out.set("roundList", rounds);
    return out;
  }

  // Both trees and the counts of an engine (see the head of this file).
  static std::string snapshot(gpu::Starling& engine) {
    std::string out = "counts timers=" + std::to_string(rt::Loop::main().timerCount()) +
                      " tweens=" + std::to_string(tw::TweenLite::activeCount()) +
                      " juggler=" + std::to_string(engine.juggler().numObjects()) + "\n";
    out += "display list\n";
    if (const auto& stage = engine.nativeStage()) displayTree(*stage, 1, out);
    out += "gpu\n";
    if (const auto& stage = engine.stage()) gpuTree(*stage, 1, out);
    out += guideState();
    return out;
  }
  // The guide overlays' state, when they exist (else ""): the lock (its rectangle when drawn, whether a
  // tap on it is armed), the manager's two hands (frame when shown) and the tutorial battles' guide clips
  // (frame, parent's name, whether they take presses) once made.
  static std::string guideState() {
    if (!GameSlot::current().find<GuideManager>()) return "";
    std::string out = "guide\n  lock ";
    if (GuideProbe::lockDrawn()) {
      auto r = GuideProbe::lockRect();
      out += "drawn" + numbers({r.x, r.y, r.width, r.height});
    } else {
      out += "open";
    }
    out += GuideProbe::lockArmed() ? " armed\n" : "\n";
    for (int hand : {1, 2})
      out += "  hand" + std::to_string(hand) +
             (GuideProbe::handShown(hand) ? " frame=" + std::to_string(GuideProbe::handFrame(hand)) : " hidden") + "\n";
    for (const char* name : {"battleGuide1", "battleGuide2"}) {
      auto clip = std::dynamic_pointer_cast<fl::MovieClip>(GuideProbe::guides().madeGuideAsset(name));
      if (!clip) continue;
      out += std::string("  ") + name + " frame=" + std::to_string(clip->currentFrame());
      out += clip->parent() ? " in " + rt::JSON::stringify(rt::Value(clip->parent()->name())) : " off";
      out += clip->mouseEnabled() ? " pressable\n" : "\n";
    }
    return out;
  }
  // One object of the display list and its subtree, a line each, from depth on.
  static void displayTree(const fl::DisplayObject& o, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += o.classInfo().name() + " " + rt::JSON::stringify(rt::Value(o.name())) +
           numbers({o.x(), o.y(), o.scaleX(), o.scaleY(), o.rotation(), o.width(), o.height(), o.alpha()}) +
           (o.visible() ? "" : " hidden");
    if (auto t = dynamic_cast<const fl::TextField*>(&o)) out += " text=" + rt::JSON::stringify(rt::Value(t->text()));
    if (auto c = dynamic_cast<const fl::MovieClip*>(&o)) out += " frame=" + std::to_string(c->currentFrame());
    out += "\n";
    if (auto c = dynamic_cast<const fl::DisplayObjectContainer*>(&o))
      for (const auto& k : c->children()) displayTree(*k, depth + 1, out);
  }
  // The same for an object of the GPU tree.
  static void gpuTree(const gpu::DisplayObject& o, int depth, std::string& out) {
    out.append(size_t(depth) * 2, ' ');
    out += o.classInfo().name() + " " + rt::JSON::stringify(rt::Value(o.name())) +
           numbers({o.x(), o.y(), o.scaleX(), o.scaleY(), o.rotation(), o.width(), o.height(), o.alpha()}) +
           (o.visible() ? "" : " hidden");
    if (auto t = dynamic_cast<const gpu::TextField*>(&o)) out += " text=" + rt::JSON::stringify(rt::Value(t->text()));
    if (auto c = dynamic_cast<const gpu::MovieClip*>(&o)) out += " frame=" + std::to_string(c->currentFrame());
    out += "\n";
    if (auto c = dynamic_cast<const gpu::DisplayObjectContainer*>(&o))
      for (const auto& k : c->children()) gpuTree(*k, depth + 1, out);
  }

 private:
  static std::string numbers(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
      char t[32];
      std::snprintf(t, sizeof t, " %.2f", v == 0 ? 0.0 : v);  // no "-0.00"
      out += t;
    }
    return out;
  }
  void add(std::string kind, std::string text) {
    entries_.push_back({rt::Loop::main().now(), std::move(kind), std::move(text)});
  }
  static rt::Value ownKeys(const rt::DynamicObject& o) {
    rt::Value out = rt::Value::object();
    for (const auto& k : o.keys()) out.set(k, o.get(k));
    return out;
  }
  static rt::Value playerValue(const std::shared_ptr<Player>& p) {
    if (!p) return nullptr;
    rt::Value out = ownKeys(*p);
    out.set("name", p->name());
    out.set("life", p->life());
    out.set("remainSoldierNum", p->remainSoldierNum());
    out.set("level", p->level());
    rt::Value cards = nullptr;
    if (p->cardList().isArray()) {
      cards = rt::Value::array();
      for (const auto& c : p->cardList().items()) {
        auto card = c.as<Card>();
        cards.push(card ? rt::Value::object({{"cardid", card->get("cardid")},
                                             {"cardorderid", card->get("cardorderid")},
                                             {"used", card->used()},
                                             {"power", card->power()},
                                             {"leadership", card->leadership()}})
                        : rt::Value(nullptr));
      }
    }
    out.set("cardList", cards);
    return out;
  }
  static rt::Value chooseValue(const std::shared_ptr<RoundChoose>& c) {
    if (!c) return nullptr;
    rt::Value out = ownKeys(*c);
    out.set("cardIndex", c->cardIndex());
    out.set("soldierNum", c->soldierNum());
    return out;
  }
  static rt::Value roundValue(const std::shared_ptr<Round>& r) {
    if (!r) return nullptr;
    rt::Value out = ownKeys(*r);
    out.set("roundNum", r->roundNum());
    out.set("state", r->state());
    out.set("myPlayerName", r->myPlayerName());
    out.set("firstPlayerName", r->firstPlayerName());
    out.set("result", r->result());
    out.set("operations", r->operations());
    out.set("player1Choose", chooseValue(r->player1Choose()));
    out.set("player2Choose", chooseValue(r->player2Choose()));
    return out;
  }

  std::vector<std::string>* logLines_;
  std::vector<std::pair<std::string, gpu::EventListener>> listeners_;
  std::vector<Entry> entries_;
};
