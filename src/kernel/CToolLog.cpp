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

namespace {
void emit(const std::string& line) {
  if (sink()) {
    sink()(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

std::string timeText() {
  rt::LocalDate d = rt::localNow();
  return std::to_string(d.year) + "-" + std::to_string(d.month + 1) + "-" + std::to_string(d.date) + " " +
         std::to_string(d.hours) + ":" + std::to_string(d.minutes) + ":" + std::to_string(d.seconds) + "." +
         std::to_string(d.milliseconds);
}

// The warning or error logged last and how many times it came again right after (not logged then).
struct LastWarning {
  const CToolLog* log = nullptr;
  std::string head;  // "[LEVEL] text"
  std::string tail;  // " (reply of ROUTE)" or ""
  size_t more = 0;
};
thread_local LastWarning last;
}  // namespace

void CToolLog::_print(int flag, const rt::Value& args) {
  if (flag < _loglevel) return;
  std::string head = "[" + flags[static_cast<size_t>(flag)] + "] " + args.toString();
  std::string tail = flag >= _WARNFLAG && !replyRoutes.empty() ? " (reply of " + replyRoutes.back() + ")" : "";
  // A warning that comes again and again (a table row missing for every record of a long list) is
  // logged once; the next other line is preceded by it again with its count in all.
  if (flag >= _WARNFLAG && last.log == this && last.head == head && last.tail == tail) {
    ++last.more;
    return;
  }
  if (last.log == this && last.more)
    emit(timeText() + " " + last.head + " (" + std::to_string(last.more + 1) + " times in all)" + last.tail);
  last = flag >= _WARNFLAG ? LastWarning{this, head, tail, 0} : LastWarning{};
  emit(timeText() + " " + head + tail);
}

void CToolAssert::assert_(bool expression, const std::string& message) {
  if (CToolConst::o()->IS_DEBUG && !expression) throw rt::Error(message, 0);
}
