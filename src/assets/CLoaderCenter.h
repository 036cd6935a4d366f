// The shared table of picture and ATF loads in flight, by file name: every caller asking for a file
// while its load runs gets the same loader, so one file is fetched once at a time.
//
// getLoader and getAtfLoader do not start the load: the caller subscribes, then calls loadImage with
// the same name. The centre subscribes its own handler first, so by the time any caller reacts to the
// end, the slot is free and a new request gets a new loader. One table serves both kinds: a name whose
// slot holds a load of the other kind gets a loader of its own, outside the table (logged).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "assets/CAtfLoader.h"
#include "assets/CImageLoader.h"

class CLoaderCenter : public std::enable_shared_from_this<CLoaderCenter> {
 public:
  static CLoaderCenter* o();

  // onlyFromLocal is not used here.
  std::shared_ptr<CImageLoader> getLoader(const std::string& fileName, bool onlyFromLocal = false);
  std::shared_ptr<CAtfLoader> getAtfLoader(const std::string& fileName, bool onlyFromLocal = false);

  // Whether a load for the name is in flight.
  bool hasLoader(const std::string& fileName) const { return _loaderDic.count(fileName) > 0; }

 private:
  CLoaderCenter() = default;
  struct Slot {
    std::shared_ptr<rt::EventDispatcher> loader;
    bool atf = false;
    rt::EventListener handler;
  };
  template <class L>
  std::shared_ptr<L> take(const std::string& fileName, bool atf);
  void ended(const std::string& fileName, const rt::EventDispatcher* loader);

  std::map<std::string, Slot> _loaderDic;
};
