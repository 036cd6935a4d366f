// A sequential loader for a list of symbol-library files. Loads already in flight (started by another
// CLoaderSwf) are joined rather than started again; files already loaded are skipped.
//
// Events on itself: "init" (one entry is done: loaded, already loaded, or failed), "complete" (all
// entries are done) and "progress" (the current load's progress as a percentage of the whole list:
// bytesLoaded 0 to 100 of bytesTotal 100). A failed load is logged, forgotten (a later request tries
// the file again) and stepped over, so the list always completes.
//
// Create it with std::make_shared: the loads it waits on keep it alive until its "complete".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fl/Loader.h"
#include "rt/Event.h"

class CLoaderSwf : public rt::EventDispatcher {
 public:
  static constexpr const char* CHILD_DOMAIN = "childDomain";
  static constexpr const char* SAME_DOMAIN = "sameDomain";
  static constexpr const char* NEW_DOMAIN = "newDomain";
  // The loads in flight by URL, shared by every CLoaderSwf.
  static inline std::map<std::string, std::shared_ptr<fl::Loader>> LOADERING_POOL;

  struct LoadEntry {
    std::string url;
    std::string domain;  // "" when none was given
  };

  CLoaderSwf();

  // Appends an entry. A file name with a version suffix ("a-2.swf") loads the file without it.
  void addLoaderList(const std::string& url, const std::string& domain = "");
  // Starts, or steps to, the next entry; sends "complete" after the last one.
  void init();

  const std::vector<LoadEntry>& loaderList() const { return _loaderList; }
  int idx() const { return _idx; }

  // The URL an entry for url loads: every "-<digit>." becomes "." (not in the remote sandbox).
  static std::string versionless(const std::string& url);
  // Forgets the loads in flight (tests).
  static void _reset() { LOADERING_POOL.clear(); }

 private:
  void onInit(rt::Event& e);
  void onComplete(rt::Event& e);
  void onProgress(rt::Event& e);
  void onIoError(rt::Event& e);
  void watch(const std::shared_ptr<fl::LoaderInfo>& info);
  void unwatch();
  std::shared_ptr<CLoaderSwf> self();

  std::vector<LoadEntry> _loaderList;
  int _idx = -1;
  std::shared_ptr<fl::LoaderInfo> watching_;  // the load of the current entry
};
