/*
 * Sends a friend request to the server under the network loading module and reports the outcome in
 * a message box.
 */
#include "social/SocialModules.h"

#include <memory>

#include "kernel/CEngine.h"
#include "kernel/CRemoteCall.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "ui/common/MessageBox.h"

void CModuleFriend::requestBeFriend(const std::string& targetId, std::function<void()> cb) {
  CEngine::enterModule("CModuleNetworkLoading");
  CRemoteCall::o()->request(
      REQUEST_ROUTE, rt::Value::object({{"targetId", targetId}}), CRemoteCall::Action([cb](const rt::Value& reply) {
        // The loading module is left first, whatever the status. cb runs last, after success and
        // refusal alike, so it must not take the call as proof of success.
        CEngine::exitModule("CModuleNetworkLoading");
        if (rt::Value::looseEquals(reply.get("status"), 200)) {
          MessageBox::popWithData(CToolLanguage::o()->getLanguageString("FRIEND_9"));
        } else {
          rt::Value msg = reply.get("err_msg");
          CToolLog::o()->debug("CModuleFriend.requestBeFriend: refused: " + msg.toString());
          MessageBox::popWithData(msg.isNullish() ? rt::Value() : rt::Value(msg.toString()));
        }
        if (cb) cb();
      }));
}
