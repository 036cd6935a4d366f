/*
 * Exercises rt::Zip on archives that its own writer builds in memory. loadBytes only schedules the
 * work: the complete, ioError or parseError event comes when the manual loop is advanced, and the
 * members can be read after that. Zip::read gives the outcome as a return value instead, and two
 * of the bound tests call it directly.
 */
#include "rt/Zip.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/ManualLoop.h"

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

std::shared_ptr<rt::ByteArray> archive(const Members& members) {
  std::string why;
  std::string bytes = rt::Zip::write(members, &why);
  EXPECT_FALSE(bytes.empty()) << why;
  return std::make_shared<rt::ByteArray>(rt::ByteArray::fromString(bytes));
}

struct Outcome {
  std::vector<std::string> events;
  std::shared_ptr<rt::Zip> zip = std::make_shared<rt::Zip>();
  // The listeners capture this, so an Outcome must stay where it was built; a copy would leave
  // them writing to the old object.
  Outcome() {
    for (const char* type : {rt::Event::COMPLETE, rt::ErrorEvent::IO_ERROR, rt::Zip::PARSE_ERROR})
      zip->addEventListener(type, [this](rt::Event& e) { events.push_back(e.type()); });
  }
};

using ZipTest = ManualLoopTest;

TEST_F(ZipTest, MembersComeInArchiveOrderWithUtf8NamesOnALaterTurn) {
  Outcome o;
  o.zip->loadBytes(archive({{"json/story.json", "[1]"}, {"名字.json", "{}"}, {"a.b.json", ""}}));
  EXPECT_TRUE(o.events.empty());
  advance(0);
  ASSERT_EQ(o.events, std::vector<std::string>{"complete"});
  ASSERT_EQ(o.zip->getFileCount(), 3u);
  EXPECT_EQ(o.zip->getFileAt(0)->filename, "json/story.json");
  EXPECT_EQ(o.zip->getFileAt(0)->content->readUTFBytes(3), "[1]");
  EXPECT_EQ(o.zip->getFileAt(1)->filename, "名字.json");
  EXPECT_EQ(o.zip->getFileAt(2)->content->length(), 0u);
  EXPECT_EQ(o.zip->getFileAt(3), nullptr);
}

// Null means there was nothing to load; bytes that are present but hold no archive, even zero of
// them, are a parse error.
TEST_F(ZipTest, NoBytesIsAnIoErrorAndOtherBytesAParseError) {
  struct Case {
    std::shared_ptr<rt::ByteArray> bytes;
    const char* event;
  } cases[] = {
      {nullptr, "ioError"},
      {std::make_shared<rt::ByteArray>(), "parseError"},
      {std::make_shared<rt::ByteArray>(rt::ByteArray::fromString("PK\x03\x04 not really")), "parseError"},
  };
  for (const auto& c : cases) {
    Outcome o;
    o.zip->loadBytes(c.bytes);
    advance(0);
    EXPECT_EQ(o.events, std::vector<std::string>{c.event});
    EXPECT_EQ(o.zip->getFileCount(), 0u);
    EXPECT_FALSE(o.zip->error().empty());
  }
}

// The big member is one byte over the bound. The small one before it is valid but isn't kept
// either.
TEST_F(ZipTest, AMemberOverItsBoundFailsTheArchive) {
  Outcome o;
  o.zip->loadBytes(archive({{"small", "x"}, {"big", std::string(rt::Zip::kMaxMemberBytes + 1, '\0')}}));
  advance(0);
  EXPECT_EQ(o.events, std::vector<std::string>{"parseError"});
  EXPECT_EQ(o.zip->getFileCount(), 0u);
}

// Limits holds the member count, the bytes per member and the total bytes. The failing rows break
// one each: three members against 2, 11 bytes against 10 with the total of 100 out of the way, and
// 6 + 5 = 11 against a total of 10.
TEST_F(ZipTest, CountAndTotalBoundsAreCheckedWhileReading) {
  struct Case {
    Members members;
    rt::Zip::Limits limits;
    bool ok;
  } cases[] = {
      {{{"a", "1"}, {"b", "2"}}, {2, 10, 10}, true},
      {{{"a", "1"}, {"b", "2"}, {"c", "3"}}, {2, 10, 10}, false},
      {{{"a", std::string(10, 'x')}}, {2, 10, 10}, true},
      {{{"a", std::string(11, 'x')}}, {2, 10, 100}, false},
      {{{"a", std::string(6, 'x')}, {"b", std::string(5, 'x')}}, {2, 10, 10}, false},
  };
  for (const auto& c : cases) {
    auto bytes = archive(c.members);
    std::vector<rt::ZipFile> out;
    std::string why;
    EXPECT_EQ(rt::Zip::read(bytes->data(), bytes->length(), out, &why, c.limits), c.ok) << why;
    EXPECT_EQ(out.empty(), !c.ok || c.members.empty());
  }
}

TEST_F(ZipTest, FourThousandNinetySevenMembersAreRefused) {
  Members members;
  // The bound is inclusive, so <= makes one member more than allowed.
  for (size_t i = 0; i <= rt::Zip::kMaxMembers; ++i) members.push_back({std::to_string(i), ""});
  auto bytes = archive(members);
  std::vector<rt::ZipFile> out;
  std::string why;
  EXPECT_FALSE(rt::Zip::read(bytes->data(), bytes->length(), out, &why));
  EXPECT_NE(why.find("4096"), std::string::npos) << why;
}

TEST_F(ZipTest, AZipGoneBeforeItsTurnIsNeverCalled) {
  auto zip = std::make_shared<rt::Zip>();
  bool called = false;
  zip->addEventListener(rt::Event::COMPLETE, [&](rt::Event&) { called = true; });
  zip->loadBytes(archive({{"a", "1"}}));
  // The scheduled turn must neither keep the Zip alive nor touch it once it is gone.
  zip.reset();
  advance(0);
  EXPECT_FALSE(called);
  EXPECT_TRUE(uncaught.empty());
}

}  // namespace
