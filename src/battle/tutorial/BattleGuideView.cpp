#include "tutorial/BattleGuideView.h"

#include "rt/Loop.h"
#include "tutorial/BattleGuideController.h"
#include "tutorial/BattleGuideNetController.h"

void BattleGuideView::_startFightRequest(int, int, bool, bool) {
  chain(ANSWER_DELAY_MS, {[](BattleGuideView& v) {
                            if (auto net = v.netController()) net->simulateOppoChoose();
                          },
                          [](BattleGuideView& v) {
                            if (auto net = v.netController()) net->simulateRoundEnd();
                          },
                          [](BattleGuideView& v) {
                            if (auto net = v.netController()) net->simulateDuelEnd();
                          }});
}

namespace {
using GuideSteps = std::vector<std::function<void(BattleGuideView&)>>;
void runGuideStep(const std::weak_ptr<BattleGuideView>& weak, const std::shared_ptr<GuideSteps>& steps, size_t i) {
  auto self = weak.lock();
  if (!self || !self->alive() || i >= steps->size()) return;
  (*steps)[i](*self);
  if (i + 1 < steps->size()) rt::setTimeout([weak, steps, i] { runGuideStep(weak, steps, i + 1); }, 0);
}
}  // namespace

void BattleGuideView::chain(double firstMs, std::vector<std::function<void(BattleGuideView&)>> steps) {
  auto weak = std::weak_ptr<BattleGuideView>(std::static_pointer_cast<BattleGuideView>(shared_from_this()));
  auto list = std::make_shared<GuideSteps>(std::move(steps));
  rt::setTimeout([weak, list] { runGuideStep(weak, list, 0); }, firstMs);
}

void BattleGuideView::dispose() {
  BattleView::dispose();
  _netController.reset();
}
