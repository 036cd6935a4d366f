/*
 * Two entry points make up the start of the application. installEngineHooks fills a table of
 * callbacks through which the engine reaches the display, asset, analytics and message-box code,
 * and launch then builds the root sprite and runs the start-up that sets the engine going. The
 * start-up attaches error reporting first, so that failures in the later steps are reported, and
 * hands the sprite to the engine as its root.
 */
#include "game/Kestrove.h"

#include "artlib/ComponentConfig.h"
#include "artlib/Gauge.h"
#include "artlib/Swf.h"
#include "artlib/VUXTriangleFan.h"
#include "assets/AssetGroupManager.h"
#include "assets/CClass.h"
#include "assets/CFontUtils.h"
#include "assets/CLoaderInfo.h"
#include "bridges/CModuleLocalNotification.h"
#include "common/MessageBox.h"
#include "common/QuestionBox.h"
#include "data/CDataEventLog.h"
#include "extensions/UmengameManager.h"
#include "fl/Picture.h"
#include "fl/Stage.h"
#include "kernel/CApplicationConfig.h"
#include "kernel/CEngine.h"
#include "kernel/CToolLog.h"
#include "kernel/CUpdateManager.h"
#include "kernel/GlobalErrorHandler.h"
#include "kernel/NetWorkCheckUtil.h"
#include "rt/Error.h"
#include "rt/File.h"
#include "rt/Sound.h"
#include "startup/CModuleVUXPic.h"
#include "ui/CSystemEvent.h"
#include "ui/VFlashRootNode.h"
#include "ui/VUXDirector.h"
#include "ui/VUXNode.h"

// The start-up is kept out of the constructor because it calls shared_from_this, which works only
// once a shared_ptr owns the object. The sprite is also on the stage before the engine receives
// it.
std::shared_ptr<Kestrove> Kestrove::launch() {
  auto app = std::make_shared<Kestrove>();
  fl::Stage::main()->addChild(app);
  app->startUp();
  return app;
}

void Kestrove::startUp() {
  // Errors nothing catches are reported from here on.
  GlobalErrorHandler::listenUncaughtErrors();
  CToolLog::o()->info("Kestrove: uncaught-error reporter attached");

  // Policy 7 is ReportPolicy::SEND_ON_EXIT. The manager passes the key, policy and channel on only
  // for iOS.
  UmengameManager::InitializeUmengame(CGameConsts::UMENGAME_APPKEY_IOS(), 7, CApplicationConfig::CHANID());
  UmengameManager::SetAppVersion(CUpdateManager::getApplicationVersionNumber());
  rt::setAudioPlaybackMode("ambient");
  const auto& stage = fl::Stage::main();
  stage->align = "L";
  stage->autoOrients = true;
  stage->scaleMode = "showAll";
  CToolLog::o()->info("Kestrove: analytics started, audio ambient, stage aligned L, auto-orienting, showAll");

  CEngine* engine = CEngine::sharedEngine();
  // The counts are taken from the registered names before the engine starts, so a registration
  // that was left out shows up in the log as a lower number.
  CToolLog::o()->info(
      "Kestrove: engine made: " + std::to_string(engine->stateManager()->registeredNames().size()) +
      " states, " + std::to_string(engine->dataManager()->registeredNames().size()) + " data modules, " +
      std::to_string(engine->moduleManager()->registeredNames().size()) + " modules");
  engine->start(std::static_pointer_cast<fl::Sprite>(shared_from_this()));

  CEngine::enterDataModule("CDataEventLog");
  CEventLogManager::addOnceUmengEvent("EVENT_BEGIN_OPEN");
  CToolLog::o()->info("Kestrove: first-launch event checked; waiting for the GPU root");
}

