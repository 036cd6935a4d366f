// The sample table library: the symbols and named children the table reads, of the kinds it reads
// them as, and option and phrase buttons that look different from one another.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FlowFixture.h"
#include "assets/CClass.h"
#include "fl/Bitmap.h"
#include "fl/MovieClip.h"
#include "fl/TextField.h"

namespace {

// Any accepts whatever display object is found. The other three kinds pass when a dynamic cast
// succeeds: Button to fl::SimpleButton, Text to fl::TextField and Clip to fl::MovieClip.
enum class Kind { Any, Button, Text, Clip };

// Gives null when the library has no such symbol. at() passes a null node straight through, so a
// missing symbol fails the same assertion as a missing child.
std::shared_ptr<fl::DisplayObject> make(const std::string& symbol) {
  auto cls = CClass::getClassDirect(symbol, "battle_normal.swf");
  return cls ? cls->create() : nullptr;
}

// The child at a dotted path ("soldierBar.soldierBarMask").
std::shared_ptr<fl::DisplayObject> at(std::shared_ptr<fl::DisplayObject> node, const std::string& path) {
  size_t start = 0;
  // For "soldierBar.soldierBarMask" the first pass finds the dot at 10 and looks up characters 0
  // to 9. The second starts at 11, finds no dot and takes the rest.
  while (node && start <= path.size()) {
    size_t dot = path.find('.', start);
    auto parent = std::dynamic_pointer_cast<fl::DisplayObjectContainer>(node);
    // On the last segment dot is npos, so dot - start is a huge count that substr cuts to the end
    // of the string. A node that is not a container gives null and ends the walk.
    node = parent ? parent->getChildByName(path.substr(start, dot - start)) : nullptr;
    // Must come before the next line: npos + 1 wraps to 0 and the walk would begin again at the
    // start of the path.
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return node;
}

// The colour at the corner of a button's up look (its picture's fill).
uint32_t upColour(const std::shared_ptr<fl::DisplayObject>& button) {
  auto b = std::dynamic_pointer_cast<fl::SimpleButton>(button);
  auto look = b ? std::dynamic_pointer_cast<fl::DisplayObjectContainer>(b->upState()) : nullptr;
  auto picture = look && look->numChildren() ? std::dynamic_pointer_cast<fl::Bitmap>(look->getChildAt(0)) : nullptr;
  // The all-ones value marks a failed lookup at any step: no button, no up look, a first child
  // that is not a bitmap, or no bitmap data.
  return picture && picture->bitmapData() ? picture->bitmapData()->getPixel(2, 2) : 0xFFFFFFFFu;
}

}  // namespace

class TableArtTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // A fatal assertion in the base SetUp leaves that function alone, so the failure has to be
    // checked here before going on.
    if (HasFatalFailure()) return;
    bool done = false;
    CClass::loadSwf({"battle_normal.swf"}, nullptr, [&](const rt::ValueList&) { done = true; });
    // The load reports through its callback while frames run. The limit of 200 turns a load that
    // does not finish into a failed test, not a hang.
    for (int i = 0; i < 200 && !done; ++i) frame();
    ASSERT_TRUE(done);
  }
};

TEST_F(TableArtTest, SymbolsHoldTheChildrenTheTableReads) {
  struct Case {
    const char* symbol;
    const char* path;
    Kind kind;
  };
  std::vector<Case> cases = {
      {"battle.normal", "myPlayerPanel_pos", Kind::Any},
      {"battle.normal", "oppoPlayerPanel_pos", Kind::Any},
      {"battle.playerpanel.myself", "chatButton", Kind::Any},
      {"battle.playerpanel.myself", "entrustTip.entrustTipLabel", Kind::Text},
      {"battle.chooseNumPanel", "chooseNumLabel", Kind::Text},
      {"battle.chooseNumPanel", "strengthText", Kind::Text},
      {"battle.chooseNumPanel", "soldierBar.soldierBarMask", Kind::Clip},
      {"battle.timerpanel", "timerTipLabel", Kind::Text},
      {"battle.timerpanel", "bar", Kind::Clip},
      {"battle.timerpanel", "bar.barbg", Kind::Any},
      {"battle.timerpanel", "bar.barmask", Kind::Any},
      {"battle.chat.choosePanel", "bg", Kind::Any},
  };
  for (const char* b : {"closeButton", "plusButton", "minusButton", "startFightButton", "abuseButton",
                        "abuseSelectedButton", "inspireButton", "inspireSelectedButton", "slideButton"})
    cases.push_back({"battle.chooseNumPanel", b, Kind::Button});
  static const char* phrases[] = {"chatChooseButton1", "chatChooseButton2", "chatChooseButton3",
                                  "chatChooseButton4", "chatChooseButton5", "chatChooseButton6"};
  for (const char* b : phrases) cases.push_back({"battle.chat.choosePanel", b, Kind::Button});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.symbol) + " " + c.path);
    auto child = at(make(c.symbol), c.path);
    // A missing child ends the test here, while a child of the wrong kind is recorded and the
    // remaining rows still run.
    ASSERT_TRUE(child);
    bool right = c.kind == Kind::Any || (c.kind == Kind::Button && std::dynamic_pointer_cast<fl::SimpleButton>(child)) ||
                 (c.kind == Kind::Text && std::dynamic_pointer_cast<fl::TextField>(child)) ||
                 (c.kind == Kind::Clip && std::dynamic_pointer_cast<fl::MovieClip>(child));
    EXPECT_TRUE(right) << "of the wrong kind";
  }
}

TEST_F(TableArtTest, OptionLooksAndPhrasesDifferFromOneAnother) {
  auto panel = make("battle.chooseNumPanel");
  std::set<uint32_t> looks;
  for (const char* b : {"abuseButton", "abuseSelectedButton", "inspireSelectedButton", "startFightButton"})
    looks.insert(upColour(at(panel, b)));
  // Equal colours collapse into one set entry, so the size reaches the number of buttons when no
  // two colours match.
  EXPECT_EQ(looks.size(), 4u);
  auto chat = make("battle.chat.choosePanel");
  std::set<uint32_t> phrases;
  for (int n = 1; n <= 6; ++n) phrases.insert(upColour(at(chat, "chatChooseButton" + std::to_string(n))));
  EXPECT_EQ(phrases.size(), 6u);
  // Needed beside the size check: five pictures and one failed lookup would also make six
  // different values.
  EXPECT_FALSE(phrases.count(0xFFFFFFFFu)) << "every phrase button has a picture";
}
