#include "cards/CardEditFailure.h"

#include "common/MessageBox.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "rt/Json.h"

std::string CardEditFailure::textOf(const rt::Value& reply) {
  double code = reply.get("errcode").toNumber();
  rt::Value msg = reply.get("errmsg");
  if ((code >= 201 && code <= 203) || !msg.isString() || msg.asString().empty())
    return CToolLanguage::o()->getLanguageString("LOGIN_CONNECT_FAIL");
  return msg.asString();
}

void CardEditFailure::show(const std::string& context, const rt::Value& reply) {
  CToolLog::o()->warn(context + ": " + rt::JSON::stringify(reply));
  MessageBox::popWithData(rt::Value(textOf(reply)));
}
