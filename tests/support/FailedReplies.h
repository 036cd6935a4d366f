// The replies of a failed request as the screens' tests play them, each with what the player is told.
// The channel's own codes (nothing came back) are told with the connection-failure text (the text table's
// "LOGIN_CONNECT_FAIL"); a refusal without a text, and a success that holds nothing the screen reads,
// with the game's general failure text.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct FailedReply {
  std::string reply;
  std::string told;
};

inline const std::string kConnectFailText = "连接服务器失败，请检查网络后重试。";
inline const std::string kGeneralFailText = "未知错误";

// The four that every request shares (no reply in time, the session dropped, a refusal without a text,
// a success with nothing in it), then the screen's own.
inline std::vector<FailedReply> failedReplies(std::initializer_list<FailedReply> own = {}) {
  std::vector<FailedReply> all = {{R"({"errcode":203})", kConnectFailText},
                                  {R"({"errcode":202})", kConnectFailText},
                                  {R"({"errcode":500})", kGeneralFailText},
                                  {"{}", kGeneralFailText}};
  all.insert(all.end(), own.begin(), own.end());
  return all;
}
