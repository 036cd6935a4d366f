/*
 * Reports a failed request twice over: the whole reply as JSON in the log, a readable text in a
 * message box.
 */
#include "cards/CardEditFailure.h"

#include "common/MessageBox.h"
#include "kernel/CToolLanguage.h"
#include "kernel/CToolLog.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"

void CardEditFailure::show(const std::string& context, const rt::Value& reply) {
  CToolLog::o()->warn(context + ": " + rt::JSON::stringify(reply));
  MessageBox::popWithData(rt::Value(NetWorkCheckUtil::failureText(reply)));
}
