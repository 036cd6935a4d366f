/*
 * Checks the readers that turn loosely typed JSON lists into typed symbol and clip records. A
 * symbol record has ten leading entries common to all kinds, followed by a tail whose layout
 * depends on the kind and on whether the record describes a child or a frame. A clip record holds
 * lists of frame records along with labels, events and object counts, so a fault in a nested
 * record surfaces through the clip reader. On refusal the readers return false and put the
 * position or field at fault into a message, which the tests search for a telling part.
 */
#include "rt/SymbolRecords.h"

#include <gtest/gtest.h>

#include <map>

#include "rt/Json.h"

namespace {

// For text known to be well formed; the table that holds a number too large for a double goes
// through tryParse instead.
rt::Value json(const std::string& text) { return rt::JSON::parse(text); }

// After entries 0 to 9, an "s9" child has width, height, filter and blend at 10 to 13. A "comp"
// child has its editable object at 10 instead, so filter and blend move up to 11 and 12.
TEST(SymbolRecordsTest, ChildRecordTailsByKind) {
  rt::SymbolRecord r;
  ASSERT_TRUE(
      rt::readSymbolRecord(json(R"(["s9_a", "s9", 1, 2, 3, 4, 5, 6, 0.5, "p", 100, 40, {"k": {}}, "add"])"),
                           rt::RecordForm::Child, r));
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 40);
  EXPECT_TRUE(r.filter.isObject());
  EXPECT_EQ(r.blend, rt::Value("add"));
  ASSERT_TRUE(rt::readSymbolRecord(
      json(R"(["comp_x", "comp", 0, 0, 1, 1, 0, 0, 1, "c", {"label": "OK"}, null, "screen"])"),
      rt::RecordForm::Child, r));
  EXPECT_EQ(r.editable["label"].asString(), "OK");
  EXPECT_TRUE(r.filter.isNull());
  EXPECT_EQ(r.blend, rt::Value("screen"));
  // The record object is reused and still holds the blend "screen" from the one before, so this
  // also shows that absent entries overwrite old values instead of leaving them.
  ASSERT_TRUE(
      rt::readSymbolRecord(json(R"(["img_a", "img", 0, 0, 1, 1, 0, 0, 1, ""])"), rt::RecordForm::Child, r));
  EXPECT_TRUE(r.filter.isNull());  // absent filter and blend read as null
  EXPECT_TRUE(r.blend.isNull());
  // The text tail is the longest: size at 10 and 11, font, colour and font size at 12 to 14,
  // alignment at 15, two flags of which the first is italic, the text at 18, then filter and
  // blend.
  ASSERT_TRUE(rt::readSymbolRecord(
      json(
          R"(["t", "text", 0, 0, 1, 1, 0, 0, 1, "", 50, 20, "Arial", 255, 14, "right", true, false, "hi", {"g": {}}, "add"])"),
      rt::RecordForm::Child, r));
  EXPECT_EQ(r.text.fontName, "Arial");
  EXPECT_EQ(r.text.color, 255u);
  EXPECT_EQ(r.text.hAlign, "right");
  EXPECT_TRUE(r.text.italic);
  EXPECT_EQ(r.text.text, "hi");
  EXPECT_TRUE(r.filter.isObject());
}

