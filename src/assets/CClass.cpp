/*
 * Looks a symbol class up by name in the application's registry first and turns to its library
 * file when the name is missing there. A request object carries the name, path and callbacks
 * through the load, so concurrent requests do not share state. Single lookups run through one
 * common step and may end later in a COMPLETE event; batches use the same type, with INIT events
 * for progress and COMPLETE for the end.
 */
#include "assets/CClass.h"

#include "assets/CLoaderInfo.h"
#include "assets/CLoaderSwf.h"
#include "fl/Loader.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/FPathUtils.h"

std::string CClass::pathOf(const std::string& dir) {
  if (dir.empty()) return "";
  // The version suffix is dropped before the path is chosen, so the tables of loaded and loading
  // files are looked up by the URL that is actually loaded.
  return FPathUtils::o()->getAppPath(CApplicationConfig::o()->RESOURCE_PATH_SWF +
                                     CLoaderSwf::versionless(dir));
}

rt::ValueList CClass::classArgs(const ClassPtr& cls) const {
  // A missing class is put in as an explicit null, so afterParam stays second: {null, afterParam}.
  rt::ValueList args{cls ? rt::Value(cls) : rt::Value(nullptr)};
  if (!_afterParam.isNullish()) args.push_back(_afterParam);
  return args;
}

CClass::ClassPtr CClass::getClassDirect(const std::string& cname, const std::string& dir,
                                        BeforeFunc beforeFunc, AfterFunc afterFunc,
                                        const rt::Value& afterParam, int /*ver*/) {
  auto request = std::make_shared<CClass>();
  request->_dir = pathOf(dir);
  request->_cname = cname;
  request->_beforeFunc = std::move(beforeFunc);
  request->_afterFunc = std::move(afterFunc);
  request->_afterParam = afterParam;
  return request->direct();
}

// Returning null has three meanings here: no library was named, the loaded library lacks the
// symbol, or a load has just started. Of these, only the started load leads on to onLoaded and so
// to _afterFunc.
CClass::ClassPtr CClass::direct() {
  const auto& domain = fl::ApplicationDomain::currentDomain();
  if (domain->hasDefinition(_cname)) return domain->getDefinition(_cname);
  if (_dir.empty()) return nullptr;
  if (CLoaderInfo::hasLoaderInfo(_dir)) return CLoaderInfo::getClass(_cname, _dir);
  if (_beforeFunc) _beforeFunc();
  auto loader = std::make_shared<CLoaderSwf>();
  loader->addLoaderList(_dir, CLoaderSwf::SAME_DOMAIN);
  loader->addEventListener(rt::Event::COMPLETE,
                           rt::EventListener::bind(shared_from_this(), &CClass::onLoaded));
  loader->init();
  return nullptr;
}

void CClass::onLoaded(rt::Event&) {
  if (_afterFunc) _afterFunc(classArgs(CLoaderInfo::getClass(_cname, _dir)));
}

void CClass::getClassAsync(const std::string& cname, const std::string& dir, BeforeFunc beforeFunc,
                           AfterFunc afterFunc, const rt::Value& afterParam, int ver) {
  auto request = std::make_shared<CClass>();
  request->_dir = pathOf(dir);
  request->_cname = cname;
  request->_beforeFunc = std::move(beforeFunc);
  // Copied rather than moved, because afterFunc is still called directly below.
  request->_afterFunc = afterFunc;
  request->_afterParam = afterParam;
  (void)ver;
  // Taken before direct(), which may itself start a load. Were that load to finish inside the
  // call, a later check would find the library loaded and answer afterFunc a second time.
  bool loaded = CLoaderInfo::hasLoaderInfo(request->_dir);
  if (auto cls = request->direct()) {
    if (afterFunc) afterFunc(request->classArgs(cls));
  } else if (loaded && afterFunc) {
    // The library is loaded and lacks the symbol: the caller hears so rather than waiting for ever.
    afterFunc(request->classArgs(nullptr));
  }
}

void CClass::loadSwf(const std::vector<std::string>& dirList, BeforeFunc /*beforeFunc*/, AfterFunc afterFunc,
                     const rt::Value& afterParam, ProgressFunc onProgress) {
  auto request = std::make_shared<CClass>();
  request->_afterFunc = std::move(afterFunc);
  request->_afterParam = afterParam;
  request->_counter = 0;
  request->_total = dirList.size();
  request->_onProgress = std::move(onProgress);
  auto loader = std::make_shared<CLoaderSwf>();
  // The listeners go on before init(), since a list with nothing left to load completes inside
  // that call.
  loader->addEventListener(rt::Event::COMPLETE, rt::EventListener::bind(request, &CClass::onBatchComplete));
  if (request->_onProgress)
    loader->addEventListener(rt::Event::INIT, rt::EventListener::bind(request, &CClass::onBatchInit));
  for (const auto& name : dirList) {
    std::string path = pathOf(name);
    if (!CLoaderInfo::hasLoaderInfo(path)) loader->addLoaderList(path, CLoaderSwf::SAME_DOMAIN);
  }
  loader->init();
}

// Files skipped as already loaded still count in _total. With four names and one skipped, three
// INIT events give 0.25, 0.5 and 0.75, so the end must be taken from afterFunc, not from a
// fraction of 1.
void CClass::onBatchInit(rt::Event&) {
  ++_counter;
  if (_onProgress) _onProgress(static_cast<double>(_counter) / static_cast<double>(_total));
}

void CClass::onBatchComplete(rt::Event&) {
  if (!_afterFunc) return;
  if (_afterParam.isNullish()) {
    _afterFunc({});
  } else {
    _afterFunc({_afterParam});
  }
}
