/*
 * Passes uncaught errors from the runtime's hook to the console and, within a limit, to the log
 * server. The hook leads to onUncaughtError, which prints the stack, and then to sendErr, which
 * counts, filters and packs the report before postUrl sends it.
 */
#include "kernel/GlobalErrorHandler.h"

#include "kernel/GameSlot.h"

#include <cstdio>

#include "fl/Loader.h"
#include "kernel/CHttpRemoteCall.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "rt/Md5.h"

GlobalErrorHandler* GlobalErrorHandler::o() {
  return &GameSlot::current().single<GlobalErrorHandler>(
      [] { return std::shared_ptr<GlobalErrorHandler>(new GlobalErrorHandler()); });
}

GlobalErrorHandler::GlobalErrorHandler() { _clientVersion = CUpdateManager::getApplicationVersionNumber(); }

void GlobalErrorHandler::listenUncaughtErrors() {
  // The reporter is looked up anew for each error, so the hook holds no pointer to one that went
  // away with its runtime.
  rt::setUncaughtErrorHandler([](const rt::Error& e) { GlobalErrorHandler::o()->onUncaughtError(e); });
}

void GlobalErrorHandler::_reset() {
  _errorSendTimes = 0;
  _clientVersion = CUpdateManager::getApplicationVersionNumber();
}

void GlobalErrorHandler::onUncaughtError(const rt::Error& error) {
  std::fprintf(stderr, "%s\n", error.getStackTrace().c_str());
  sendErr(&error);
}

void GlobalErrorHandler::sendErr(const rt::Error* error) {
  // Counts 0, 1 and 2 pass and a fourth call stops here. The count rises before anything is sent,
  // so an error raised by the reporting itself also uses up the limit and cannot loop for ever.
  if (_errorSendTimes > 2) return;
  ++_errorSendTimes;
  if (!error || !fl::UnhandledErrorEvent::hasStackTrace(*error)) return;
  std::string stack = error->getStackTrace();
  CToolLog::o()->debug(stack);
  rt::Value variables = rt::Value::object({
      {"clientVersion", _clientVersion},
      {"errorStack", stack},
      {"md5", rt::md5Hex(stack)},
  });
  postUrl(CPublicConfig::o()->ERROR_LOG_SERVER().toString(), variables);
}

void GlobalErrorHandler::postUrl(const std::string& url, const rt::Value& variables) {
  CHttpRemoteCall::request(url, variables, nullptr, "GET");
}
