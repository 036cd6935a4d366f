// The dig expedition's module: entered with {chapter} (missing or 0 is chapter 1), it loads "dig.swf"
// and asks for the dig record at once; with both in, the dig screen goes on a scene of its own. A record
// whose row lies in another chapter refuses the entry with a message, as does a failed request (the server's errmsg,
// else the general failure text); then the module leaves itself and builds nothing. The first visit (guide "digspeak"
// not at step 1) lets the four diggers introduce themselves first.
//
// Answers and loads of an entry that was left do nothing (the overlay still goes), so a late load never
// pushes a scene that nothing pops.
#pragma once

#include <memory>

#include "kernel/CModuleBase.h"

class DigView;

class CModuleDig : public CModuleBase {
  KESTROVE_CLASS(CModuleDig, CModuleBase, "kestrove.dig")
 public:
  static constexpr const char* LIBRARY = "dig.swf";
  static constexpr const char* INFO_ROUTE = "main.digHandler.getDigInfo";
  static constexpr const char* GUIDE = "digspeak";
  CModuleDig() : CModuleBase("CModuleDig") {}

  const std::shared_ptr<DigView>& view() const { return _view; }
  const rt::Value& params() const { return _params; }
  static rt::Value _getDigConfigInfo(const std::string& digid);

 protected:
  void onEnter(const rt::Value& params) override;
  void onExit(const rt::Value& params) override;
  virtual void _loadUI(std::function<void()> cb);
  virtual void _loadNetwork(std::function<void()> cb);
  virtual void _allLoadComplete();

 private:
  std::shared_ptr<DigView> _view;
  rt::Value _params = nullptr;
};
