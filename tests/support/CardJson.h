// A card made from a JSON object's keys, for the tests of the card faces and their rules.
#pragma once

#include <memory>
#include <string>

#include "data/Card.h"
#include "rt/Json.h"

inline std::shared_ptr<Card> cardOf(const std::string& json) {
  auto card = std::make_shared<Card>();
  rt::Value v = rt::JSON::parse(json);
  for (const auto& key : v.keys()) card->set(key, v[key]);
  return card;
}
