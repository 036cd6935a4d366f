// The art libraries of the GPU screens, by name, from the application bundle
// ("asset/media/starlingswf/" + platform folder + "/" + name + "/"), counted per holder and removed
// once nobody holds them.
//
// Requests are queued: the loader runs one queue at a time, so a request made while it runs waits
// for its turn. Every onComplete comes once its libraries are held (at once when they already are):
// a library still loading for an earlier caller answers the later ones when it arrives. A name that
// is refused (not a plain relative name) or whose folder does not exist is logged, not registered and
// answered (getSwf gives null); so is a library whose folder does not load.
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "artlib/Swf.h"

class StarlingSwfManager {
 public:
  static constexpr const char* FORMAT_PNG = "png";
  static constexpr const char* FORMAT_ATF = "atf";
  static constexpr const char* FORMAT_DEFAULT = "default";

  static StarlingSwfManager* o();

  // One more reference to a library, loading it when it is not registered. The folder is named by
  // swfName; the library is registered, held and fetched under shortSwfName when that is given.
  void loadStarlingSwf(const std::string& swfName, std::function<void()> onComplete = nullptr, int fps = 30,
                       const std::string& platForm = FORMAT_DEFAULT, const std::string& shortSwfName = "");
  // Several libraries in one loader queue; onProgress gets the loader's ratio, ending at 1.
  void loadMultiStarlingSwf(const std::vector<std::string>& swfNameList, std::function<void()> onComplete = nullptr,
                            std::function<void(double)> onProgress = nullptr, int fps = 30,
                            const std::string& platForm = FORMAT_DEFAULT);
  // One reference less (all of them with reduceCount0), then the purge.
  void disposeStarlingSwf(const std::string& swfName, bool reduceCount0 = false);
  // Removes every registered library whose count is 0 or less.
  void purgeCachedSwf();
  std::shared_ptr<Swf> getSwf(const std::string& swfName) const;
  const std::shared_ptr<SwfAssetManager>& swfAssetManager() const { return _swfAssetManager; }

  // The references held (0 when not registered), and whether a name is registered.
  double count(const std::string& key) const;
  bool registered(const std::string& key) const { return _swfDic.count(key) != 0; }
  // The bundle folder of a library for a format ("png", "atf" or anything else for the default).
  std::string folderOf(const std::string& swfName, const std::string& platForm) const;

 private:
  StarlingSwfManager();
  struct Entry {
    double count = 0;
    bool loaded = false;
    std::vector<std::function<void()>> waiters;
  };
  struct Request {
    std::vector<std::pair<std::string, std::string>> libraries;  // key, folder
    int fps = 30;
    std::function<void(double)> onProgress;
  };
  void request(const std::vector<std::pair<std::string, std::string>>& names, std::function<void()> onComplete,
               std::function<void(double)> onProgress, int fps, const std::string& platForm);
  void pump();
  void runEnded(const Request& run);

  std::map<std::string, Entry> _swfDic;
  std::shared_ptr<SwfAssetManager> _swfAssetManager;
  std::string _platForm, _platFormPng, _platFormAtf;
  std::vector<Request> _requests;
  bool _running = false;
  bool _retrying = false;
};
