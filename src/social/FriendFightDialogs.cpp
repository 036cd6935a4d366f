#include "social/FriendFightDialogs.h"

#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "social/CModuleFriend.h"

namespace {
template <class T>
struct Holder {
  std::shared_ptr<T> inst;
  bool making = false;
};
template <class T>
Holder<T>& holder() {
  return GameSlot::current().single<Holder<T>>([] { return std::make_shared<Holder<T>>(); });
}
template <class T>
T* instOf() {
  Holder<T>& h = holder<T>();
  if (!h.inst) {
    h.making = true;
    h.inst = std::make_shared<T>();
    h.making = false;
  }
  return h.inst.get();
}
template <class T>
void checkSingle() {
  if (!holder<T>().making || holder<T>().inst) throw rt::Error("singleton err");
}
}  // namespace

CXXXFightWait* CXXXFightWait::inst() { return instOf<CXXXFightWait>(); }
CXXXFightWait::CXXXFightWait() { checkSingle<CXXXFightWait>(); }

void CXXXFightWait::show(const std::shared_ptr<FriendItemBaseData>& record) {
  _shown = true;
  if (auto friends = CModuleFriend::registered()) friends->requestFight(record, nullptr);
}

void CXXXFightWait::hide() { _shown = false; }

CXXXFightRequest* CXXXFightRequest::inst() { return instOf<CXXXFightRequest>(); }
CXXXFightRequest::CXXXFightRequest() { checkSingle<CXXXFightRequest>(); }

void CXXXFightRequest::enter(const rt::Value& friendInfo) {
  _friendInfo = friendInfo;
  _shown = true;
}

void CXXXFightRequest::exit() { _shown = false; }
