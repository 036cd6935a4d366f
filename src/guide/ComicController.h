// The opening comic's pager: eight pages, each shown once, when its art library ("comic/" + n, short
// name n) has arrived and the pager has moved on to it, whichever comes last. A page whose library does
// not arrive (or lacks its clip) counts as played and the pager goes on; after page 8, or after a skip,
// "guide0" is completed and the game changes to "CStateGaming". A failed page is passed over on the
// next turn of the loop, never inside the call that reported it.
//
// Main thread only. dispose() ends the pager: loads arriving later build nothing and are released.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "rt/Loop.h"

class VUXScene;
namespace gpu {
class Tween;
}

class ComicController : public std::enable_shared_from_this<ComicController> {
 public:
  using Callback = std::function<void()>;
  // Loads an art library folder under a short name and answers once it is settled (held or failed).
  using Loader = std::function<void(const std::string& swfName, const std::string& shortName, Callback done)>;
  static constexpr int MAX_PAGE = 8;

  // The library loader of every pager; null restores StarlingSwfManager.
  static void setLoader(Loader loader);

  ~ComicController();

  // Requests the page after the current one (none after the last); callback runs when it has loaded.
  void loadNext(Callback callback = nullptr);
  // Fades the page on screen out in 1 s, then moves on.
  void playNext();
  void skipAll() { _skipAll = true; }
  void dispose();

  const std::shared_ptr<VUXScene>& scene() const { return _scene; }
  void scene(std::shared_ptr<VUXScene> s) { _scene = std::move(s); }
  int currentPage() const { return _currentPage; }
  bool skipped() const { return _skipAll; }
  bool finished() const { return _finished; }

 private:
  void _showNext(int page);
  void _changeToNext();
  void _release(int page);

  std::shared_ptr<VUXScene> _scene;
  int _currentPage = 0;
  int _maxPage = MAX_PAGE;
  bool _skipAll = false, _finished = false, _disposed = false;
  std::array<bool, MAX_PAGE + 1> _hasLoaded{}, _needPlay{}, _hasPlayed{}, _failed{}, _held{};
  std::shared_ptr<gpu::Tween> _fade;
  rt::TimerHandle _passOver;
};