std::shared_ptr<fl::Bitmap> Kestrove::Default() {
  // A splash larger than this is no splash.
  constexpr size_t kMaxSplashBytes = 8 << 20;
  rt::File file("app:/Default.jpg");
  // The reason starts as the missing-file case and is replaced by the decoder's or the read
  // error's text, so the single log line below serves all three failures. Only rt::Error is
  // caught; any other exception leaves this method.
  std::string why = "no such file";
  if (file.exists()) {
    try {
      rt::ByteArray bytes = file.readAll(kMaxSplashBytes);
      if (auto data = fl::decodePicture(bytes.toString(), &why)) return std::make_shared<fl::Bitmap>(data);
    } catch (const rt::Error& e) {
      why = e.message();
    }
  }
  CToolLog::o()->error("Kestrove: the splash picture app:/Default.jpg cannot be shown: " + why);
  return nullptr;
}

// Call this before launch, since startUp starts the engine that uses these hooks.
void installEngineHooks() {
  // This stores the function, not a picture, so nothing is read or decoded here.
  VUXPicView::splashClass = &Kestrove::Default;
  CEngine::Hooks h;
  h.rootClass = &VUXRootNode::cls();
  h.defaultStarlingAsset = [](const std::shared_ptr<gpu::AssetManager>& assets) {
    AssetGroupManager::o()->defaultStarlingAsset(assets);
  };
  h.attachFlashRoot = [](const std::shared_ptr<fl::Sprite>& rootSprite) {
    if (rootSprite) rootSprite->addChild(VFlashRootNode::o());
  };
  h.setFlashViewPort = [](const fl::Rectangle& viewPort) { VFlashRootNode::o()->setViewPort(viewPort); };
  // The cast root is made known through VUXRootNode::o and given to Swf before it is returned, so
  // both are set up by the time the engine gets the node back.
  h.rootCreated = [](const std::shared_ptr<gpu::DisplayObject>& root) {
    auto node = std::dynamic_pointer_cast<VUXRootNode>(root);
    VUXRootNode::o(node);
    Swf::init(node);
    return node;
  };
  h.registerEmbeddedFont = [] { CFontUtils::registerEmbeddedFont(); };
  h.initStageHub = [](const std::shared_ptr<fl::Sprite>& rootSprite) { CSystemEvent::init(rootSprite); };
  h.registerStarlingSwfComponents = [] {
    ComponentConfig::addComponentClass("comp_gauge", [] { return std::make_shared<Gauge>(); });
    ComponentConfig::addComponentClass("comp_trifan", [] { return std::make_shared<VUXTriangleFan>(); });
  };
  h.directorActivate = [] { VUXDirector::o()->onActivate(); };
  h.directorDeactivate = [] { VUXDirector::o()->onDeactivate(); };
  // Both analytics hooks are set on all platforms; UmengameManager lets them through only on
  // Android.
  h.analyticsPause = [] { UmengameManager::OnPauseUmeng(); };
  h.analyticsResume = [] { UmengameManager::OnResumeUmeng(); };
  h.clearNotificationSwitch = [] { CModuleLocalNotification::SWITCH_ACITIVITY = false; };
  // The load's result list is ignored. Success is judged by whether loader info for "msgbox.swf"
  // exists afterwards, so done receives false when the load ended without it.
  h.loadMessageBoxLibrary = [](std::function<void(bool)> done) {
    CClass::loadSwf({"msgbox.swf"}, nullptr, [done](const rt::ValueList&) {
      done(CLoaderInfo::hasLoaderInfo(CClass::pathOf("msgbox.swf")));
    });
  };
  h.askOnTopLayer = [](const std::string& text, std::function<void()> onSure,
                       std::function<void()> onCancel) {
    auto box = QuestionBox::popWithData(rt::Value(text), std::move(onSure), std::move(onCancel));
    VFlashRootNode::o()->topLayer()->addChild(box);
  };
  // The table is moved away here, so each hook must be set above this line.
  CEngine::installHooks(std::move(h));
  NetWorkCheckUtil::setTeller([](const std::string& text) { MessageBox::popWithData(rt::Value(text)); });
}
