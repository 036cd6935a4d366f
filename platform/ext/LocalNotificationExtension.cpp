/*
 * Schedules notices on loop timers and keeps them in a file between runs. The context's functions
 * work on one Scheduler shared by the runtime: notify adds a notice and arms its timer, fire takes
 * a due one out and selects it on the listening contexts, and changes to the list or the badge ask
 * save for a deferred write. The first call to scheduler reads the file and arms what is still
 * ahead, so the state must be reached through it.
 */
#include "ext/LocalNotificationExtension.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

#include "ext/NativeSupport.h"
#include "rt/Base64.h"
#include "rt/Error.h"
#include "rt/Json.h"
#include "rt/Loop.h"
#include "rt/Runtime.h"
#include "rt/System.h"

namespace ext {

namespace {

// One context's native object: its selection and whether its manager listens for arriving notices.
struct ContextObject {
  rt::StatusSender sender;
  bool listening = false;
  std::string selectedNotificationCode;
  std::string selectedNotificationData;
  // Lets getSelectedNotificationData answer null for a notice without data instead of an empty
  // byte array.
  bool hasSelectedData = false;
};

struct Pending {
  LocalNotification notice;
  // The entry is the lasting owner of the handle and the timer's callback holds it only weakly, so
  // erasing the entry is enough to keep its notice from firing.
  std::shared_ptr<rt::TimerHandle> timer;
};

struct Scheduler : rt::Runtime::Service {
  bool loaded = false;
  std::list<Pending> pending;
  std::vector<LocalNotification> stored;  // what the file held when this run read it (launch notices)
  int badge = 0;
  // Weak, so the list does not keep a released context alive; fire skips entries whose context is
  // gone.
  std::vector<std::weak_ptr<ContextObject>> contexts;
  rt::TimerHandle flush;  // the mirror file is written once per loop turn, whatever changed in it
  void tearDown() override;
};

Scheduler& scheduler();
void arm(Pending& p);

rt::Value toJson(const LocalNotification& n) {
  rt::Value o = rt::Value::object({{"code", n.notificationCode},
                                   {"fireDate", n.fireDate},
                                   {"body", n.body},
                                   {"actionLabel", n.actionLabel},
                                   {"hasAction", n.hasAction},
                                   {"numberAnnotation", n.numberAnnotation},
                                   {"playSound", n.playSound},
                                   {"soundName", n.soundName},
                                   {"repeatInterval", n.repeatInterval}});
  // The data may be any bytes, which JSON text cannot carry as they are, hence Base64. fromJson
  // reads a missing "data" as none.
  if (!n.actionData.empty()) o.set("data", rt::base64Encode(n.actionData));
  return o;
}

// On false, n may be partly filled, so the caller must drop it. Only the code and fire date are
// required; other absent fields get the defaults a new notice has.
bool fromJson(const rt::Value& o, LocalNotification& n) {
  if (!o.isObject() || !o["code"].isString() || !o["fireDate"].isNumber()) return false;
  double fire = o["fireDate"].asNumber();
  // Written as a negated range so that NaN is refused too. The bounds are those of uint32_t, which
  // keeps the cast below defined.
  if (!(fire >= 0 && fire <= 4294967295.0)) return false;
  n.notificationCode = o["code"].asString();
  n.fireDate = static_cast<uint32_t>(fire);
  n.body = o["body"].isString() ? o["body"].asString() : "";
  n.actionLabel = o["actionLabel"].isString() ? o["actionLabel"].asString() : "";
  n.hasAction = o.has("hasAction") ? o["hasAction"].truthy() : true;
  n.numberAnnotation = o["numberAnnotation"].toInt();
  n.playSound = o.has("playSound") ? o["playSound"].truthy() : true;
  n.soundName = o["soundName"].isString() ? o["soundName"].asString() : "";
  n.repeatInterval = o["repeatInterval"].toUint();
  if (o.has("data")) {
    if (!o["data"].isString()) return false;
    auto bytes = rt::base64Decode(o["data"].asString());
    if (!bytes) return false;
    n.actionData = *bytes;
  }
  return true;
}

void write(Scheduler& s) {
  rt::Value list = rt::Value::array();
  for (const auto& p : s.pending) list.push(toJson(p.notice));
  rt::Value doc = rt::Value::object({{"badge", s.badge}, {"notices", list}});
  try {
    writeStorageFile(kNotificationsFile, rt::JSON::stringify(doc));
  } catch (const rt::Error& e) {
    // A failed write is only logged: the notices stay in memory, and the next change writes the
    // whole list again.
    rt::trace("ERROR", "localNotification: " + e.message());
  }
}

void save() {
  Scheduler& s = scheduler();
  // The write already waiting takes the state as it is when it runs, so ten changes in one turn
  // still cost one write.
  if (s.flush.pending()) return;
  s.flush = rt::TimerHandle::timeout(rt::Loop::Callback([] {
                                       // find may give null where service would create a
                                       // scheduler, so a callback that runs without one does
                                       // nothing.
                                       if (auto* me = rt::Runtime::current().find<Scheduler>()) write(*me);
                                     }),
                                     0);
}

void Scheduler::tearDown() {
  // A waiting write is made now instead of on a later turn. It must come before the list is
  // cleared, or the file would lose the pending notices.
  if (flush.pending()) {
    flush.cancel();
    write(*this);
  }
  pending.clear();
}

void load(Scheduler& s) {
  // Set before reading, so a missing or damaged file is not tried again on each call to scheduler.
  s.loaded = true;
  auto text = readStorageFile(kNotificationsFile, kMaxNotificationsFileBytes);
  if (!text) return;
  rt::Value doc;
  std::string why;
  if (!rt::JSON::tryParse(*text, doc, &why) || !doc.isObject()) {
    rt::trace("ERROR", std::string("localNotification: ") + kNotificationsFile + " is damaged (" +
                           (why.empty() ? "not an object" : why) + "); no notice is read from it");
    return;
  }
  s.badge = doc["badge"].toInt();
  const auto& items = doc["notices"].items();
  if (items.size() > kMaxNotices)
    rt::trace("ERROR", std::string("localNotification: ") + kNotificationsFile + " holds " +
                           std::to_string(items.size()) + " notices; only the first " +
                           std::to_string(kMaxNotices) + " are read");
  double nowSec = rt::wallTimeMs() / 1000;
  for (size_t i = 0; i < items.size() && i < kMaxNotices; ++i) {
    LocalNotification n;
    if (!fromJson(items[i], n)) {
      rt::trace("ERROR",
                "localNotification: a damaged notice in " + std::string(kNotificationsFile) + " is skipped");
      continue;
    }
    // Kept even when its time has passed, since checkForNotificationAction looks up the launch
    // notice's data here. Only a notice still ahead also becomes pending, so one without a fire
    // date is not shown again.
    s.stored.push_back(n);
    // A notice whose time passed while the game was not running was shown then.
    if (n.fireDate != 0 && n.fireDate > nowSec) s.pending.push_back({n, nullptr});
  }
}

Scheduler& scheduler() {
  Scheduler& s = rt::Runtime::current().service<Scheduler>(rt::Runtime::Rank::Base);
  if (!s.loaded) {
    load(s);
    // Loaded entries have no timer until this point; without it they would stay in the list and
    // never come due.
    for (auto& p : s.pending) arm(p);
  }
  return s;
}

// The selection is stored before the event is sent, because the event carries fixed strings only
// and its receiver has to ask for the code and data.
void select(ContextObject& c, const LocalNotification& n) {
  c.selectedNotificationCode = n.notificationCode;
  c.selectedNotificationData = n.actionData;
  c.hasSelectedData = !n.actionData.empty();
  c.sender("notificationSelected", "status");
}

// Looks the notice up by its timer and not by its code, as several notices may share a code.
void fire(const std::shared_ptr<rt::TimerHandle>& timer) {
  Scheduler& s = scheduler();
  auto it =
      std::find_if(s.pending.begin(), s.pending.end(), [&](const Pending& p) { return p.timer == timer; });
  if (it == s.pending.end()) return;
  // Copied because the erase destroys the entry. The notice leaves the list before the contexts
  // are told, so a listener finds it no longer pending.
  LocalNotification n = it->notice;
  s.pending.erase(it);
  save();
  rt::trace("INFO", "localNotification: notice " + n.notificationCode + " is due: " + n.body);
  for (const auto& weak : s.contexts)
    if (auto c = weak.lock(); c && c->listening && c->sender.alive()) select(*c, n);
}

void arm(Pending& p) {
  // The fire date is in seconds and the clock in milliseconds: 1700000000 with the clock at
  // 1699999995000 gives a delay of 5000. A date already past gives 0. The factor 1000.0 makes the
  // product a double, as 32 bits could not hold it.
  double delay = p.notice.fireDate == 0 ? 0 : std::max(0.0, p.notice.fireDate * 1000.0 - rt::wallTimeMs());
  auto timer = std::make_shared<rt::TimerHandle>();
  std::weak_ptr<rt::TimerHandle> weak = timer;
  *timer = rt::TimerHandle::timeout(rt::Loop::Callback([weak] {
                                      if (auto t = weak.lock()) fire(t);
                                    }),
                                    delay);
  p.timer = timer;
}

std::string textOf(const rt::Value& v) { return v.isNullish() ? std::string() : v.toString(); }

// A property of the notification passed in, by name: from a runtime object's class table or a plain
// object; undefined when absent.
rt::Value property(const rt::Value& notification, const char* name) {
  if (auto object = notification.asHandle()) return object->getProperty(name).value_or(rt::Value());
  return notification.get(name);
}

// Builds a notice from the properties present in the second argument; those absent, null or
// undefined keep the defaults of LocalNotification.
void notify(const rt::ValueList& args) {
  Scheduler& s = scheduler();
  LocalNotification n;
  if (!args.empty() && args[0].isString()) n.notificationCode = args[0].asString();
  rt::Value source = args.size() > 1 ? args[1] : rt::Value();
  auto present = [&](const char* name, rt::Value& out) {
    out = property(source, name);
    return !out.isNullish();
  };
  rt::Value v;
  if (present("fireDate", v)) {
    // A date object is read through its "time" property, and a plain value is itself taken as
    // milliseconds: 1700000000900 becomes 1700000000 seconds.
    rt::Value time = v.isHandle() ? property(v, "time") : v;
    double seconds = std::trunc(time.toNumber() / 1000);
    // NaN, zero, negative and too large times fail this test and leave fireDate at 0, so the
    // notice is due on the next turn.
    if (seconds > 0 && seconds <= 4294967295.0) n.fireDate = static_cast<uint32_t>(seconds);
  }
  if (present("repeatInterval", v) && v.toUint() != 0) n.repeatInterval = v.toUint();
  if (present("actionLabel", v)) n.actionLabel = textOf(v);
  if (present("body", v)) n.body = textOf(v);
  if (present("hasAction", v)) n.hasAction = v.truthy();
  if (present("numberAnnotation", v)) n.numberAnnotation = v.toInt();
  if (present("playSound", v)) n.playSound = v.truthy();
  if (present("soundName", v)) n.soundName = textOf(v);
  if (present("actionData", v))
    if (auto bytes = v.as<rt::ByteArrayObject>())
      n.actionData.assign(reinterpret_cast<const char*>(bytes->bytes.data()), bytes->bytes.length());
  s.pending.push_back({n, nullptr});
  // Armed only once it is in the list, because arm stores the timer in the entry it is given; a
  // copy made earlier would lack it.
  arm(s.pending.back());
  // load reads no more than the limit and each call adds one notice, so dropping one is enough.
  // The new notice is in the list already and may be the one dropped.
  if (s.pending.size() > kMaxNotices) {
    // The platform keeps the notices due soonest.
    auto last = std::max_element(s.pending.begin(), s.pending.end(), [](const Pending& a, const Pending& b) {
      // A fire date of 0 sorts as the earliest, which fits its being due at once. Among equal
      // latest dates max_element gives the first, so the one scheduled earliest goes.
      uint32_t fa = a.notice.fireDate, fb = b.notice.fireDate;
      return fa < fb;
    });
    rt::trace("WARN", "localNotification: more than " + std::to_string(kMaxNotices) + " notices; " +
                          last->notice.notificationCode + " is dropped");
    s.pending.erase(last);
  }
  save();
}

}  // namespace

std::vector<LocalNotification> pendingLocalNotifications() {
  std::vector<LocalNotification> out;
  for (const auto& p : scheduler().pending) out.push_back(p.notice);
  return out;
}

int applicationBadgeNumber() { return scheduler().badge; }

void LocalNotificationExtInitializer() {
  rt::ExtensionContext::registerExtension(kLocalNotificationId, LocalNotificationContextInitializer);
}

bool LocalNotificationContextInitializer(const rt::Value&, const rt::StatusSender& sender,
                                         rt::NativeContext& out) {
  // The functions that capture the context keep it alive; the finalizer holds it weakly and so
  // does not add to its life.
  auto context = std::make_shared<ContextObject>();
  context->sender = sender;
  std::weak_ptr<ContextObject> weak = context;
  auto& f = out.functions;
  f["createManager"] = [context](const rt::ValueList&) {
    Scheduler& s = scheduler();
    // The flag also marks that the context is in the list: a second createManager does not add it
    // again, which would select each arriving notice twice.
    if (!context->listening) s.contexts.push_back(context);
    context->listening = true;
    return rt::Value(nullptr);
  };
  f["notify"] = [](const rt::ValueList& args) {
    notify(args);
    return rt::Value(nullptr);
  };
  f["cancel"] = [](const rt::ValueList& args) {
    // A missing or null argument gives the empty code, which cancels the notices scheduled without
    // one. Each notice with the code goes, not just the first.
    std::string code = args.empty() ? std::string() : textOf(args[0]);
    Scheduler& s = scheduler();
    size_t before = s.pending.size();
    s.pending.remove_if([&](const Pending& p) { return p.notice.notificationCode == code; });
    if (s.pending.size() != before) save();
    return rt::Value(nullptr);
  };
  f["cancelAll"] = [](const rt::ValueList&) {
    scheduler().pending.clear();
    save();
    return rt::Value(nullptr);
  };
  f["checkForNotificationAction"] = [context](const rt::ValueList&) {
    std::string code = rt::Settings::o().get("notification.launchCode");
    if (code.empty()) return rt::Value(nullptr);
    LocalNotification launch;
    launch.notificationCode = code;
    // Without a match the launch notice still carries the code, but no data. If several stored
    // notices share the code, the last one wins.
    for (const auto& n : scheduler().stored)
      if (n.notificationCode == code) launch = n;
    select(*context, launch);
    return rt::Value(nullptr);
  };
  f["getSelectedNotificationCode"] = [context](const rt::ValueList&) {
    return context->selectedNotificationCode.empty() ? rt::Value(nullptr)
                                                     : rt::Value(context->selectedNotificationCode);
  };
  f["getSelectedNotificationData"] = [context](const rt::ValueList&) {
    if (!context->hasSelectedData) return rt::Value(nullptr);
    // A new byte array is made on each call, so what the caller does to it leaves the stored
    // selection as it was.
    auto bytes = std::make_shared<rt::ByteArrayObject>();
    for (unsigned char c : context->selectedNotificationData) bytes->bytes.writeByte(c);
    return rt::Value(bytes);
  };
  f["setApplicationBadgeNumber"] = [](const rt::ValueList& args) {
    scheduler().badge = args.empty() ? 0 : args[0].toInt();
    save();
    return rt::Value(nullptr);
  };
  f["getApplicationBadgeNumber"] = [](const rt::ValueList&) { return rt::Value(scheduler().badge); };
  out.finalizer = [weak] {
    // The context stops listening for arriving notices when it is released.
    if (auto c = weak.lock()) c->listening = false;
    LocalNotificationContextFinalizer();
  };
  return true;
}

void LocalNotificationContextFinalizer() {}
void LocalNotificationExtFinalizer() {}

}  // namespace ext
