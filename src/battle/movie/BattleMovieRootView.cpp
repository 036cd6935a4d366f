#include "movie/BattleMovieRootView.h"

#include "kernel/GameSlot.h"
#include "movie/BattleSoldierLayer.h"

namespace {
struct CurrentRoot {
  std::weak_ptr<BattleMovieRootView> root;
};
CurrentRoot& current() {
  return GameSlot::current().single<CurrentRoot>([] { return std::make_shared<CurrentRoot>(); });
}
}  // namespace

std::shared_ptr<BattleMovieRootView> BattleMovieRootView::o() { return current().root.lock(); }
void BattleMovieRootView::o(const std::shared_ptr<BattleMovieRootView>& root) { current().root = root; }
