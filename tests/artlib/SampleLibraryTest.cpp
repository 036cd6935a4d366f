/*
 * Loads the sample art library as built on disk and checks it from the raw description through the
 * decoded records to the display objects made from them. SetUp loads the bundle through an asset
 * manager and hands its bytes to a Swf, which the tests ask for records with childRecords and
 * clipRecord, or for objects with the create methods. Further symbols, many of them broken or
 * endless, are merged into that library as JSON. Refusals are checked twice over, as an rt::Error
 * and as a log line collected in lines, which is why the tests clear that list first.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "ArtFixture.h"
#include "artlib/ComponentConfig.h"
#include "artlib/FeathersComponents.h"
#include "artlib/Gauge.h"
#include "artlib/ISwfComponent.h"
#include "artlib/SwfBlendMode.h"
#include "artlib/SwfButton.h"
#include "artlib/SwfFilter.h"
#include "artlib/SwfImage.h"
#include "artlib/SwfParticleSyetem.h"
#include "artlib/SwfScale9Image.h"
#include "artlib/SwfShapeImage.h"
#include "artlib/VUXTriangleFan.h"
#include "fl/Bitmap.h"
#include "rt/File.h"
#include "support/LibraryBundle.h"

namespace {

class SampleLibraryTest : public ArtTest {
 protected:
  void SetUp() override {
    ArtTest::SetUp();
    engine = makeEngine();  // emitters draw through its context
    assets = std::make_shared<gpu::AssetManager>(1, false);
    auto folder = LibraryBundle::builtBundle() / "asset" / "media" / "starlingswf" / "png" / "art_sample";
    assets->enqueue(rt::File(folder.string()));
    // Set by the progress callback during loading, so it has to outlive the loop below.
    bool done = false;
    assets->loadQueue([&](double p) { done = p >= 1; });
    // Loading goes on as the test clock advances. The limit is 50 steps of 20 ms, one second in
    // all, so a failed load ends in the check below and not in an endless wait.
    for (int i = 0; i < 50 && !done; ++i) advance(20);
    ASSERT_TRUE(done);
    const rt::ByteArray* bytes = assets->getByteArray("art_sample");
    ASSERT_TRUE(bytes);
    // Copied before the Swf sees the bytes, so a later comparison can show whether reading changed
    // them.
    original = *bytes;
    // The last argument is the library's name, which turns up in its log lines.
    swf = std::make_shared<Swf>(*bytes, assets, 24, "art_sample");
  }
  void TearDown() override {
    // Released in the reverse order of SetUp, users before what they use.
    swf.reset();
    assets.reset();
    engine.reset();
    ArtTest::TearDown();
  }
  rt::SymbolRecord child(const std::string& kind, const std::string& sym, const std::string& name) {
    for (const auto& r : swf->childRecords(kind, sym))
      if (r.name == name) return r;
    // The failure is noted, but the test goes on with an empty record, so several further checks
    // may fail after this message.
    ADD_FAILURE() << "no child " << name << " in " << sym;
    return {};
  }
  std::shared_ptr<gpu::AssetManager> assets;
  std::shared_ptr<Swf> swf;
  rt::ByteArray original;
};

TEST_F(SampleLibraryTest, TheDescriptionIsReadFromACopyAndTheBytesStayCompressed) {
  const rt::ByteArray* bytes = assets->getByteArray("art_sample");
  // Unpacking in place would leave the asset manager with bytes that a second library could not
  // read.
  EXPECT_EQ(bytes->bytes(), original.bytes());
  EXPECT_EQ(bytes->bytes()[0], 0x78);  // still a zlib stream
  for (const char* kind : {"img", "s9", "shapeImg", "spr", "btn", "comp", "mc", "bdc", "particle"})
    EXPECT_TRUE(swf->swfData()[kind].isObject()) << kind;
  // A nine-slice entry holds the four numbers of its inner rectangle, x, y, width and height. An
  // image entry holds its pivot, which the placed icon takes over.
  EXPECT_EQ(rt::JSON::stringify(swf->swfData()["s9"]["s9_panel"]), "[10,10,10,10]");
  EXPECT_EQ(rt::JSON::stringify(swf->swfData()["img"]["img_icon"]), "[12,12]");
  EXPECT_TRUE(assets->getTexture("s9_panel"));
  EXPECT_TRUE(assets->getTexture("shapeImg_tile"));
}

TEST_F(SampleLibraryTest, EveryChildKindReadsItsTail) {
  auto icon = child("spr", "spr_main", "icon");
  EXPECT_EQ(icon.kind, "img");
  EXPECT_EQ(icon.scaleX, 2);
  EXPECT_EQ(icon.alpha, 0.5);
  // Blend and filter stay raw values in a record. They are turned into settings when the child is
  // built, and a null means that none was given.
  EXPECT_EQ(icon.blend, rt::Value("add"));
  EXPECT_TRUE(icon.filter.isNull());
  auto inner = child("spr", "spr_main", "inner");
  // Records keep skew in degrees, as written. The conversion to radians happens when the child is
  // placed.
  EXPECT_EQ(inner.skewX, 10);
  EXPECT_EQ(inner.skewY, -10);
  auto shadow = SwfFilter::createFilter(inner.filter);
  ASSERT_TRUE(shadow);
  // The shadow lies 4 points away at 45 degrees, here in radians, so its x offset is cos(45°) * 4,
  // about 2.83.
  EXPECT_NEAR(shadow->offsetX, std::cos(0.7853981633974483) * 4, 1e-12);
  auto hp = child("spr", "spr_main", "hp");
  EXPECT_EQ(hp.kind, "comp");
  EXPECT_EQ(hp.editable["value"].asNumber(), 0.5);
  auto panel = child("spr", "spr_main", "panel");
  EXPECT_EQ(panel.width, 100);
  EXPECT_EQ(panel.height, 50);
  EXPECT_EQ(panel.scaleX, 3);  // read, but not applied to nine-slices
  auto tiles = child("spr", "spr_main", "tiles");
  EXPECT_EQ(tiles.blend, rt::Value("multiply"));
  auto spark = child("spr", "spr_main", "spark");
  EXPECT_EQ(spark.kind, "particle");
  // An emitter's record has no blend of its own, and its description sets the blend factors.
  EXPECT_TRUE(spark.blend.isNull());
  auto title = child("spr", "spr_main", "title");
  EXPECT_EQ(title.text.fontSize, 18);
  EXPECT_TRUE(title.text.italic);
  EXPECT_EQ(title.text.text, "Art sample");
  // Text fields get their filters as a list through a function of their own, not as the single
  // filter other children take.
  auto glow = SwfFilter::createTextFieldFilter(title.filter);
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->size(), 1u);
  EXPECT_EQ(swf->childRecords("btn", "btn_ok").size(), 2u);
  EXPECT_EQ(swf->childRecords("comp", "comp_feathers_check_sound").size(), 7u);
}

TEST_F(SampleLibraryTest, ClipsReadFramesLabelsEventsAndDefaults) {
  auto count = swf->clipRecord("mc_count");
  ASSERT_EQ(count.frames.size(), 3u);
  EXPECT_TRUE(count.loop);
  // Events are stored under the frame's number, counted from 0, so this one belongs to the last of
  // the three frames.
  EXPECT_EQ(count.frameEvents.at(2), "tick");
  ASSERT_EQ(count.labels.size(), 2u);
  EXPECT_EQ(count.labels[1].name, "run");
  EXPECT_EQ(count.labels[1].end, 2);
  EXPECT_EQ(count.frames[1][0].blend, rt::Value("add"));
  // An empty text in a later frame means no change, not that the field is cleared.
  EXPECT_EQ(count.frames[1][1].text.text, "");  // keeps the field's text
  auto once = swf->clipRecord("mc_once");
  EXPECT_FALSE(once.loop);  // absent: false
  EXPECT_TRUE(once.frameEvents.empty());
  // objCount tells which symbols a clip needs and of which kind, so that its children can be made
  // before any frame is shown.
  ASSERT_EQ(once.objCount.size(), 1u);
  EXPECT_EQ(once.objCount[0].kind, "mc");
  auto only = swf->clipRecord("bdc_only");  // "mc" lacks it: the "bdc" table serves
  EXPECT_EQ(only.frames.size(), 2u);
  EXPECT_EQ(only.frames[0][0].skewX, 45);
}

TEST_F(SampleLibraryTest, BadDescriptionsAndRecordsAreRefusedWithALogLine) {
  // Three ways to fail before a symbol is read: bytes that are not compressed, valid JSON that is
  // a list and not an object, and JSON that is cut off.
  EXPECT_THROW(Swf(rt::ByteArray::fromString("plain text"), nullptr, 24, "junk"), rt::Error);
  EXPECT_THROW(Swf(pack("[1, 2]"), nullptr, 24, "list"), rt::Error);
  EXPECT_THROW(Swf(pack("{\"img\": "), nullptr, 24, "cut"), rt::Error);
  // This library opens without an error although its symbols are bad, because a symbol is decoded
  // when it is asked for. The first record ends after four values, the second has a string for y
  // and the third stops at the font name.
  auto lib = library(24,
                     R"({"spr": {"spr_short": [["img_a", "img", 0, 0]],
                                 "spr_typed": [["img_a", "img", 0, "0", 1, 1, 0, 0, 1, "", null, null]],
                                 "spr_text": [["t", "text", 0, 0, 1, 1, 0, 0, 1, "", 10, 10, "Verdana"]]},
                         "mc": {"mc_label": {"frames": [[]], "labels": [["x", "0", 5]]}}})",
                     "broken");
  for (const char* sym : {"spr_short", "spr_typed", "spr_text"}) {
    // Cleared for each symbol, so the check for exactly one line covers this refusal alone.
    lines.clear();
    EXPECT_THROW(lib->childRecords("spr", sym), rt::Error) << sym;
    ASSERT_EQ(lines.size(), 1u) << sym;
    EXPECT_NE(lines[0].find("art library broken: symbol " + std::string(sym)), std::string::npos) << lines[0];
  }
  // Here the label's start frame is the string "0", which is not accepted as a number.
  EXPECT_THROW(lib->clipRecord("mc_label"), rt::Error);
  // Asking for the records of an unknown symbol is an error too, not an empty list.
  EXPECT_THROW(lib->childRecords("btn", "btn_none"), rt::Error);
  EXPECT_THROW(lib->clipRecord("mc_none"), rt::Error);
}

TEST_F(SampleLibraryTest, RenderShowsGlowBelowAdditiveBlendAndUnstretchedCorners) {
  // The tree is put together from the records by hand, with a branch for images and one for
  // nine-slices. Another kind in spr_render would end up in the second branch and need its own.
  auto tree = std::make_shared<SwfSprite>();
  for (const auto& r : swf->childRecords("spr", "spr_render")) {
    std::shared_ptr<gpu::DisplayObject> o;
    if (r.kind == "img") {
      auto image = std::make_shared<SwfImage>(assets->getTexture(r.symbol));
      o = image;
    } else {
      rt::Value g = swf->swfData()["s9"][r.symbol];
      auto s9 = std::make_shared<SwfScale9Image>(
          assets->getTexture(r.symbol),
          fl::Rectangle{g[0].asNumber(), g[1].asNumber(), g[2].asNumber(), g[3].asNumber()});
      // Set as a size and not as a scale, so the inner part stretches while the corners keep their
      // pixels.
      s9->setWidth(r.width);
      s9->setHeight(r.height);
      o = s9;
    }
    o->setX(r.x), o->setY(r.y);
    o->setFilter(SwfFilter::createFilter(r.filter));
    SwfBlendMode::setBlendMode(*o, r.blend);
    tree->addChild(o);
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 140);
  cairo_t* cr = cairo_create(s);
  gpu::DisplayObjectContainer::drawChild(cr, *tree, gpu::Matrix(), 1);
  cairo_destroy(cr);
  // Pending drawing has to be flushed before the pixels are read straight from memory.
  cairo_surface_flush(s);
  auto px = [&](int x, int y) {
    // The stride counts bytes, so the row is added to the byte pointer first and x then indexes
    // whole 32-bit pixels.
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       y * cairo_image_surface_get_stride(s))[x];
  };
  auto rgb = [&](int x, int y) { return px(x, y) & 0xFFFFFF; };
  // The yellow glow shows beside the green image, which stays green above it.
  uint32_t glow = px(17, 30);
  // The surface stores colours multiplied by their alpha, so a faint glow has low red and green
  // values. The limits are set low for that reason, while the blue of a yellow glow is exactly 0.
  EXPECT_GT(glow >> 24, 0x20u);
  EXPECT_GT((glow >> 16) & 0xFF, 0x10u);
  EXPECT_GT((glow >> 8) & 0xFF, 0x10u);
  EXPECT_EQ(glow & 0xFF, 0u);
  EXPECT_EQ(rgb(30, 30), 0x00FF00u);
  // Green added to red makes yellow.
  EXPECT_EQ(rgb(90, 30), 0xFFFF00u);
  // The panel's corners keep their 2-pixel border: blue 5 pixels in from the right edge, border
  // colour at the edge itself.
  EXPECT_EQ(rgb(20 + 100 - 5, 95), 0x0000FFu);
  // The panel covers x = 20 to 119. A border stretched to 5 pixels or more would reach x = 115 and
  // fail the check above.
  EXPECT_NE(rgb(20 + 100 - 1, 95), 0x0000FFu);
  EXPECT_EQ(rgb(20 + 5, 95), 0x0000FFu);
  cairo_surface_destroy(s);
}

TEST_F(SampleLibraryTest, EverySymbolBuildsItsClassWithItsClassLink) {
  struct Case {
    const char* name;
    // Plain function pointers are enough, since the lambdas in the table capture nothing.
    bool (*is)(const gpu::DisplayObject*);
  };
  // The class link is not reachable through DisplayObject, so each class is tried in turn. Clips
  // and emitters have no branch, so they are found only because they derive from a class that has
  // one.
  auto link = [](const gpu::DisplayObject* o) -> std::string {
    if (auto* x = dynamic_cast<const SwfSprite*>(o)) return x->classLink;
    if (auto* x = dynamic_cast<const SwfImage*>(o)) return x->classLink;
    if (auto* x = dynamic_cast<const SwfButton*>(o)) return x->classLink;
    if (auto* x = dynamic_cast<const SwfScale9Image*>(o)) return x->classLink;
    if (auto* x = dynamic_cast<const SwfShapeImage*>(o)) return x->classLink;
    return "";
  };
  // The sprite is compared by its exact type, since a cast would also accept a class derived from
  // it. The other rows only need the cast to succeed.
  const Case cases[] = {
      {"img_icon", [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfImage*>(o) != nullptr; }},
      {"spr_main", [](const gpu::DisplayObject* o) { return typeid(*o) == typeid(SwfSprite); }},
      {"mc_count",
       [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfMovieClip*>(o) != nullptr; }},
      {"bdc_only",
       [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfMovieClip*>(o) != nullptr; }},
      {"btn_ok", [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfButton*>(o) != nullptr; }},
      {"s9_panel",
       [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfScale9Image*>(o) != nullptr; }},
      {"shapeImg_tile",
       [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfShapeImage*>(o) != nullptr; }},
      {"particle_fire",
       [](const gpu::DisplayObject* o) { return dynamic_cast<const SwfParticleSyetem*>(o) != nullptr; }},
  };
  for (const auto& c : cases) {
    auto o = swf->createDisplayObject(c.name);
    ASSERT_TRUE(o) << c.name;
    EXPECT_TRUE(c.is(o.get())) << c.name;
    EXPECT_EQ(link(o.get()), c.name);
  }
  // Components answer their component class (no class link); a name no table holds answers null.
  EXPECT_TRUE(std::dynamic_pointer_cast<FeathersProgressBar>(
      swf->createDisplayObject("comp_feathers_progressbar_hp")));
  // An unknown name is no error here, unlike in the methods that create one given kind.
  EXPECT_FALSE(swf->createDisplayObject("nothing_here"));
  EXPECT_TRUE(swf->hasMovieClip("bdc_only"));
  // Each of these questions looks in the tables of its own kind, so a name that exists elsewhere
  // still answers false.
  EXPECT_FALSE(swf->hasMovieClip("spr_main"));
  EXPECT_TRUE(swf->hasParticle("particle_fire"));
  EXPECT_FALSE(swf->hasImage("spr_main"));
}

TEST_F(SampleLibraryTest, PlacedChildrenTakeTheirRecords) {
  auto main = swf->createSprite("spr_main");
  auto panel = main->getScale9Image("panel");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->scaleX(), 1);  // scale 3 in the record is not applied
  EXPECT_EQ(panel->width(), 100);
  EXPECT_EQ(panel->height(), 50);
  auto icon = main->getImage("icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->scaleX(), 2);
  // The pivot is not in the child's record but in the symbol's own entry, [12,12].
  EXPECT_EQ(icon->pivotX(), 12);
  EXPECT_EQ(icon->alpha(), 0.5);
  EXPECT_EQ(icon->blendMode(), "add");
  auto inner = main->getSprite("inner");
  ASSERT_TRUE(inner);
  EXPECT_NEAR(inner->skewX(), 10 * Swf::ANGLE_TO_RADIAN, 1e-12);
  EXPECT_TRUE(inner->filter());
  auto hp = std::dynamic_pointer_cast<FeathersProgressBar>(main->getChildByName("hp"));
  ASSERT_TRUE(hp);
  EXPECT_EQ(hp->editableProperties()["value"].asNumber(), 0.5);
  // The typed getter and the plain entry must find the very same object, not two copies.
  EXPECT_EQ(main->getButton("ok"), main->entry("ok"));
  auto title = main->getTextField("title");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Art sample");
  EXPECT_EQ(title->width(), 200);
  ASSERT_TRUE(main->getMovie("counter"));
  auto spark = std::dynamic_pointer_cast<SwfParticleSyetem>(main->getChildByName("spark"));
  ASSERT_TRUE(spark);
  EXPECT_EQ(spark->x(), 200);
}

TEST_F(SampleLibraryTest, EmittersParseTheirDescriptionOncePerSymbol) {
  auto screen = swf->createSprite("spr_screen");
  auto left = std::dynamic_pointer_cast<SwfParticleSyetem>(screen->getChildByName("fireLeft"));
  auto right = std::dynamic_pointer_cast<SwfParticleSyetem>(screen->getChildByName("fireRight"));
  ASSERT_TRUE(left && right);
  // Pointers are compared, so two equal but separate documents would fail.
  EXPECT_EQ(left->config(), right->config());  // one parse for both
  EXPECT_EQ(swf->particleXmlCount(), 1u);
  EXPECT_STREQ(
      left->config()->child("particleEmitterConfig").child("maxParticles").attribute("value").value(), "100");
  // The texture is the trimmed atlas region.
  EXPECT_EQ(left->texture()->width(), 12);
  // A merge that replaces the symbol drops the parsed description.
  swf->mergerSwfData(rt::JSON::parse(
      R"({"particle": {"particle_fire": ["<particleEmitterConfig><maxParticles value=\"7\"/></particleEmitterConfig>", "img_fire"]}})"));
  EXPECT_EQ(swf->particleXmlCount(), 0u);
  auto again = swf->createParticle("particle_fire");
  EXPECT_STREQ(
      again->config()->child("particleEmitterConfig").child("maxParticles").attribute("value").value(), "7");
}

TEST_F(SampleLibraryTest, MissingTexturesAndWrongShapesRaise) {
  // Each entry is wrong in one way: an image and an emitter without a texture, an emitter whose
  // texture exists but whose XML is cut short, a nine-slice with two numbers in place of four, and
  // a sprite that is text.
  swf->mergerSwfData(rt::JSON::parse(R"({"img": {"img_male": [0, 0]}, "s9": {"s9_bad": [1, 2]},
      "particle": {"particle_lost": ["<a/>", "img_lost"], "particle_junk": ["<a", "img_fire"]},
      "spr": {"spr_str": "text"}})"));
  struct Case {
    std::function<void()> make;
    std::string message;  // empty: any error
  };
  const Case cases[] = {
      {[&] { swf->createImage("img_male"); }, "Texture \"img_male\" not exist"},
      {[&] { swf->createParticle("particle_lost"); }, "Texture \"img_lost\" not exist"},
      {[&] { swf->createParticle("particle_junk"); }, ""},
      {[&] { swf->createS9Image("s9_bad"); }, ""},
      {[&] { swf->createSprite("spr_str"); }, ""},
      {[&] { swf->createSprite("spr_none"); }, ""},
      {[&] { swf->createButton("btn_none"); }, ""},
      {[&] { swf->createMovieClip("mc_none"); }, ""},
  };
  for (const auto& c : cases) {
    lines.clear();
    // Written out in place of EXPECT_THROW because the message is compared too, for the cases that
    // give one.
    try {
      c.make();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const rt::Error& e) {
      if (!c.message.empty()) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
    EXPECT_FALSE(lines.empty()) << c.message;  // each refusal leaves a log line
  }
}

TEST_F(SampleLibraryTest, MergingStopsAtAMissingKindAndKeepsWhatWasMerged) {
  // The order of the kinds in this text matters: they are merged one after the other, and nothing
  // is undone when the unknown kind raises. What came before stays in the library.
  rt::Value more =
      rt::JSON::parse(R"({"spr": {"spr_new": [["img_icon", "img", 1, 2, 1, 1, 0, 0, 1, "i", null, null]]},
                                       "nope": {"x": []}, "img": {"img_late": [0, 0]}})");
  EXPECT_THROW(swf->mergerSwfData(more), rt::Error);
  EXPECT_TRUE(swf->hasSprite("spr_new"));
  EXPECT_FALSE(swf->hasImage("img_late"));  // after the missing kind: not merged
}

TEST_F(SampleLibraryTest, SelfContainingAndRunawaySymbolsAreRefused) {
  // Three of these contain themselves: a sprite directly, a sprite by way of a button, and a clip
  // through its objCount. The fourth is finite but far too large, since 1000 clips of 1000 images
  // each make a million.
  swf->mergerSwfDataBytes(pack(R"({
    "spr": {"spr_loop": [["spr_loop", "spr", 0, 0, 1, 1, 0, 0, 1, "", null, null]],
            "spr_a": [["btn_b", "btn", 0, 0, 1, 1, 0, 0, 1, "", null, null]]},
    "btn": {"btn_b": [["spr_a", "spr", 0, 0, 1, 1, 0, 0, 1, "", null, null]]},
    "mc": {"mc_self": {"frames": [[]], "labels": [], "objCount": {"mc_self": ["mc", 1]}},
           "mc_fan": {"frames": [[]], "labels": [], "objCount": {"mc_fan2": ["mc", 1000]}},
           "mc_fan2": {"frames": [[]], "labels": [], "objCount": {"img_icon": ["img", 1000]}}}})"));
  // A chain of distinct sprites deeper than the nesting bound.
  std::string chain = R"({"spr": {)";
  // Sprites 0 to kMaxNesting each hold the next one, and an empty sprite numbered kMaxNesting + 1
  // ends the chain. From spr_d0 that is kMaxNesting + 2 levels. From spr_d2 it is exactly
  // kMaxNesting, the deepest that must still build.
  for (int i = 0; i <= Swf::kMaxNesting; ++i)
    chain += (i ? "," : "") + std::string("\"spr_d") + std::to_string(i) + "\": [[\"spr_d" +
             std::to_string(i + 1) + "\", \"spr\", 0, 0, 1, 1, 0, 0, 1, \"\", null, null]]";
  chain += R"(, "spr_d)" + std::to_string(Swf::kMaxNesting + 1) + R"(": []}})";
  swf->mergerSwfData(rt::JSON::parse(chain));
  EXPECT_TRUE(swf->createSprite("spr_d2"));  // within the bound
  for (const char* name : {"spr_loop", "spr_a", "mc_self", "mc_fan", "spr_d0"}) {
    lines.clear();
    EXPECT_THROW(swf->createDisplayObject(name), rt::Error) << name;
    EXPECT_FALSE(lines.empty()) << name;
  }
  // The library builds on afterwards.
  EXPECT_TRUE(swf->createSprite("spr_main"));
}

TEST_F(SampleLibraryTest, EveryObjectMadeCountsTowardsTheBudget) {
  // 230 rows of 230 images; seven emitters of a full pool each.
  std::string row = R"(["img_icon", "img", 0, 0, 1, 1, 0, 0, 1, "", null, null])";
  std::string rowOfRows = R"(["spr_row", "spr", 0, 0, 1, 1, 0, 0, 1, "", null, null])";
  std::string spark = R"(["particle_full", "particle", 0, 0, 1, 1, 0, 0, 1, ""])";
  // Writes n copies of a record with commas between them, as the inside of a JSON list.
  auto times = [](const std::string& record, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + record;
    return out;
  };
  // The grid makes 230 * 230 = 52,900 images besides its rows. The sparks are just seven nodes, so
  // they can be refused only if the places in their pools count as well: 7 * 8192 = 57,344.
  swf->mergerSwfData(rt::JSON::parse(R"({"spr": {"spr_row": [)" + times(row, 230) + R"(], "spr_grid": [)" +
                                     times(rowOfRows, 230) + R"(], "spr_sparks": [)" + times(spark, 7) +
                                     R"(]}, "particle": {"particle_full": ["<particleEmitterConfig>)" +
                                     R"(<maxParticles value=\"8192\"/></particleEmitterConfig>", "img_icon"]}})"));
  for (const char* name : {"spr_grid", "spr_sparks"}) {
    lines.clear();
    try {
      swf->createSprite(name);
      ADD_FAILURE() << name << " was built";
    } catch (const rt::Error& e) {
      // The word tells this refusal from the one for nesting, which raises the same type of error.
      EXPECT_NE(std::string(e.what()).find("objects"), std::string::npos) << name << ": " << e.what();
    }
    EXPECT_FALSE(lines.empty()) << name;
  }
  // One row alone is a sprite and 230 images, so ordinary large symbols still fit. It also shows
  // that the count starts afresh after the refusals.
  EXPECT_TRUE(swf->createSprite("spr_row"));  // within the budget
}

TEST_F(SampleLibraryTest, AComponentsLookBelongsToItAndALogicComponentKeepsItsName) {
  // Implements the component interface without being a display object, so it can't become a child.
  struct Logic : ISwfComponent {
    std::string name;
    std::string componentName() const override { return name; }
    void setComponentName(const std::string& n) override { name = n; }
    void initialization(const std::shared_ptr<SwfSprite>&) override {}
    rt::Value editableProperties() const override { return rt::Value(nullptr); }
    void setEditableProperties(const rt::Value&) override {}
  };
  // The registered name is shorter than the symbol comp_logic_a, which is found by its beginning.
  // The registration is static and not tied to this library, hence the removal at the end of the
  // test.
  ComponentConfig::addComponentClass("comp_logic", [] { return std::make_shared<Logic>(); });
  swf->mergerSwfData(rt::JSON::parse(R"({"comp": {"comp_plain": [], "comp_logic_a": []},
    "spr": {"spr_holder": [
      ["comp_plain", "comp", 0, 0, 1, 1, 0, 0, 1, "plain", null, {"flash.filters::GlowFilter": {"blurX": 4, "blurY": 4, "color": 255, "alpha": 1}}, "add"],
      ["comp_feathers_progressbar_hp", "comp", 0, 0, 1, 1, 0, 0, 1, "bar", null, {"flash.filters::BlurFilter": {"blurX": 2, "blurY": 2}}, "screen"],
      ["comp_logic_a", "comp", 0, 0, 1, 1, 0, 0, 1, "logic", null, null, null]]}})"));
  auto holder = swf->createSprite("spr_holder");
  // Unregistered: the content sprite is placed, without the record's filter and blend.
  auto plain = holder->getSprite("plain");
  ASSERT_TRUE(plain);
  // The two columns in question are the record's last ones. For an unregistered component they are
  // dropped without an error.
  EXPECT_FALSE(plain->filter());
  EXPECT_EQ(plain->blendMode(), "auto");
  // Registered: the component takes them.
  auto bar = std::dynamic_pointer_cast<FeathersProgressBar>(holder->getChildByName("bar"));
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->filter());
  EXPECT_EQ(bar->blendMode(), "screen");
  // Not a display object: no child, reachable under its instance name.
  EXPECT_EQ(holder->numChildren(), 2);
  auto logic = std::dynamic_pointer_cast<Logic>(holder->componentEntry("logic"));
  ASSERT_TRUE(logic);
  // The component is told its instance name from the record, not the symbol's name.
  EXPECT_EQ(logic->name, "logic");
  ComponentConfig::removeComponentClass("comp_logic");
}

TEST_F(SampleLibraryTest, TheClipShorthandWritesEachKindsFrameTail) {
  rt::ClipRecord clip = swf->clipRecord("mc_kinds");
  ASSERT_EQ(clip.frames.size(), 2u);
  // The rows stand in the order of the children in the first frame, because row i is compared with
  // record i.
  struct Case {
    const char* kind;
    // Only the emitter has none. Nine-slices, shape images and text also carry a size, and the
    // other kinds leave width and height at 0.
    const char* blend;  // nullptr: none
    double width, height;
  } cases[] = {{"img", "multiply", 0, 0},  {"spr", "add", 0, 0},         {"btn", "screen", 0, 0},
               {"mc", "erase", 0, 0},      {"bdc", "below", 0, 0},       {"s9", "add", 100, 50},
               {"shapeImg", "multiply", 64, 32}, {"comp", "screen", 0, 0}, {"particle", nullptr, 0, 0},
               {"text", "add", 80, 20}};
  // Fatal on purpose: the loop indexes the records by the length of the table.
  ASSERT_EQ(clip.frames[0].size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& r = clip.frames[0][i];
    const auto& c = cases[i];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.blend, c.blend ? rt::Value(c.blend) : rt::Value(nullptr)) << c.kind;
    EXPECT_EQ(r.width, c.width) << c.kind;
    EXPECT_EQ(r.height, c.height) << c.kind;
    EXPECT_TRUE(r.filter.isNull()) << c.kind;
  }
  auto mc = swf->createMovieClip("mc_kinds");
  // The size from the frame's record must reach the object that the clip shows, not just the
  // decoded record.
  ASSERT_TRUE(mc->getScale9Image("panel"));
  EXPECT_EQ(mc->getScale9Image("panel")->width(), 100);
  EXPECT_EQ(mc->getTextField("caption")->text(), "Kinds");
}

TEST_F(SampleLibraryTest, ALabelPastTheEndFailsOnlyWhenJumpedTo) {
  // The clip has two frames, 0 and 1. One label runs from 3 to 5 and one event sits at 9, both
  // past the end, and the event at frame 1 is a number and not a string.
  swf->mergerSwfData(rt::JSON::parse(R"({"mc": {"mc_odd": {"frames": [[], []],
    "labels": [["far", 3, 5], ["near", 1, 1]], "frameEvents": {"9": "late", "1": 7}, "objCount": {}}},
    "spr": {"spr_odd": [["mc_odd", "mc", 0, 0, 1, 1, 0, 0, 1, "odd", null, null]]}})"));
  auto holder = swf->createSprite("spr_odd");
  auto mc = holder->getMovie("odd");
  ASSERT_TRUE(mc);
  int sevens = 0;
  mc->addEventListener("7", [&](gpu::Event&) { ++sevens; });
  // The jump lands on frame 1 and fires its event once. The clip was built and placed without
  // trouble, so labels are checked against the frames at the jump and not on loading.
  mc->gotoAndStop("near");
  EXPECT_EQ(sevens, 1);  // the event's value taken as its text
  EXPECT_THROW(mc->gotoAndStop("far"), rt::Error);
}

TEST_F(SampleLibraryTest, DisposeKeepsOrPurgesTheTextures) {
  auto tex = assets->getTexture("img_icon");
  // The flag decides about the assets alone. The library itself can't be used after either form,
  // and its methods raise.
  swf->dispose(false);
  EXPECT_TRUE(assets->getTexture("img_icon"));
  EXPECT_THROW(swf->hasImage("img_icon"), rt::Error);
  EXPECT_THROW(swf->setFps(30), rt::Error);
  // A fresh library over the same assets, built from the copy kept by SetUp, since the first one
  // no longer answers.
  auto other = std::make_shared<Swf>(original, assets, 24, "art_sample");
  // With true, the textures go out of the asset manager and so does the description the library
  // was read from.
  other->dispose(true);
  EXPECT_FALSE(assets->getTexture("img_icon"));
  EXPECT_FALSE(assets->getByteArray("art_sample"));
}

TEST_F(SampleLibraryTest, TheEnginesComponentsTakeTheirRecords) {
  // These two classes belong to the engine and must be registered before the sprite is made,
  // because the class is chosen while the children are built.
  ComponentConfig::addComponentClass("comp_gauge", [] { return std::make_shared<Gauge>(); });
  ComponentConfig::addComponentClass("comp_trifan", [] { return std::make_shared<VUXTriangleFan>(); });
  auto screen = swf->createSprite("spr_gauges");
  auto hp = std::dynamic_pointer_cast<Gauge>(screen->getChildByName("hp"));
  auto full = std::dynamic_pointer_cast<Gauge>(screen->getChildByName("full"));
  auto piece = std::dynamic_pointer_cast<VUXTriangleFan>(screen->getChildByName("piece"));
  ASSERT_TRUE(hp && full && piece);
  // The ratio overrides the record's horizontal scale; a ratio of 1 leaves it.
  EXPECT_EQ(hp->ratio(), 0.25);
  EXPECT_EQ(hp->scaleX(), 0.25);
  // Both bars are 100 wide at scale 1: a ratio of 0.25 gives 25, and the record's scale of 2 gives
  // 200.
  EXPECT_DOUBLE_EQ(hp->width(), 25);
  EXPECT_EQ(full->scaleX(), 2);
  EXPECT_DOUBLE_EQ(full->width(), 200);
  ASSERT_TRUE(hp->gagueImage());
  // Regions are compared and not texture objects, so this holds even if the gauge made its own
  // texture object for the same part of the atlas.
  EXPECT_EQ(hp->gagueImage()->texture()->region(), assets->getTexture("img_gauge_bar")->region());
  // Nine numbers, four vertices, over the icon at the atlas's top-left corner.
  EXPECT_EQ(piece->vertices().size(), 4u);
  ASSERT_TRUE(piece->texture());
  EXPECT_EQ(piece->texture()->region(), assets->getTexture("img_icon")->region());
  EXPECT_EQ(piece->x(), 20);
  EXPECT_EQ(piece->y(), 60);
  ASSERT_TRUE(piece->filter());
  EXPECT_EQ(piece->filter()->uniformColor, 0xFFFF00u);
  // The piece draws the icon's pixels where an image of the icon draws them.
  gpu::Image icon(piece->texture());
  icon.setX(20);
  icon.setY(60);
  // The plain image has no filter, so the piece's must go before their pixels can match.
  piece->setFilter(nullptr);
  auto drawn = [](const gpu::DisplayObject& o) {
    auto bd = std::make_shared<fl::BitmapData>(60, 100, true, 0);
    cairo_t* cr = cairo_create(bd->surface());
    gpu::DisplayObjectContainer::drawChild(cr, o, gpu::Matrix(), 1);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(bd->surface());
    return bd;
  };
  auto fanPixels = drawn(*piece), iconPixels = drawn(icon);
  // Samples every third pixel over the 24 x 24 icon at (20, 60), starting one pixel inside its
  // left and top edges: 8 by 8 points.
  for (int y = 61; y < 84; y += 3)
    for (int x = 21; x < 44; x += 3)
      EXPECT_EQ(fanPixels->getPixel32(x, y), iconPixels->getPixel32(x, y)) << x << "," << y;
  // The middle of the icon must be fully opaque. Without this check, two empty surfaces would pass
  // the comparison above.
  EXPECT_EQ(fanPixels->getPixel32(32, 72) >> 24, 0xFFu);
}

}  // namespace