// In a frame the instance index takes entry 10 and pushes the rest of the tail back by one, and no
// filter comes before the blend. For "shapeImg" that puts width at 11, height at 12 and blend at
// 13.
TEST(SymbolRecordsTest, FrameRecordsCarryTheInstanceIndexAndNoFilter) {
  rt::SymbolRecord r;
  ASSERT_TRUE(rt::readSymbolRecord(json(R"(["mc_a", "mc", 0, 0, 1, 1, 0, 0, 1, "", 1, "add"])"),
                                   rt::RecordForm::Frame, r));
  EXPECT_EQ(r.instance, 1);
  EXPECT_EQ(r.blend, rt::Value("add"));
  ASSERT_TRUE(rt::readSymbolRecord(json(R"(["s", "shapeImg", 0, 0, 1, 1, 0, 0, 1, "", 0, 64, 32, "erase"])"),
                                   rt::RecordForm::Frame, r));
  EXPECT_EQ(r.width, 64);
  EXPECT_EQ(r.blend, rt::Value("erase"));
  ASSERT_TRUE(rt::readSymbolRecord(
      json(
          R"(["t", "text", 0, 0, 1, 1, 0, 0, 1, "", 0, 50, 20, "Arial", 255, 14, "left", false, true, null, "add"])"),
      rt::RecordForm::Frame, r));
  EXPECT_EQ(r.text.text, "");  // a frame's missing text keeps the field's
  EXPECT_EQ(r.blend, rt::Value("add"));
  // A particle frame record reads its blend name like the other kinds; its child record reads nothing.
  ASSERT_TRUE(rt::readSymbolRecord(json(R"(["p", "particle", 0, 0, 1, 1, 0, 0, 1, "", 0, "screen"])"),
                                   rt::RecordForm::Frame, r));
  EXPECT_EQ(r.blend, rt::Value("screen"));
  // The same list read as a child: the blend must turn null although the record still holds
  // "screen" from the line above.
  ASSERT_TRUE(rt::readSymbolRecord(json(R"(["p", "particle", 0, 0, 1, 1, 0, 0, 1, "", 0, "screen"])"),
                                   rt::RecordForm::Child, r));
  EXPECT_TRUE(r.blend.isNull());
}

TEST(SymbolRecordsTest, ShortOrMistypedRecordsAreRefused) {
  // Each row breaks one rule and names a part of the message expected for it. The least length
  // depends on the form: ten entries are enough for an "img" child, but an "mc" frame with ten is
  // short because its instance index is missing.
  struct Case {
    const char* json;
    rt::RecordForm form;
    const char* why;
  } cases[] = {
      {R"("img")", rt::RecordForm::Child, "not a list"},
      {R"(["img_a", "img", 0, 0, 1, 1, 0, 0, 1])", rt::RecordForm::Child, "short"},
      {R"(["img_a", "img", 0, "0", 1, 1, 0, 0, 1, ""])", rt::RecordForm::Child, "[3] y"},
      {R"([1, "img", 0, 0, 1, 1, 0, 0, 1, ""])", rt::RecordForm::Child, "[0] symbol"},
      {R"(["img_a", "img", 0, 0, 1, 1, 0, 0, 1, "", 7])", rt::RecordForm::Child, "filter"},
      {R"(["s", "s9", 0, 0, 1, 1, 0, 0, 1, "", 10])", rt::RecordForm::Child, "[11] height"},
      {R"(["t", "text", 0, 0, 1, 1, 0, 0, 1, "", 1, 1, "A", 0, 12, "left", "no", false, ""])",
       rt::RecordForm::Child, "italic"},
      {R"(["t", "text", 0, 0, 1, 1, 0, 0, 1, "", 1, 1, "A", 0, 12, "left", false, false])",
       rt::RecordForm::Child, "text"},
      {R"(["mc_a", "mc", 0, 0, 1, 1, 0, 0, 1, ""])", rt::RecordForm::Frame, "short"},
      {R"(["mc_a", "mc", 0, 0, 1, 1, 0, 0, 1, "", -1])", rt::RecordForm::Frame, "instance index"},
      {R"(["mc_a", "mc", 0, 0, 1, 1, 0, 0, 1, "", 1.5])", rt::RecordForm::Frame, "instance index"},
      {R"(["img_a", "img", 1e999, 0, 1, 1, 0, 0, 1, ""])", rt::RecordForm::Child, "[2] x"},
  };
  for (const auto& c : cases) {
    rt::SymbolRecord r;
    std::string why;
    rt::Value v;
    if (!rt::JSON::tryParse(c.json, v)) continue;  // a number too big for a double is no JSON at all
    EXPECT_FALSE(rt::readSymbolRecord(v, c.form, r, &why)) << c.json;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.json << " -> " << why;
  }
}

