/*
 * Makes a deck screen's list through the factory installed for its kind, or an empty named list
 * when there is none or it returns null.
 */
#include "rewards/CardLists.h"

#include <string>
#include <utility>

#include "kernel/CToolLog.h"
#include "ui/CListBase.h"

namespace {

CardLists::Factory& listFactoryOf(CardLists::Kind kind) {
  // One factory per kind, shared by the whole process and not by game slot.
  static CardLists::Factory select, deck, group;
  return kind == CardLists::Kind::Select ? select : kind == CardLists::Kind::Deck ? deck : group;
}

}  // namespace

namespace CardLists {

void install(Kind kind, Factory factory) { listFactoryOf(kind) = std::move(factory); }

std::shared_ptr<CListBase> newList(Kind kind, const rt::Value& records) {
  if (const auto& factory = listFactoryOf(kind))
    if (auto list = factory(records)) return list;
  // Indexed by the enum's value, so the order must follow Kind: Deck is 1.
  static const char* const names[] = {"CardEditSelectList", "CardEditDeckList", "CardGroupList"};
  const char* name = names[static_cast<int>(kind)];
  CToolLog::o()->warn(std::string("card lists: no ") + name + " installed; the list shows nothing");
  return std::make_shared<CListBase>(name);
}

}  // namespace CardLists
