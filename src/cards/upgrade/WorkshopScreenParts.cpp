/*
 * Reads, writes and sorts records of two kinds, checks counts, and closes the upgrader after
 * fetching the player's cards again. openField hides the difference between the kinds, which lets
 * sortEntries copy the named fields of either into plain objects. No state is kept between calls,
 * and reloadCardsAndLeave finishes later, in its reply handler.
 */
#include "upgrade/WorkshopScreenParts.h"

#include <cmath>
#include <map>

#include "data/UserCardData.h"
#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolArray.h"
#include "kernel/CToolLog.h"
#include "rt/DynamicObject.h"
#include "rt/Error.h"

namespace workshop {

namespace {
constexpr const char* kCardsRoute = "main.cardHandler.getAllCards";
}

rt::Value openField(const rt::Value& record, std::string_view key) {
  if (auto open = record.as<rt::DynamicObject>()) return open->get(key);
  return record.get(key);
}

void setField(const rt::Value& record, std::string_view key, const rt::Value& value) {
  if (auto open = record.as<rt::DynamicObject>())
    open->set(key, value);
  else
    record.set(key, value);
}

rt::Value sortEntries(const rt::Value& entries, const rt::Value& names, const rt::Value& options) {
  rt::Value fields = rt::Value::array();
  std::map<const void*, rt::Value> byFields;
  for (const auto& e : entries.items()) {
    rt::Value f = rt::Value::object();
    for (const auto& n : names.items()) f.set(n.toString(), openField(e, n.toString()));
    // Maps each plain copy back to its entry by object identity, so sortOn has to return the same
    // objects it was given. Entries A and B with power 30 and 10 become two copies; sorted
    // ascending, they lead back to B, A.
    byFields[f.identity()] = e;
    fields.push(f);
  }
  rt::Value out = rt::Value::array();
  const rt::Value sorted = CToolArray::sortOn(fields, names, options);
  for (const auto& f : sorted.items()) out.push(byFields[f.identity()]);
  return out;
}

void reloadCardsAndLeave(const std::string& who) {
  CEngine::enterModule("CModuleNetworkLoading");
  CRemoteCall::o()->request(kCardsRoute, rt::Value::object(), CRemoteCall::Action([who](const rt::Value& reply) {
                              CEngine::exitModule("CModuleNetworkLoading");
                              if (reply.isObject() && !reply.has("errcode")) {
                                try {
                                  UserCardsParser parser;
                                  CEngine::setData("CDataCards", parser.initWithData(reply, true), true);
                                } catch (const rt::Error& e) {
                                  CToolLog::o()->error(who + ": the card list is unreadable: " + e.what() +
                                                       "; the stored list stays");
                                }
                              }
                              // Outside the checks above, so the screen closes even when the reply
                              // is an error or cannot be parsed.
                              CEngine::exitModule("CModuleCardUpgraderStarling");
                            }));
}

bool wholeCount(const rt::Value& value, uint32_t& out) {
  if (!value.isNumber() && !(value.isString() && !value.asString().empty())) return false;
  const double n = value.toNumber();
  // The range is tested before the cast, since converting a double beyond 32 bits is undefined:
  // 4294967295 passes, 4294967296 does not. On failure out stays untouched.
  if (!std::isfinite(n) || n < 0 || n != std::floor(n) || n > 4294967295.0) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

}  // namespace workshop