TEST(SymbolRecordsTest, ClipRecordsAreCheckedAndBounded) {
  rt::ClipRecord clip;
  std::string why;
  ASSERT_TRUE(
      rt::readClipRecord(json(R"({"frames": [[], []], "objCount": {"img_a": ["img", 2]}})"), clip, &why))
      << why;
  EXPECT_FALSE(clip.loop);
  EXPECT_TRUE(clip.labels.empty());
  EXPECT_TRUE(clip.frameEvents.empty());
  ASSERT_TRUE(rt::readClipRecord(
      json(R"({"frames": [[], []], "labels": [], "frameEvents": {"1": "hit", "0": null}, "loop": true})"),
      clip, &why));
  // An event whose value is null is dropped, so of the two keys only "1" remains.
  EXPECT_EQ(clip.frameEvents.size(), 1u);
  EXPECT_TRUE(clip.loop);
  struct Case {
    const char* json;
    const char* why;
  } bad[] = {
      {R"({"labels": []})", "frames"},
      {R"({"frames": [[]], "labels": [["x", "1", 2]]})", "[name, start, end]"},
      {R"({"frames": [[]], "objCount": {"img_a": ["img", 5000]}})", "count"},
      {R"({"frames": [[["img_a", "img", 0, 0, 1, 1, 0, 0, 1, ""]]]})", "frame 0, record 0"},
  };
  // The last row nests a record that would do as a child but lacks the instance index of a frame;
  // the message has to say which frame and which record it sits in.
  for (const auto& c : bad) {
    EXPECT_FALSE(rt::readClipRecord(json(c.json), clip, &why)) << c.json;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.json << " -> " << why;
  }
  // Each count of 2 is within the bound by itself. It is the sum, 4 against 3, that is refused, so
  // the total has to be kept across all entries.
  rt::ClipBounds small;
  small.maxTotalInstances = 3;
  EXPECT_FALSE(rt::readClipRecord(json(R"({"frames": [], "objCount": {"a": ["img", 2], "b": ["img", 2]}})"),
                                  clip, &why, small));
}

// Labels are not fitted to the clip: with two frames, an end of 5 stays, and so does an end before
// the start. Fractions are cut, so 0.5 becomes 0 and 1.9 becomes 1. Code that uses labels must
// therefore check the range itself.
TEST(SymbolRecordsTest, LabelsAndFrameEventsAreKeptAsTheyStand) {
  rt::ClipRecord clip;
  std::string why;
  ASSERT_TRUE(rt::readClipRecord(json(R"({"frames": [[], []],
      "labels": [["past", 1, 5], ["back", 1, 0], ["half", 0.5, 1.9]],
      "frameEvents": {"1": "hit", "7": "late", "01": "odd", "0": 5, "abc": true}})"),
                                 clip, &why))
      << why;
  ASSERT_EQ(clip.labels.size(), 3u);
  EXPECT_EQ(clip.labels[0].end, 5);
  EXPECT_EQ(clip.labels[1].start, 1);
  EXPECT_EQ(clip.labels[1].end, 0);
  EXPECT_EQ(clip.labels[2].start, 0);
  EXPECT_EQ(clip.labels[2].end, 1);
  // Keys must be plain decimal numbers: "01" and "abc" are dropped, while "7" is kept although the
  // clip has just two frames. The number 5 is turned into the text "5".
  EXPECT_EQ(clip.frameEvents, (std::map<int, std::string>{{0, "5"}, {1, "hit"}, {7, "late"}}));
}

TEST(SymbolRecordsTest, TextAndFilterHelpers) {
  // Empty text and a lone carriage return both mean "leave the field's text alone"; anything
  // longer, even "\r\n", replaces it.
  EXPECT_FALSE(rt::recordReplacesText(""));
  EXPECT_FALSE(rt::recordReplacesText("\r"));
  EXPECT_TRUE(rt::recordReplacesText("\r\n"));
  // Entries whose value is not an object, such as "a": 3, are passed over, and null in place of
  // the whole filter gives an empty list and no error.
  auto entries = rt::filterEntries(json(R"({"b": {}, "a": 3, "c": {"x": 1}})"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, "b");
  EXPECT_EQ(entries[1].first, "c");
  EXPECT_TRUE(rt::filterEntries(rt::Value(nullptr)).empty());
}

}  // namespace
