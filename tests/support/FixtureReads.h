// What the screen fixtures read back from a run: the boxes open above the scenes (message boxes, rule
// boxes and questions, oldest first) and the messages the client sent on a route.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "fl/TextField.h"
#include "rt/Json.h"
#include "support/FakeSessionClient.h"
#include "ui/VFlashRootNode.h"

namespace fixture {

// The texts of the open message boxes (rule boxes too), oldest first.
inline std::vector<std::string> openBoxTexts() {
  std::vector<std::string> out;
  auto layer = VFlashRootNode::o()->aboveLayer();
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto m = std::dynamic_pointer_cast<MessageBox>(layer->getChildAt(i));
        m && !m->closed() && m->content())
      if (auto t = m->content()->getChild<fl::TextField>("msg")) out.push_back(t->text());
  return out;
}

// The open questions, oldest first.
inline std::vector<std::shared_ptr<QuestionBox>> openQuestions() {
  std::vector<std::shared_ptr<QuestionBox>> out;
  auto layer = VFlashRootNode::o()->aboveLayer();
  for (int i = 0; i < layer->numChildren(); ++i)
    if (auto q = std::dynamic_pointer_cast<QuestionBox>(layer->getChildAt(i)); q && !q->closed())
      out.push_back(q);
  return out;
}

// The messages sent on route, in order, as JSON texts.
inline std::vector<std::string> sentOn(const FakeSessionClient& session, const std::string& route) {
  std::vector<std::string> out;
  for (const auto& s : session.sent)
    if (s.route == route) out.push_back(rt::JSON::stringify(s.msg));
  return out;
}

}  // namespace fixture
