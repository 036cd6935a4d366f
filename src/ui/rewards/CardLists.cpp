#include "rewards/CardLists.h"

#include <string>
#include <utility>

#include "kernel/CToolLog.h"
#include "ui/CListBase.h"

namespace {

CardLists::Factory& listFactoryOf(CardLists::Kind kind) {
  static CardLists::Factory select, deck;
  return kind == CardLists::Kind::Select ? select : deck;
}

}  // namespace

namespace CardLists {

void install(Kind kind, Factory factory) { listFactoryOf(kind) = std::move(factory); }

std::shared_ptr<CListBase> newList(Kind kind, const rt::Value& records) {
  if (const auto& factory = listFactoryOf(kind))
    if (auto list = factory(records)) return list;
  CToolLog::o()->warn(std::string("card lists: no ") + (kind == Kind::Select ? "selection" : "deck") +
                      " list installed; the list shows nothing");
  return std::make_shared<CListBase>(kind == Kind::Select ? "CardEditSelectList" : "CardEditDeckList");
}

}  // namespace CardLists
