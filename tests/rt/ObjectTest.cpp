/*
 * Covers two separate parts of the runtime. Two small classes publish their properties by name,
 * and the first test reads and writes them through the object, a Value handle and the class
 * description. The other tests check UTC times and the replaceable clock, random source and
 * platform settings; these outlive a test, so each one replaced is put back before the test ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "rt/Object.h"
#include "rt/System.h"

namespace {

// The property table is built once, on the first call of cls, and classInfo returns it through a
// virtual call so that a lookup starts at the object's real class. The null setter makes "id"
// read-only.
class Base : public rt::Object {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls() {
    static const rt::ClassInfo c = rt::ClassInfo::make<Base>("test.Base", &rt::Object::cls())
                                       .prop("x", &Base::x, &Base::setX)
                                       .prop("label", &Base::label, &Base::setLabel)
                                       .prop("id", &Base::id, nullptr);
    return c;
  }
  double x() const { return x_; }
  void setX(double v) { x_ = v; }
  std::string label() const { return label_; }
  void setLabel(const std::string& v) { label_ = v; }
  int id() const { return 7; }

 private:
  double x_ = 0;
  std::string label_;
};

// Registers only its own property. The names x, label and id are found through the link to the
// table of Base.
class Derived : public Base {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls() {
    static const rt::ClassInfo c = rt::ClassInfo::make<Derived>("test.Derived", &Base::cls())
                                       .prop("enabled", &Derived::enabled, &Derived::setEnabled);
    return c;
  }
  bool enabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }

 private:
  bool enabled_ = false;
};

}  // namespace

// Values are converted to the type of the setter: the text "12.5" becomes a number, 42 becomes
// "42" and 1 becomes true. A write to a read-only or unknown name returns false.
TEST(Object, PropertiesByNameAreInheritedAndConverted) {
  auto d = std::make_shared<Derived>();
  EXPECT_TRUE(d->setProperty("x", "12.5"));  // text converted to the field's type
  EXPECT_TRUE(d->setProperty("label", 42));
  EXPECT_TRUE(d->setProperty("enabled", 1));
  EXPECT_EQ(d->x(), 12.5);
  EXPECT_EQ(d->label(), "42");
  EXPECT_TRUE(d->enabled());
  EXPECT_EQ(*d->getProperty("x"), rt::Value(12.5));
  EXPECT_EQ(*d->getProperty("id"), rt::Value(7));

  EXPECT_FALSE(d->setProperty("id", 1));       // read-only
  EXPECT_FALSE(d->setProperty("nothing", 1));  // unknown: reported to the caller
  EXPECT_FALSE(d->getProperty("nothing"));
  EXPECT_TRUE(d->hasProperty("enabled"));
  EXPECT_FALSE(std::make_shared<Base>()->hasProperty("enabled"));  // only subclasses have it

  // Through a Value handle, as parameter objects do.
  rt::Value h(d);
  h.set("x", 3);
  EXPECT_EQ(h["x"], rt::Value(3));
  // Through a handle an unknown name reads as undefined, and the text form shows the class name
  // without its "test." prefix.
  EXPECT_TRUE(h["nothing"].isUndefined());
  EXPECT_EQ(h.toString(), "[object Derived]");

  EXPECT_TRUE(Derived::cls().isSubclassOf(Base::cls()));
  EXPECT_FALSE(Base::cls().isSubclassOf(Derived::cls()));
  // The class description alone is enough to make an instance of the right type.
  EXPECT_TRUE(std::dynamic_pointer_cast<Derived>(Derived::cls().create()));
}

// 3599000 ms is 59 minutes and 59 seconds. The last row is a full day plus 3723 seconds, so it
// must read 1:02:03 with the day left out of the hours.
TEST(System, ATimeValueReadInUtcIgnoresTheLocalZone) {
  struct Case {
    double ms;
    int hours, minutes, seconds;
  } cases[] = {{0, 0, 0, 0}, {3599000, 0, 59, 59}, {86399000, 23, 59, 59}, {86400000 + 3723000, 1, 2, 3}};
  for (const auto& c : cases) {
    const rt::LocalDate d = rt::utcDate(c.ms);
    EXPECT_EQ(d.hours, c.hours) << c.ms;
    EXPECT_EQ(d.minutes, c.minutes) << c.ms;
    EXPECT_EQ(d.seconds, c.seconds) << c.ms;
  }
  // Days of the month count from 1, so one full day after the epoch is the 2nd.
  EXPECT_EQ(rt::utcDate(86400000).date, 2);
}

TEST(System, InjectableClocksRandomAndPlatform) {
  rt::setWallClock([] { return 86400000.0 * 365; });
  EXPECT_EQ(rt::wallTimeMs(), 86400000.0 * 365);
  // A null function brings back the real clock. The bound below it, 1.7e12 ms, lies in late 2023,
  // far beyond the fake time of 365 days.
  rt::setWallClock(nullptr);
  EXPECT_GT(rt::wallTimeMs(), 1.7e12);

  rt::setRandomSource([] { return 0.25; });
  EXPECT_EQ(rt::random(), 0.25);
  rt::setRandomSource(nullptr);
  double r = rt::random();
  EXPECT_TRUE(r >= 0 && r < 1);

  auto& s = rt::Settings::o();
  // With no platform set the answer is iOS. A name outside the known three, such as Linux, gives
  // "Others", and the manufacturer text then names none of them.
  EXPECT_EQ(rt::Capabilities::platform(), "iOS");
  EXPECT_NE(rt::Capabilities::manufacturer().find("iOS"), std::string::npos);
  for (const char* p : {"Android", "Windows"}) {
    s.set("platform", p);
    EXPECT_EQ(rt::Capabilities::platform(), p);
    EXPECT_NE(rt::Capabilities::manufacturer().find(p), std::string::npos);
  }
  s.set("platform", "Linux");
  EXPECT_EQ(rt::Capabilities::platform(), "Others");
  for (const char* p : {"iOS", "Android", "Windows"})
    EXPECT_EQ(rt::Capabilities::manufacturer().find(p), std::string::npos);
  s.unset("platform");
  EXPECT_EQ(rt::Capabilities::os(), "iPhone OS 8.1 iPhone7,2");
  s.set("os", "iPhone OS 10.3 iPhone9,1");
  EXPECT_EQ(rt::Capabilities::os(), "iPhone OS 10.3 iPhone9,1");
  s.unset("os");
}
