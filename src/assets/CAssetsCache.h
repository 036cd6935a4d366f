// The file source of the asset groups: reads a media file ("media/" + path) from the content store
// (CUpdateManager::loadFileBytes: the current storage or bundle copy, else a download). ATF files are
// read from the platform's ATF folder ("atfiOs/", "atfAndroid/", "atfWindows/"). Nothing is kept
// between reads.
//
// Always answers, on a later turn or at once: with the result, or with null when the store cannot
// deliver the file (logged as "no such asset: " and the "media/" path).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "rt/ByteArray.h"

class CAssetsCache {
 public:
  static constexpr int SLoadfromAppStorage = 0;
  static constexpr int SLoadfromApp = 1;
  static constexpr int SLoadfromRemote = 2;
  static constexpr int SLoadError = -1;

  struct Result {
    int type = SLoadfromAppStorage;
    std::shared_ptr<rt::ByteArray> bytes;  // read position 0
    std::string filePath;                  // the path as read (after the ATF folder mapping)
  };
  // Receives the result, or null when the file could not be delivered.
  using Complete = std::function<void(const Result* result)>;

  // The path with the platform's ATF folder in front for "atf" files; other paths as they are.
  static std::string mapPath(const std::string& path);
  // writeToCache changes nothing: every read goes to the content store.
  void loadDataFromCacheOrURL(const std::string& filefullPath, Complete complete, bool writeToCache = true);
};
