/*
 * Pins down what the player is told when a request fails. SetUp registers a two-row text table,
 * initialises a fresh CToolLanguage over it and swaps the teller of NetWorkCheckUtil for one that
 * appends to told. The cases then hand parsed replies to errmsgOf, which finds the server's text,
 * to failureText, which settles on one text, and to showErrorTip, whose result lands in told. The
 * last two tests take away the table or ask for a key it lacks, and read the outcome from the
 * captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gpu/AssetManager.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLanguage.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Json.h"
#include "support/LogCapture.h"

namespace {

// Must match the LOGIN_CONNECT_FAIL row in SetUp character for character; kGeneralFail has no row
// there and is expected even without a table.
constexpr const char* kConnectFail = "连接服务器失败，请检查网络后重试。";
constexpr const char* kGeneralFail = "未知错误";

class RequestFailureTextTest : public LogCaptureTest {
 protected:
  void SetUp() override {
    LogCaptureTest::SetUp();
    CToolLanguage::resetInstance();
    CEngine::assetManager()->addObject("lang_cn", rt::JSON::parse(R"([
      {"langid": "LOGIN_CONNECT_FAIL", "lang_cn": "连接服务器失败，请检查网络后重试。"},
      {"langid": "COIN_LEFT", "lang_cn": "剩余{value1}"}
    ])"));
    CToolLanguage::o()->init();
    NetWorkCheckUtil::setTeller([this](const std::string& text) { told.push_back(text); });
  }
  void TearDown() override {
    // The teller captures this fixture, so it has to go before the fixture does.
    NetWorkCheckUtil::setTeller(nullptr);
    CEngine::assetManager()->removeObject("lang_cn");
    CToolLanguage::resetInstance();
    LogCaptureTest::TearDown();
  }
  std::vector<std::string> told;
};

// The connection-failure text only when nothing came back (the channel's own answers); a reply that came
// back without a text, or one that is no reply object, gets the general failure text.
TEST_F(RequestFailureTextTest, TheServersTextElseTheConnectionTextOnlyWhenNothingCameBack) {
  // Only the numbers 201 to 203 give the connection text: 204 and the string "203" do not. A
  // usable errmsg wins even over 203. The number 404 is told as "404", while null, an empty
  // string, an array or an object counts as no text.
  struct Case {
    const char* reply;
    std::string text;
  } cases[] = {
      {R"({"errcode":7,"errmsg":"体力不足"})", "体力不足"},
      {R"({"errcode":500})", kGeneralFail},
      {R"({"errcode":201})", kConnectFail},
      {R"({"errcode":202})", kConnectFail},
      {R"({"errcode":203})", kConnectFail},
      {R"({"errcode":"203"})", kGeneralFail},
      {R"({"errcode":204})", kGeneralFail},
      {R"({"errcode":203,"errmsg":"超时了"})", "超时了"},
      {R"({"errcode":500,"errmsg":""})", kGeneralFail},
      {R"({"errcode":500,"errmsg":null})", kGeneralFail},
      {R"({"errcode":500,"errmsg":404})", "404"},
      {R"({"errcode":500,"errmsg":[1]})", kGeneralFail},
      {R"({"errcode":500,"errmsg":{"a":1}})", kGeneralFail},
      {R"({"status":500})", kGeneralFail},
      {R"({})", kGeneralFail},
      {R"(null)", kGeneralFail},
      {R"(7)", kGeneralFail},
      {R"("x")", kGeneralFail},
  };
  for (const auto& c : cases) {
    rt::Value reply = rt::JSON::parse(c.reply);
    EXPECT_EQ(NetWorkCheckUtil::failureText(reply), c.text) << c.reply;
    // Starting each case from an empty list makes the comparison also prove that exactly one tip
    // was shown.
    told.clear();
    NetWorkCheckUtil::showErrorTip(reply);
    EXPECT_EQ(told, std::vector<std::string>{c.text}) << c.reply;
  }
  // A failure of the client's own (art that did not load) is no connection failure either.
  told.clear();
  NetWorkCheckUtil::showErrorTip();
  EXPECT_EQ(told, std::vector<std::string>{kGeneralFail});
}

TEST_F(RequestFailureTextTest, TheFirstKeyThatHoldsATextIsTheServersText) {
  rt::Value both = rt::JSON::parse(R"({"errcode":1,"err_msg":"甲","errmsg":"乙"})");
  EXPECT_EQ(NetWorkCheckUtil::errmsgOf(both, {"err_msg", "errmsg"}), "甲");
  // Without a key list only errmsg counts here, so "甲" under err_msg is passed over.
  EXPECT_EQ(NetWorkCheckUtil::errmsgOf(both), "乙");
  rt::Value second = rt::JSON::parse(R"({"errcode":1,"err_msg":"","errmsg":"乙"})");
  EXPECT_EQ(NetWorkCheckUtil::errmsgOf(second, {"err_msg", "errmsg"}), "乙");
  rt::Value msg = rt::JSON::parse(R"({"errcode":1,"msg":"丙"})");
  EXPECT_EQ(NetWorkCheckUtil::failureText(msg, {"msg"}), "丙");
  EXPECT_EQ(NetWorkCheckUtil::failureText(msg), kGeneralFail);
  EXPECT_EQ(NetWorkCheckUtil::errmsgOf(rt::JSON::parse(R"({"errcode":1})")), "");
}

TEST_F(RequestFailureTextTest, WithoutATextTableNothingIsShownAndTheLackIsLogged) {
  // The instance from SetUp was initialised with the table, so it is dropped together with the
  // asset.
  CEngine::assetManager()->removeObject("lang_cn");
  CToolLanguage::resetInstance();
  NetWorkCheckUtil::showErrorTip(rt::JSON::parse(R"({"errcode":203})"));
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(logged("NetWorkCheckUtil: no text LOGIN_CONNECT_FAIL"));
  // The server's own text needs no table.
  NetWorkCheckUtil::showErrorTip(rt::JSON::parse(R"({"errcode":500,"errmsg":"维护中"})"));
  EXPECT_EQ(told, std::vector<std::string>{"维护中"});
  // Nor does the general failure text.
  told.clear();
  NetWorkCheckUtil::showErrorTip(rt::JSON::parse(R"({"errcode":500})"));
  EXPECT_EQ(told, std::vector<std::string>{kGeneralFail});
}

TEST_F(RequestFailureTextTest, ACheckedTextOfAMissingKeyIsEmptyAndNamesItsUser) {
  EXPECT_EQ(CToolLanguage::o()->checkedText("DigView", "COIN_LEFT", rt::Value::object({{"value1", 3}})),
            "剩余3");
  EXPECT_EQ(CToolLanguage::o()->checkedText("DigView", "TOWER_9_NAME"), "");
  EXPECT_TRUE(logged("DigView: no text TOWER_9_NAME"));
}

}  // namespace
