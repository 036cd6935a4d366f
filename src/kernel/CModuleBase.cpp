/*
 * Wraps each lifecycle hook with its flag and log line, and gives data modules access to the local
 * store and the server. The flags change at different moments around the hooks, which decides what
 * a hook sees when it asks isInit() or isEnter().
 */
#include "kernel/CModuleBase.h"

#include "kernel/CRemoteCall.h"
#include "kernel/CToolDataStore.h"
#include "kernel/CToolLog.h"

const rt::ClassInfo& CModuleBase::cls() {
  static const rt::ClassInfo c("vuxt.engine.module.CModuleBase", &rt::Object::cls());
  return c;
}

void CModuleBase::init(const rt::Value& params) {
  if (_isInit) return;
  // Set before the hook, so an init() called from within onInit returns at once.
  _isInit = true;
  CToolLog::o()->debug("初始化模块 " + _name);
  onInit(params);
}

void CModuleBase::enter(const rt::Value& params) {
  CToolLog::o()->debug("进入模块 " + _name);
  onEnter(params);
  // Set only after the hook: during a first onEnter, isEnter() is still false.
  _isEnter = true;
}

void CModuleBase::exit(const rt::Value& params) {
  onExit(params);
  _isEnter = false;
  CToolLog::o()->debug("退出模块 " + _name);
}

void CModuleBase::destroy(const rt::Value& params) {
  _isInit = false;
  onDestroy(params);
  CToolLog::o()->debug("销毁模块 " + _name);
}

rt::Value CDataModuleBase::getData(const rt::Value&) { return nullptr; }
void CDataModuleBase::setData(const rt::Value&, const rt::Value&) {}
rt::Value CDataModuleBase::getRemoteData(const rt::Value&) { return nullptr; }
void CDataModuleBase::saveData(const rt::Value& data, const std::string& key, bool noCache) {
  CToolDataStore::o()->saveData(data, key, noCache);
}
rt::Value CDataModuleBase::loadData(const std::string& key) { return CToolDataStore::o()->loadData(key); }

void CDataModuleBase::requestInEntry(const std::string& route, const rt::Value& body,
                                     std::function<void(const rt::Value&)> onReply) {
  // Copied when asking: if newEntry() moves the number from 3 to 4 before the reply comes, 3 no
  // longer matches and onReply is skipped.
  unsigned asked = entryNumber();
  std::weak_ptr<rt::Object> me = weak_from_this();
  CRemoteCall::o()->request(
      route, body,
      CRemoteCall::Action::guarded(
          me, [this, asked, onReply = std::move(onReply)](const rt::Value& reply) {
            if (!inEntry(asked) || !isInit()) {
              CToolLog::o()->debug(name() + ": a reply of an earlier entry is dropped");
              return;
            }
            onReply(reply);
          }));
}
