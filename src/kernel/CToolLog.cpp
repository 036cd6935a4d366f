#include "kernel/CToolLog.h"

#include <cstdio>

#include "kernel/GameSlot.h"
#include "rt/Error.h"
#include "rt/System.h"

CToolConst* CToolConst::o() {
  return &GameSlot::current().single<CToolConst>(
      [] { return std::shared_ptr<CToolConst>(new CToolConst()); });
}

CToolConst::CToolConst() { IS_DEBUG = rt::Settings::o().get("debug", "true") == "true"; }

namespace {
CToolLog::Sink& sink() { return GameSlot::current().logSink; }
// The routes whose answers are being handled, innermost last.
thread_local std::vector<std::string> replyRoutes;
}  // namespace

CToolLog::ReplyScope::ReplyScope(std::string route) { replyRoutes.push_back(std::move(route)); }

CToolLog::ReplyScope::~ReplyScope() { replyRoutes.pop_back(); }

CToolLog* CToolLog::o() {
  GameSlot& slot = GameSlot::current();
  if (!slot.log) slot.log.reset(new CToolLog());
  return slot.log.get();
}

CToolLog::CToolLog() { loglevel(CToolConst::o()->IS_DEBUG ? 0 : 1); }

void CToolLog::setSink(Sink s) { sink() = std::move(s); }

void CToolLog::_print(int flag, const rt::Value& args) {
  if (flag < _loglevel) return;
  rt::LocalDate d = rt::localNow();
  std::string line =
      std::to_string(d.year) + "-" + std::to_string(d.month + 1) + "-" + std::to_string(d.date) + " " +
      std::to_string(d.hours) + ":" + std::to_string(d.minutes) + ":" + std::to_string(d.seconds) + "." +
      std::to_string(d.milliseconds) + " [" + flags[static_cast<size_t>(flag)] + "] " + args.toString();
  if (flag >= _WARNFLAG && !replyRoutes.empty()) line += " (reply of " + replyRoutes.back() + ")";
  if (sink()) {
    sink()(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

void CToolAssert::assert_(bool expression, const std::string& message) {
  if (CToolConst::o()->IS_DEBUG && !expression) throw rt::Error(message, 0);
}
