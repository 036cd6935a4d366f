// The kestrove program against a local server whose handshake declares a compact body for a route the
// client sends with a value that body cannot carry: the push service's client id (a text) declared as an
// unsigned 32-bit number. The seeded device "tour" logs in; the message is not sent, the refusal is
// logged as a warning naming the route, the request is answered with its time-out, and the player goes on
// to the shop and leaves with exit code 0.
#include <gtest/gtest.h>

#include <string>

#include "fl/Bitmap.h"
#include "rt/Json.h"
#include "support/ClientRun.h"

namespace {

constexpr const char* kRoute = "main.deviceHandler.mapGetui";

class HandshakeRunTest : public ClientRunTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startServer("handshake", "home.json")); }
  size_t occurrences(const std::string& text) const {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }
};

TEST_F(HandshakeRunTest, AValueTheDeclaredBodyCannotCarryIsRefusedNamingTheRouteAndThePlayerGoesOn) {
  server->session("handshake", rt::JSON::parse(R"({"code": 200, "heartbeat": 0, "protos": {"client":
      {"main.deviceHandler.mapGetui": {"clientId": {"option": "required", "type": "uInt32", "tag": 1},
                                       "__tags": {"1": "clientId"}}}, "server": {}}})"));
  // The shop is opened once home is up; the run goes on past the request's 15 s time-out before it
  // closes the application.
  ASSERT_EQ(runClient("--set deviceId=tour --set clock.start=10:00 --run-for 90000" + kTapLogin + " " +
                      onHomeReady("tap:spr_ms_shop") +
                      " --screenshot on:rechargBtn:" + shot("shop") +
                      " --at +16000:close"),
            0)
      << err << out;
  // The refusal: a warning naming the route and the field the value does not fit; nothing sent.
  const std::string refused = std::string("[WARN] [CRemoteCall] ") + kRoute + ": not sent: ProtobufError: value ";
  const size_t at = out.find(refused);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NE(out.find("of field clientId (uInt32) is out of range", at), std::string::npos) << out.substr(at, 300);
  const rt::Value received = server->sessionReceived();
  for (const auto& p : received.items()) EXPECT_NE(p["route"].toString(), kRoute);
  // Answered once, with its time-out's error, after the refusal.
  const std::string answered = std::string("[WARN] [CRemoteCall] ") + kRoute + ": no reply within 15000 ms (203)";
  EXPECT_EQ(occurrences(answered), 1u) << out;
  EXPECT_GT(out.find(answered), at) << out;
  // The player went on: the shop opened after home, on the shop's ground with the gold package.
  EXPECT_GT(out.find("进入模块 CModuleShop"), at) << out;
  auto shop = fl::BitmapData::loadPng(shot("shop"));
  ASSERT_TRUE(shop) << out;
  EXPECT_EQ(shop->getPixel(5, 5), 0x1E2A3Cu) << std::hex << shop->getPixel(5, 5);
  EXPECT_EQ(occurrences("kestrove stopped"), 1u) << out;
}

}  // namespace
