// Display-list symbol classes by linkage name and library file ("messagebox.query" in "msgbox.swf").
//
// All libraries load into the application's own class registry, so a class that any loaded library
// defines is found by its name alone, whatever file the caller names. Libraries load from the
// bundle ("app:/asset/swf/" + file, else "app:/assetNotPackage/swf/" + file) and stay loaded.
//
// Callbacks: afterFunc of getClassDirect and getClassAsync gets {cls} or {cls, afterParam} (cls a
// handle of fl::SymbolClass, or null); afterParam null or undefined is left out. afterFunc of loadSwf
// gets {} or {afterParam}. A library that cannot be loaded answers the callers all the same: the
// class is null and the batch completes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fl/SymbolLibrary.h"
#include "rt/Event.h"
#include "rt/Value.h"

class CClass : public std::enable_shared_from_this<CClass> {
 public:
  using ClassPtr = std::shared_ptr<fl::SymbolClass>;
  using BeforeFunc = std::function<void()>;
  using AfterFunc = std::function<void(const rt::ValueList& args)>;
  using ProgressFunc = std::function<void(double fraction)>;

  // The class at once, or null. When the library is not loaded yet, beforeFunc() runs, the load
  // starts, and afterFunc gets the class (or null) once it is done. ver is not used.
  static ClassPtr getClassDirect(const std::string& cname, const std::string& dir = "",
                                 BeforeFunc beforeFunc = nullptr, AfterFunc afterFunc = nullptr,
                                 const rt::Value& afterParam = nullptr, int ver = 0);
  // The class goes to afterFunc: before returning when it is at hand, else once its library is
  // loaded (null when the library cannot be loaded or lacks the symbol).
  static void getClassAsync(const std::string& cname, const std::string& dir, BeforeFunc beforeFunc,
                            AfterFunc afterFunc, const rt::Value& afterParam = nullptr, int ver = 0);
  // Loads the files of dirList not loaded yet, one after another, then calls afterFunc (before
  // returning when there is nothing to load). onProgress gets the count of files done so far over the
  // length of the whole list. beforeFunc is not called.
  static void loadSwf(const std::vector<std::string>& dirList, BeforeFunc beforeFunc = nullptr,
                      AfterFunc afterFunc = nullptr, const rt::Value& afterParam = nullptr,
                      ProgressFunc onProgress = nullptr);

  // The URL a library file name is loaded from and known by ("" for "").
  static std::string pathOf(const std::string& dir);

  std::string _dir;
  std::string _cname;
  BeforeFunc _beforeFunc;
  AfterFunc _afterFunc;
  rt::Value _afterParam;

 private:
  ClassPtr direct();
  void onLoaded(rt::Event& e);
  void onBatchInit(rt::Event& e);
  void onBatchComplete(rt::Event& e);
  rt::ValueList classArgs(const ClassPtr& cls) const;

  ProgressFunc _onProgress;
  int _counter = 0;
  size_t _total = 0;
};
