/*
 * Checks how a compressed JSON description of symbols turns into display objects. Loader reads
 * such a file into an ApplicationDomain, a linkage name looked up there gives a SymbolClass, and
 * creating from that class builds a new tree. The tests of loading take this whole path through
 * the bundle and the manual loop, while the tests of records hand JSON text straight to
 * SymbolLibrary and build symbols by name. Complaints about a description are expected in the
 * library log, which the fixture collects in logs. The current domain is reached through a static
 * call, so it is reset around each test to keep names from leaking into the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fl/Display.h"
#include "fl/Loader.h"
#include "fl/SymbolLibrary.h"
#include "rt/Json.h"
#include "support/LibraryBundle.h"
#include "support/ManualLoop.h"

using namespace fl;
using rt::Value;

// The bundle supplies the files, the current domain takes the definitions, and logs takes what the
// library reports; all three are set up anew for each test.
class SymbolLibraryTest : public ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    bundle.emplace();
    ApplicationDomain::resetCurrentDomain();
    // The sink holds a pointer to this fixture, so it must be taken out again before the fixture
    // goes.
    setLibraryLogSink([this](const std::string& line) { logs.push_back(line); });
  }
  // Undoes SetUp in reverse order. The sink goes first because it writes into a member, and the
  // base comes last because the rest was built on top of it.
  void TearDown() override {
    setLibraryLogSink(nullptr);
    ApplicationDomain::resetCurrentDomain();
    bundle.reset();
    ManualLoopTest::TearDown();
  }

  // What one load reported. The events stand in order of arrival, and errorText stays empty unless
  // an event carrying an error text comes in.
  struct Heard {
    std::vector<std::string> events;
    std::string errorText;
  };
  // Starts a load and records the events of its LoaderInfo.
  std::shared_ptr<Heard> load(const std::shared_ptr<Loader>& loader, const std::string& url,
                              std::shared_ptr<ApplicationDomain> domain = nullptr) {
    // The listeners share ownership of the record, so it stays valid however late the loop
    // delivers the events. Because ioError is among the types heard, a load started here that
    // fails does not end up in uncaught.
    auto heard = std::make_shared<Heard>();
    for (const char* type : {"progress", "init", "complete", "ioError"}) {
      loader->contentLoaderInfo()->addEventListener(type, rt::EventListener([heard](rt::Event& e) {
                                                      heard->events.push_back(e.type());
                                                      if (auto* err = dynamic_cast<rt::ErrorEvent*>(&e))
                                                        heard->errorText = err->text;
                                                    }));
    }
    loader->load(url, LoaderContext(false, std::move(domain)));
    return heard;
  }
  // The sample library, loaded into the application's registry.
  std::shared_ptr<SymbolClass> sample(const std::string& file, const std::string& linkage) {
    // The single advance completes the load, so the definition can be looked up at once. The
    // loader is local to this call; later lookups go through the domain. A linkage name that the
    // file lacks makes getDefinition throw.
    bundle->copySample(file);
    auto loader = std::make_shared<Loader>();
    load(loader, "app:/asset/swf/" + file, ApplicationDomain::currentDomain());
    advance(0);
    return ApplicationDomain::currentDomain()->getDefinition(linkage);
  }
  // A library written from a JSON text, loaded into a registry of its own.
  std::shared_ptr<SymbolLibrary> library(const std::string& json) {
    // This skips both compression and Loader: the parsed text is given to the library as its
    // table. No domain learns the names, so tests build from the returned library by symbol name
    // or define its classes() themselves.
    std::string error;
    auto lib = SymbolLibrary::fromTable("app:/asset/swf/test.swf", rt::JSON::parse(json), &error);
    EXPECT_TRUE(lib) << error;
    return lib;
  }
  // Looks for the part anywhere in any line collected since logs was last cleared. It says nothing
  // about how often or in which order lines came; tests that care also check the size of logs.
  bool loggedAbout(const std::string& part) const {
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // Optional so that it can be created after the base's SetUp and destroyed before the base's
  // TearDown, rather than with the fixture object.
  std::optional<LibraryBundle> bundle;
  std::vector<std::string> logs;
};

// ---------------------------------------------------------------- loading

TEST_F(SymbolLibraryTest, LoadCompletesOnALaterTurnAndDefinesTheLinkageNames) {
  bundle->copySample("msgbox.swf");
  auto loader = std::make_shared<Loader>();
  auto domain = std::make_shared<ApplicationDomain>(ApplicationDomain::currentDomain());
  auto heard = load(loader, "app:/asset/swf/msgbox.swf", domain);
  // Nothing is dispatched or defined inside load() itself, even though the file is already there,
  // so a caller may still add listeners after the call.
  EXPECT_TRUE(heard->events.empty());
  EXPECT_FALSE(domain->hasDefinition("messagebox.query"));

  // One turn is enough for the whole load, with no time passing on the clock.
  advance(0);
  EXPECT_EQ(heard->events, (std::vector<std::string>{"progress", "init", "complete"}));
  auto info = loader->contentLoaderInfo();
  EXPECT_EQ(info->url(), "app:/asset/swf/msgbox.swf");
  EXPECT_EQ(info->applicationDomain(), domain);
  EXPECT_GT(info->bytesTotal(), 0);
  EXPECT_EQ(info->bytesLoaded(), info->bytesTotal());
  for (const char* name : {"messagebox.textshow", "messagebox.query", "messagebox.alert", "messagebox.rule",
                           "messagebox.show", "item.coin", "item.diamond", "item.exp", "item.fragment",
                           "item.skill", "item.ticket", "messagebox.imageshow", "messagebox.bigcardshow",
                           "messagebox.levelup", "messagebox.buyEnergy", "messagebox.comment"}) {
    EXPECT_TRUE(domain->hasDefinition(name)) << name;
  }
  // A child registry: the application's own registry does not see the names.
  EXPECT_FALSE(ApplicationDomain::currentDomain()->hasDefinition("messagebox.query"));
  // The name the program asks for and the symbol behind it are different keys: the linkage table
  // maps messagebox.query to mc_query, and the kind says which table describes that symbol.
  EXPECT_EQ(domain->getDefinition("messagebox.query")->symbol(), "mc_query");
  EXPECT_EQ(domain->getDefinition("messagebox.query")->kind(), "mc");
}

TEST_F(SymbolLibraryTest, MissingOrMalformedFilesFailWithIoErrorNamingTheFile) {
  // Each file gets one step further than the one before. Raw JSON already fails at inflating,
  // "linkage: none" inflates but does not parse, and the third parses but has no linkage table.
  bundle->writeRaw("asset/swf/notzlib.swf", "{\"linkage\": {}}");
  bundle->writeCompressed("asset/swf/notjson.swf", "linkage: none");
  bundle->writeCompressed("asset/swf/nolinkage.swf", R"({"mc": {}})");
  bundle->writeRaw("asset/swf/empty.swf", "");
  // Spaces compress to almost nothing; inflated they pass the bound by one byte.
  bundle->writeCompressed("asset/swf/huge.swf", std::string(SymbolLibrary::kMaxDescriptionBytes + 1, ' '));
  // The limit in the last text is kMaxDescriptionBytes written out as a number, so a change of
  // that constant has to be repeated here.
  struct Case {
    const char* file;
    const char* logged;  // the reason in the library log ("" when none)
  } cases[] = {
      {"missing.swf", ""},
      {"notzlib.swf", "not a zlib stream"},
      {"notjson.swf", "not JSON"},
      {"nolinkage.swf", "no \"linkage\" table"},
      {"empty.swf", "not a zlib stream"},
      {"huge.swf", "the description inflates to more than 16777216 bytes (the limit)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    logs.clear();
    std::string url = std::string("app:/asset/swf/") + c.file;
    auto loader = std::make_shared<Loader>();
    auto heard = load(loader, url);
    advance(0);
    EXPECT_EQ(heard->events, std::vector<std::string>{"ioError"});
    EXPECT_NE(heard->errorText.find(url), std::string::npos) << heard->errorText;
    EXPECT_EQ(loader->contentLoaderInfo()->applicationDomain(), nullptr);
    // The library never gets to see the missing file, so the log is not checked for it. Each of
    // the others must leave exactly one line, holding both the address and the reason.
    if (*c.logged) {
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_NE(logs[0].find(url), std::string::npos) << logs[0];
      EXPECT_NE(logs[0].find(c.logged), std::string::npos) << logs[0];
    }
  }
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(SymbolLibraryTest, AnIoErrorNobodyHearsIsAnUncaughtError) {
  auto loader = std::make_shared<Loader>();
  // Loader is used directly here because the fixture's load() would add an ioError listener, and
  // then the error would count as heard.
  loader->load("app:/asset/swf/missing.swf");
  advance(0);
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_NE(uncaught[0].find("#2044"), std::string::npos);
  EXPECT_NE(uncaught[0].find("app:/asset/swf/missing.swf"), std::string::npos);
}

TEST_F(SymbolLibraryTest, CloseDropsThePendingLoad) {
  bundle->copySample("loading.swf");
  auto loader = std::make_shared<Loader>();
  auto heard = load(loader, "app:/asset/swf/loading.swf");
  // Closing before the first turn catches the load while it is still pending. The longer advance
  // afterwards shows that nothing arrives late either.
  loader->close();
  advance(100);
  EXPECT_TRUE(heard->events.empty());
}

TEST_F(SymbolLibraryTest, RegistriesAskTheParentFirstAndKeepTheFirstDefinition) {
  auto a = library(R"({"linkage": {"x": "spr_a", "onlyA": "spr_a"}, "spr": {"spr_a": []}})");
  auto b = library(R"({"linkage": {"x": "spr_b", "onlyB": "spr_b"}, "spr": {"spr_b": []}})");
  auto parent = std::make_shared<ApplicationDomain>();
  auto child = std::make_shared<ApplicationDomain>(parent);
  auto loose = std::make_shared<ApplicationDomain>();
  // The child is filled before the parent on purpose. Its own "x" is spr_b by the time the parent
  // gains spr_a, and the child must still answer spr_a, so the parent is asked at lookup and not
  // just when a name is defined.
  for (auto& c : b->classes()) child->define(c);
  for (auto& c : a->classes()) parent->define(c);
  for (auto& c : b->classes()) parent->define(c);  // "x" is taken already

  struct Case {
    std::shared_ptr<ApplicationDomain> domain;
    const char* name;
    const char* symbol;  // nullptr: not defined
  } cases[] = {
      {child, "x", "spr_a"},  // the parent's definition wins
      {child, "onlyA", "spr_a"},  {child, "onlyB", "spr_b"}, {parent, "x", "spr_a"},
      {parent, "onlyB", "spr_b"}, {loose, "x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.domain->hasDefinition(c.name), c.symbol != nullptr);
    if (c.symbol) {
      EXPECT_EQ(c.domain->getDefinition(c.name)->symbol(), c.symbol);
    } else {
      // An undefined name throws instead of giving null, so code that is unsure of a name has to
      // ask hasDefinition first. Without the ADD_FAILURE a call that returned normally would pass
      // unnoticed.
      try {
        c.domain->getDefinition(c.name);
        ADD_FAILURE() << "no error";
      } catch (const rt::Error& e) {
        EXPECT_EQ(e.name(), "ReferenceError");
        EXPECT_EQ(e.errorID(), 1065);
      }
    }
  }
  EXPECT_EQ(Security::sandboxType(), "application");
}

// ---------------------------------------------------------------- the sample symbols

TEST_F(SymbolLibraryTest, SampleMessageBoxesHaveTheirNamedChildren) {
  // Called for its effect: the whole file is now defined in the application's domain, and the
  // cases below take their classes from there.
  sample("msgbox.swf", "messagebox.query");
  auto& domain = ApplicationDomain::currentDomain();
  struct Case {
    const char* linkage;
    std::vector<std::pair<std::string, const rt::ClassInfo*>> children;
  } cases[] = {
      {"messagebox.textshow", {{"background", &MovieClip::cls()}, {"msg", &TextField::cls()}}},
      {"messagebox.query",
       {{"background", &MovieClip::cls()},
        {"cancelBtn", &SimpleButton::cls()},
        {"confirmBtn", &SimpleButton::cls()},
        {"msg", &TextField::cls()}}},
      {"messagebox.alert", {{"msg", &TextField::cls()}}},
      {"messagebox.rule", {{"okBtn", &SimpleButton::cls()}, {"msg", &TextField::cls()}}},
      {"messagebox.show",
       {{"background", &MovieClip::cls()},
        {"msg", &TextField::cls()},
        {"item0", &MovieClip::cls()},
        {"item1", &MovieClip::cls()}}},
      {"messagebox.imageshow",
       {{"background", &MovieClip::cls()},
        {"img", &MovieClip::cls()},
        {"cardName", &TextField::cls()},
        {"msg", &TextField::cls()}}},
      {"messagebox.levelup", {{"panel", &MovieClip::cls()}, {"bg", &MovieClip::cls()}}},
      {"messagebox.buyEnergy",
       {{"text_buy", &TextField::cls()},
        {"cancelBtn", &SimpleButton::cls()},
        {"buyBtn", &SimpleButton::cls()}}},
      {"messagebox.comment",
       {{"text_comment", &TextField::cls()},
        {"cancelBtn", &SimpleButton::cls()},
        {"okBtn", &SimpleButton::cls()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linkage);
    auto box = domain->getDefinition(c.linkage)->createAs<MovieClip>();
    ASSERT_TRUE(box);
    for (const auto& [name, type] : c.children) {
      auto child = box->getChildByName(name);
      ASSERT_TRUE(child) << name;
      // The type is compared through classInfo, which accepts subclasses and lets a failure name
      // the class that was found instead.
      EXPECT_TRUE(child->classInfo().isSubclassOf(*type)) << name << " is " << child->classInfo().name();
    }
  }
  // Nested names: the reward items and the level-up panel.
  auto show = domain->getDefinition("messagebox.show")->createAs<MovieClip>();
  for (const char* item : {"item0", "item1"}) {
    auto holder = show->getChild<MovieClip>(item);
    EXPECT_TRUE(holder->getChild<Sprite>("item"));
    EXPECT_TRUE(holder->getChild<TextField>("value"));
  }
  auto panel =
      domain->getDefinition("messagebox.levelup")->createAs<MovieClip>()->getChild<MovieClip>("panel");
  for (const char* field : {"level", "prevLevel", "mName", "info", "info2"})
    EXPECT_TRUE(panel->getChild<TextField>(field)) << field;
  EXPECT_TRUE(panel->getChild<MovieClip>("avatar"));
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SymbolLibraryTest, SampleTextsAndPlacesFollowTheDescription) {
  auto query = sample("msgbox.swf", "messagebox.query")->createAs<MovieClip>();
  EXPECT_EQ(query->totalFrames(), 1);
  auto msg = query->getChild<TextField>("msg");
  // Laid out on the stage: the panel at (250, 180).
  EXPECT_EQ(msg->x(), 250 + 30);
  EXPECT_EQ(msg->y(), 180 + 30);
  EXPECT_EQ(msg->width(), 400);
  EXPECT_EQ(msg->height(), 150);
  EXPECT_EQ(msg->text(), "");
  const TextFormat& f = msg->defaultTextFormat();
  EXPECT_EQ(f.font, "fzltdhk");
  EXPECT_EQ(f.size, 22);
  EXPECT_EQ(f.color, 0xFFFFFFu);
  EXPECT_EQ(f.align, "center");
  EXPECT_EQ(f.bold, false);
  EXPECT_EQ(f.italic, false);
  auto confirm = query->getChild<SimpleButton>("confirmBtn");
  // Places are written as the panel's corner plus the offset inside it, so the button starts at
  // (510, 380). With its size of 140 x 48 it reaches to (650, 428).
  EXPECT_EQ(confirm->x(), 250 + 260);
  EXPECT_EQ(confirm->y(), 180 + 200);
  EXPECT_EQ(confirm->width(), 140);
  EXPECT_EQ(confirm->height(), 48);
  EXPECT_TRUE(confirm->hitTestState());

  // Every creation builds a tree of its own.
  auto again = ApplicationDomain::currentDomain()->getDefinition("messagebox.query")->createAs<MovieClip>();
  EXPECT_NE(again, query);
  EXPECT_NE(again->getChildByName("msg"), query->getChildByName("msg"));
}

TEST_F(SymbolLibraryTest, LoadingClipTakesAnArgumentAndPlaysItsEightFrames) {
  auto cls = sample("loading.swf", "popup.load");
  // The argument goes to the created clip as a constructor argument would; a null must be accepted
  // and must not stop the clip from being built.
  auto clip = cls->createAs<MovieClip>({Value(nullptr)});
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->totalFrames(), 8);
  EXPECT_TRUE(clip->isPlaying());
  ASSERT_EQ(clip->numChildren(), 5);  // the background and four dots
  // The bright dot walks along the four dots, twice.
  for (int frame = 1; frame <= 9; ++frame) {
    SCOPED_TRACE(frame);
    // Nine rounds over eight frames, so that the last one checks the wrap: (9 - 1) % 8 + 1 = 1.
    EXPECT_EQ(clip->currentFrame(), (frame - 1) % 8 + 1);
    // Frame 6 gives (6 - 1) % 4 = 1, the second dot. That dot is child 2, since the background
    // takes child 0 and shifts the dots by one.
    int bright = (frame - 1) % 4;
    for (int dot = 0; dot < 4; ++dot)
      EXPECT_DOUBLE_EQ(clip->getChildAt(1 + dot)->alpha(), dot == bright ? 1.0 : 0.3);
    // Moves the clip on by one frame. It comes after the checks so that the first round sees frame
    // 1 as it was built.
    frames::broadcast();
  }
}

TEST_F(SymbolLibraryTest, SampleBoxRendersHeadless) {
  auto query = sample("msgbox.swf", "messagebox.query")->create();
  // The bitmap is transparent and starts filled with 0, so a pixel that the box does not paint
  // reads back as 0.
  auto surface = std::make_shared<BitmapData>(960, 640, true, 0);
  surface->draw(*query);
  // The art is laid out on the 960 x 640 stage, its panel centred.
  // Straight ARGB, each channel within 2 of the expected one (premultiplied storage rounds).
  auto near = [&](int x, int y, uint32_t want) {
    uint32_t got = surface->getPixel32(x, y);
    // Takes one byte per round, from blue at shift 0 up to alpha at shift 24. The channels have to
    // be compared apart, because one step of red is already 65536 in the whole number.
    for (int shift = 0; shift < 32; shift += 8) {
      int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
      if (std::abs(g - w) > 2) return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
    }
    return ::testing::AssertionSuccess();
  };
  // Alpha 0.95 x 255 = 242.25, hence 0xF2 in the top byte. The point lies 20 right of and 150
  // below the panel's corner at (250, 180), clear of the texts' and buttons' edges.
  EXPECT_TRUE(near(270, 330, 0xF22B2F3A));   // the panel: 0x2B2F3A at alpha 0.95
  // The button starts at (510, 380), so this point is 70 to the right and 40 down, within its 140
  // x 48.
  EXPECT_TRUE(near(580, 420, 0xFFC08020));  // the confirm button's picture
  EXPECT_TRUE(near(340, 420, 0xFFC08020));   // the cancel button's picture
  EXPECT_TRUE(near(250, 180, 0));           // outside the rounded corner
}

// ---------------------------------------------------------------- records

TEST_F(SymbolLibraryTest, ChildRecordsPlaceNameFadeAndFilter) {
  // A child record lists the symbol, its kind, x, y, the two scales, two angles, alpha and the
  // name. Filters follow, except in a text record, which first gives its size, font, colour, font
  // size, alignment, two style flags and the text. The two numbers of an image are its pivot.
  auto lib = library(R"({
    "linkage": {"box": "spr_box"},
    "spr": {"spr_box": [
      ["img_dot", "img", 10, 20, 2, 3, 0, 0, 0.5, "dot", null, null],
      ["spr_inner", "spr", 5, 6, 1, 1, 90, 90, 1, "turned",
       {"flash.filters::BlurFilter": {}, "flash.filters::GlowFilter": {"blurX": 4, "blurY": 5, "color": 255, "alpha": 0.5}},
       "add"],
      ["text_t", "text", 1, 2, 1, 1, 0, 0, 1, "label", 120, 30, "fzltdhk", 16711680, 18, "right", true, true, "你好", null, null]
    ],
    "spr_inner": []},
    "img": {"img_dot": [3, 4]},
    "images": {}
  })");
  // build() takes the symbol name, spr_box, and not the linkage name "box" under which a domain
  // would know it.
  auto box = std::dynamic_pointer_cast<Sprite>(lib->build("spr_box"));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->numChildren(), 3);

  // The picture is missing from "images": an empty sprite stands in, placed as the record says.
  auto dot = box->getChildByName("dot");
  EXPECT_TRUE(loggedAbout("image img_dot"));
  // The pivot (3, 4) is scaled before it is subtracted: 10 - 2 * 3 = 4 and 20 - 3 * 4 = 8. The
  // picture's point (3, 4) therefore lands exactly on the record's (10, 20).
  EXPECT_EQ(dot->matrix(), (Matrix{2, 0, 0, 3, 10 - 2 * 3, 20 - 3 * 4}));  // the pivot moves the picture
  EXPECT_EQ(dot->alpha(), 0.5);

  auto turned = box->getChildByName("turned");
  // Two equal angles turn the child without slanting it, so 90 and 90 read back as a rotation of
  // 90, give or take rounding.
  EXPECT_NEAR(turned->rotation(), 90, 1e-9);
  EXPECT_EQ(turned->x(), 5);
  // The record names two filters but only the glow is kept; the blur, given without any values,
  // leaves nothing on the object. Indexes into filters() therefore need not match the record.
  ASSERT_EQ(turned->filters().size(), 1u);
  auto glow = std::dynamic_pointer_cast<GlowFilter>(turned->filters()[0]);
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, 255u);
  EXPECT_EQ(glow->alpha, 0.5);
  EXPECT_EQ(glow->blurX, 4);
  EXPECT_EQ(glow->blurY, 5);

  auto label = box->getChild<TextField>("label");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "你好");
  EXPECT_EQ(label->width(), 120);
  // The record holds the colour as a decimal number: 16711680 is 0xFF0000.
  EXPECT_EQ(label->defaultTextFormat().color, 0xFF0000u);
  EXPECT_EQ(label->defaultTextFormat().size, 18);
  EXPECT_EQ(label->defaultTextFormat().align, "right");
  EXPECT_EQ(label->defaultTextFormat().bold, true);
  EXPECT_EQ(label->defaultTextFormat().italic, true);
}

TEST_F(SymbolLibraryTest, ClipFramesUseThePrebuiltInstances) {
  // objCount says how many instances of each symbol are built in advance, and the number after the
  // name in a frame record picks one of them. shape_a has two, so its records may use 0 and 1. A
  // symbol that appears in several frames with the same number is one and the same object.
  auto lib = library(R"({
    "linkage": {"clip": "mc_clip", "once": "mc_once"},
    "shape": {"shape_a": [["circle", 0, 0, 5, 255, 1]]},
    "mc": {
      "mc_clip": {
        "frames": [
          [["shape_a", "shape", 0, 0, 1, 1, 0, 0, 1, "first", 0, null],
           ["shape_a", "shape", 10, 0, 1, 1, 0, 0, 1, "second", 1, null],
           ["t", "text", 0, 40, 2, 2, 0, 0, 1, "caption", 0, 100, 20, "fzltdhk", 0, 12, "left", false, false, "one", null]],
          [["shape_a", "shape", 20, 0, 1, 1, 0, 0, 0.5, "", 1, null],
           ["t", "text", 0, 50, 1, 1, 0, 0, 1, "caption", 0, 100, 20, "fzltdhk", 0, 12, "left", false, false, "", null]],
          []
        ],
        "labels": [["open", 0, 0], ["shut", 1, 2]],
        "objCount": {"shape_a": ["shape", 2], "t": ["text", 1]},
        "loop": true
      },
      "mc_once": {
        "frames": [[], [], []], "labels": [], "objCount": {}, "loop": false
      }
    }
  })");
  auto clip = std::dynamic_pointer_cast<MovieClip>(lib->build("mc_clip"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->totalFrames(), 3);
  ASSERT_EQ(clip->currentLabels().size(), 2u);
  EXPECT_EQ(clip->currentLabels()[1].name, "shut");
  // The description's frame lists count from 0 and the clip's frames from 1, so "shut", which
  // begins at the second list, is frame 2.
  EXPECT_EQ(clip->currentLabels()[1].frame, 2);

  // Both objects are held across the jump below, so that the checks can tell an instance that was
  // moved from one that was made anew.
  auto second = clip->getChildByName("second");
  auto caption = clip->getChild<TextField>("caption");
  ASSERT_TRUE(second && caption);
  EXPECT_NE(second, clip->getChildByName("first"));
  EXPECT_EQ(caption->text(), "one");
  EXPECT_EQ(caption->scaleX(), 1);  // the scale of a text frame record is not applied
  caption->setText("set by the program");

  clip->gotoAndStop("shut");
  EXPECT_EQ(clip->numChildren(), 2);
  // The second list uses only instance 1 of shape_a, so instance 0 leaves the clip although it
  // stays prebuilt for other frames.
  EXPECT_FALSE(clip->getChildByName("first"));
  EXPECT_EQ(clip->getChildAt(0), second);  // the same instance, moved on
  EXPECT_EQ(second->x(), 20);
  EXPECT_EQ(second->alpha(), 0.5);
  EXPECT_EQ(caption->y(), 50);
  EXPECT_EQ(caption->text(), "set by the program");  // an empty text leaves the field's text

  // An empty frame list takes every object off the clip.
  clip->gotoAndStop(3);
  EXPECT_EQ(clip->numChildren(), 0);

  // A clip without "loop" stops on its last frame; one with it wraps.
  auto once = std::dynamic_pointer_cast<MovieClip>(lib->build("mc_once"));
  clip->play();
  // clip starts from frame 3 and goes through 1, 2, 3 and 1 again. once starts from 1, goes to 2
  // and 3, and then stays there for the last two broadcasts.
  for (int i = 0; i < 4; ++i) frames::broadcast();
  EXPECT_EQ(once->currentFrame(), 3);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_EQ(clip->currentFrame(), 1);
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SymbolLibraryTest, BrokenRecordsBuildEmptySpritesAndLog) {
  auto lib = library(R"({
    "linkage": {"loop": "spr_loop", "ghost": "spr_nothing", "odd": "spr_odd", "clip": "mc_bad", "num": 5},
    "btn": "not a table",
    "spr": {
      "spr_loop": [["spr_loop", "spr", 0, 0, 1, 1, 0, 0, 1, "me", null, null]],
      "spr_odd": [["s9_x", "s9", 0, 0, 1, 1, 0, 0, 1, "nine", 10, 10, null, null],
                  ["spr_gone", "spr", 0, 0, 1, 1, 0, 0, 1, "gone", null, null],
                  "not a record",
                  ["shape_bad", "shape", "x", null, 1, 1, 0, 0, 1, "bad", null, null],
                  ["shape_bad", "shape", 0, 0, 1, 1, 0, 0, 1, "badFill", null, null]]
    },
    "shape": {"shape_bad": [["star", 1, 2], ["rect", "a", null, 5, 5, 0, 1]]},
    "mc": {"mc_bad": {"frames": [[["mc_none", "mc", 0, 0, 1, 1, 0, 0, 1, "", 5000, null]]],
                      "objCount": {"mc_none": ["mc", 1e12]},
                      "frameEvents": {"0": null, "7": "far", "x": "odd"}}}
  })");
  // mc_bad claims 1e12 instances and a frame asks for number 5000, yet the log must say that
  // objCount lacks it: the claimed count is not taken at its word. The clip has a single frame, so
  // event "7" points past the end and "x" is no frame number at all.
  struct Case {
    const char* linkage;
    const char* logged;
  } cases[] = {
      {"loop", "contains itself"},
      {"ghost", "no symbol spr_nothing"},
      {"odd", "unknown kind \"s9\""},
      {"odd", "no symbol spr_gone"},
      {"odd", "not a list"},
      {"odd", "child record that is refused ([2] x is not a number)"},
      {"odd", "unknown fill command \"star\""},
      {"clip", "which its objCount lacks"},
      {"clip", "frame event \"7\" that names no frame"},
      {"clip", "frame event \"x\" that names no frame"},
  };
  // Everything is built before anything is checked, and logs is not cleared in between. Each case
  // therefore searches the lines of all the symbols together.
  std::map<std::string, std::shared_ptr<DisplayObject>> built;
  for (auto& cls : lib->classes()) built[cls->name()] = cls->create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linkage);
    EXPECT_TRUE(built[c.linkage]);
    EXPECT_TRUE(loggedAbout(c.logged)) << c.logged;
  }
  auto odd = std::dynamic_pointer_cast<Sprite>(built["odd"]);
  // spr_odd has five entries. Only "not a record" is dropped altogether; the other four each give
  // a child, broken or not, which keeps their names reachable.
  EXPECT_EQ(odd->numChildren(), 4);
  EXPECT_TRUE(odd->getChild<Sprite>("nine"));
  EXPECT_TRUE(odd->getChild<Sprite>("gone"));
  EXPECT_EQ(odd->getChildByName("bad")->x(), 0);  // refused: an empty sprite stands in
  EXPECT_TRUE(odd->getChildByName("badFill"));
  EXPECT_EQ(std::dynamic_pointer_cast<Sprite>(built["loop"])->getChild<Sprite>("me")->numChildren(), 0);
  // An unknown symbol gives a plain empty sprite and not null, so callers can place the result
  // without a check.
  EXPECT_EQ(lib->build("nowhere")->classInfo().name(), "flash.display.Sprite");
  // The linkage entry 5 is no symbol name, so classes() leaves it out. An entry such as "ghost",
  // which names a symbol that does not exist, still gets a class.
  EXPECT_EQ(built.count("num"), 0u);
  EXPECT_TRUE(loggedAbout("the linkage name num names no symbol"));
}

TEST_F(SymbolLibraryTest, BdcClipsAreClipsThatTheMcTableLacks) {
  auto lib = library(R"({
    "linkage": {"only": "mc_only", "both": "mc_both", "holder": "spr_holder"},
    "mc": {"mc_both": {"frames": [[]], "labels": [], "objCount": {}}},
    "bdc": {
      "mc_both": {"frames": [[], []], "labels": [], "objCount": {}},
      "mc_only": {"frames": [[], [], []], "labels": [], "objCount": {}}
    },
    "spr": {"spr_holder": [["mc_only", "bdc", 5, 0, 1, 1, 0, 0, 1, "inner", null, null],
                           ["mc_only", "mc", 6, 0, 1, 1, 0, 0, 1, "asMc", null, null]]}
  })");
  EXPECT_EQ(lib->kindOf("mc_only"), "bdc");
  // mc_both stands in both tables and the mc entry is used, which is why it has one frame below
  // and not the two of the bdc entry.
  EXPECT_EQ(lib->kindOf("mc_both"), "mc");
  EXPECT_EQ(std::dynamic_pointer_cast<MovieClip>(lib->build("mc_both"))->totalFrames(), 1);
  auto only = std::dynamic_pointer_cast<MovieClip>(lib->build("mc_only"));
  ASSERT_TRUE(only);
  EXPECT_EQ(only->totalFrames(), 3);
  auto holder = std::dynamic_pointer_cast<Sprite>(lib->build("spr_holder"));
  // The kind in a record need not match the table: mc_only is asked for once as "bdc" and once as
  // "mc", and both give the clip of three frames.
  for (const char* name : {"inner", "asMc"}) {
    auto inner = holder->getChild<MovieClip>(name);
    ASSERT_TRUE(inner) << name;
    EXPECT_EQ(inner->totalFrames(), 3);
  }
  EXPECT_EQ(holder->getChildByName("inner")->x(), 5);
  EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(SymbolLibraryTest, FrameEventsAreDispatchedOnTheClipEachTimeTheirFrameIsEntered) {
  auto lib = library(R"({
    "linkage": {"clip": "mc_clip"},
    "shape": {"shape_a": [["circle", 0, 0, 5, 255, 1]]},
    "mc": {"mc_clip": {
      "frames": [[], [], [["shape_a", "shape", 0, 0, 1, 1, 0, 0, 1, "a", 0, null]]],
      "labels": [], "objCount": {"shape_a": ["shape", 1]}, "loop": true,
      "frameEvents": {"1": "middle", "2": "last", "0": null}
    }}
  })");
  auto clip = std::dynamic_pointer_cast<MovieClip>(lib->build("mc_clip"));
  ASSERT_TRUE(clip);
  auto parent = std::make_shared<Sprite>();
  parent->addChild(clip);
  std::vector<std::string> heard, heardAbove;
  for (const char* type : {"middle", "last"}) {
    // clip is captured by reference. A copy of the shared pointer held by the clip's own listener
    // would keep the clip alive for good.
    clip->addEventListener(type, rt::EventListener([&](rt::Event& e) {
                             // Heard once the frame's objects are in place.
                             heard.push_back(e.type() + "@" + std::to_string(clip->currentFrame()) + "/" +
                                             std::to_string(clip->numChildren()));
                           }));
    parent->addEventListener(type, rt::EventListener([&](rt::Event& e) { heardAbove.push_back(e.type()); }));
  }
  for (int i = 0; i < 4; ++i) frames::broadcast();  // frames 2, 3, 1, 2
  // The keys of frameEvents count from 0, so "1" is heard at frame 2 and "2" at frame 3. Frame 1
  // has null and adds nothing between them. The 1 after the slash shows that the shape of frame 3
  // was already placed when its event went out.
  EXPECT_EQ(heard, (std::vector<std::string>{"middle@2/0", "last@3/1", "middle@2/0"}));
  heard.clear();
  // A jump enters a frame just as a step does and sends its event. The jump to frame 1 stays
  // silent because that frame's event is null.
  clip->gotoAndStop(3);
  clip->gotoAndStop(3);  // the frame shown: nothing happens
  clip->gotoAndStop(1);
  EXPECT_EQ(heard, std::vector<std::string>{"last@3/1"});
  EXPECT_TRUE(heardAbove.empty());  // they do not bubble
}

TEST_F(SymbolLibraryTest, ASymbolPastTheBoundsOfOneConstructionIsRefused) {
  // A clip of 100 frame records, for the bound on records.
  std::string records;
  for (int i = 0; i < 100; ++i)
    records += std::string(i ? "," : "") + R"(["shape_s", "shape", 0, 0, 1, 1, 0, 0, 1, "", 0, null])";
  // mc_0: 1024 clips of 1024 clips of 512 shapes, half a billion objects from a few hundred bytes.
  auto lib = library(R"({"linkage": {}, "shape": {"shape_s": []}, "mc": {
      "mc_0": {"frames": [], "objCount": {"mc_1": ["mc", 1024]}},
      "mc_1": {"frames": [], "objCount": {"mc_2": ["mc", 1024]}},
      "mc_2": {"frames": [], "objCount": {"shape_s": ["shape", 512]}},
      "mc_many": {"frames": [[)" +
                     records + R"(]], "objCount": {"shape_s": ["shape", 1]}},
      "mc_all": {"frames": [], "objCount": {"mc_many": ["mc", 21]}}}})");
  EXPECT_EQ(lib->bounds().objects, 100000);
  EXPECT_EQ(lib->bounds().frameRecords, 200000);
  // The defaults are checked first and then lowered, so that small symbols can pass them. mc_0
  // breaks the first bound with its 1024 direct children alone. mc_all needs 21 x 100 = 2100 frame
  // records, over 2000, while its objects stay far below 1000. mc_2 with 512 shapes and mc_many
  // with 100 records stay inside both.
  lib->setBounds({1000, 2000});
  struct Case {
    const char* symbol;
    const char* logged;  // nullptr: builds in full
  } cases[] = {
      {"mc_0", "symbol mc_0 builds more than 1000 display objects; it is refused"},
      {"mc_all", "symbol mc_all builds more than 2000 frame records; it is refused"},
      // The bounds hold for each construction: smaller symbols of the same library build in full.
      {"mc_2", nullptr},
      {"mc_many", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    logs.clear();
    auto built = lib->build(c.symbol);
    if (c.logged) {
      EXPECT_EQ(built->classInfo().name(), "flash.display.Sprite");
      // A refusal is logged once, under the symbol that was asked for, even when the bound is
      // passed deep inside a nested one.
      ASSERT_EQ(logs.size(), 1u);
      EXPECT_NE(logs[0].find("symbol library app:/asset/swf/test.swf: "), std::string::npos) << logs[0];
      EXPECT_NE(logs[0].find(c.logged), std::string::npos) << logs[0];
    } else {
      EXPECT_EQ(built->classInfo().name(), "flash.display.MovieClip");
      EXPECT_TRUE(logs.empty()) << logs.front();
    }
  }
}

// Files found by the fuzz targets (fuzz/) that once crashed or built without end: each loads to a
// defined outcome. Any file put into the folder is loaded and built; the table names what some log.
TEST_F(SymbolLibraryTest, FilesThatOnceRanAwayLoadToADefinedOutcome) {
  const std::map<std::string, std::string> expected = {
      {"fan-out.swf", "symbol mc_0 builds more than 100000 display objects"},
      {"inflates-too-far.swf", "the description inflates to more than 16777216 bytes"},
  };
  // The folder is found through an environment variable, or from the working directory when that
  // is not set; in that case the test has to run from the top of the source tree. The iterator
  // below throws if the folder is not there.
  const char* source = std::getenv("KESTROVE_SOURCE_DIR");
  std::filesystem::path dir = std::filesystem::path(source ? source : ".") / "tests/fl/symbol-library-cases";
  size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string file = entry.path().filename().string();
    SCOPED_TRACE(file);
    logs.clear();
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this line from being read as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto lib = SymbolLibrary::parse("app:/asset/swf/" + file, rt::ByteArray::fromString(bytes), &error);
    if (lib) {
      // A description may parse well and still grow out of hand when it is built, so every linkage
      // name is created too.
      for (const auto& cls : lib->classes()) EXPECT_TRUE(cls->create());
    } else {
      // A file that does not parse gives its reason in error. Adding it to logs lets the lookup
      // below treat both outcomes alike.
      logs.push_back(error);
    }
    if (auto it = expected.find(file); it != expected.end()) {
      ++seen;
      EXPECT_TRUE(loggedAbout(it->second)) << (logs.empty() ? "nothing logged" : logs.front());
    }
  }
  // Files without an entry in the table only have to load and build. Counting the named ones makes
  // the test fail when one of them disappears from the folder.
  EXPECT_EQ(seen, expected.size());
}

TEST_F(SymbolLibraryTest, ButtonStatesMayDifferAndTheHitStateIsItsOwn) {
  // A button is described either by a table with a list for each state, as btn_tab, or by one list
  // that serves all states, as btn_one. btn_tab gives no "over", so that state has to come from
  // another list.
  auto lib = library(R"({
    "linkage": {},
    "btn": {
      "btn_tab": {"up": [["shape_up", "shape", 0, 0, 1, 1, 0, 0, 1, "upPic", null, null]],
                  "down": [["shape_down", "shape", 0, 0, 1, 1, 0, 0, 1, "downPic", null, null]]},
      "btn_one": [["shape_up", "shape", 0, 0, 1, 1, 0, 0, 1, "pic", null, null]]
    },
    "shape": {"shape_up": [["rect", 0, 0, 40, 20, 255, 1]], "shape_down": [["rect", 0, 0, 40, 20, 65280, 1]]}
  })");
  for (const char* name : {"btn_tab", "btn_one"}) {
    auto b = std::dynamic_pointer_cast<SimpleButton>(lib->build(name));
    ASSERT_TRUE(b) << name;
    auto up = std::dynamic_pointer_cast<Sprite>(b->upState());
    ASSERT_TRUE(up && up->numChildren() == 1) << name;
    // The hit state must be a separate object even where the lists are the same, or hiding the
    // pictures below would take away the clickable area too.
    EXPECT_NE(b->hitTestState(), b->upState()) << name;
    // Hiding the pictures of the shown states leaves the button clickable.
    for (const auto& s : {b->upState(), b->overState(), b->downState()})
      if (auto sprite = std::dynamic_pointer_cast<Sprite>(s)) sprite->getChildAt(0)->setVisible(false);
    // The point (10, 10) lies inside the 40 x 20 rectangle. All the shown pictures are hidden by
    // now, so only the separate hit state can answer.
    EXPECT_TRUE(b->hitOwn(10, 10)) << name;
  }
  auto tab = std::dynamic_pointer_cast<SimpleButton>(lib->build("btn_tab"));
  EXPECT_TRUE(std::dynamic_pointer_cast<Sprite>(tab->downState())->getChildByName("downPic"));
  EXPECT_TRUE(std::dynamic_pointer_cast<Sprite>(tab->overState())->getChildByName("upPic")) << "over takes up's list";
  // Sharing a list does not mean sharing a tree: over and up are built apart, so a change to one
  // leaves the other as it was.
  EXPECT_NE(tab->overState(), tab->upState());
  EXPECT_TRUE(logs.empty()) << logs.front();
}
