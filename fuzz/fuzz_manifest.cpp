// Content-update manifests from outside (the resource server's "md5_new.json", kept in storage): the
// input is the stored manifest; the update selects its keys and resolves each one's local path and
// download address. Keys that are not content keys must be refused, never turned into paths.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "OwnFolder.h"
#include "kernel/CPublicConfig.h"
#include "kernel/CUpdateManager.h"
#include "kernel/FPathUtils.h"
#include "rt/File.h"
#include "rt/Runtime.h"
#include "rt/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = fuzzfolder::ownFolder("kestrove_fuzz_manifest_").string();
  rt::Runtime runtime(std::make_shared<rt::ManualClock>());
  rt::Settings::o().set("bundle", root + "/bundle");
  rt::Settings::o().set("storage", root + "/storage");
  rt::Settings::o().set("debug", "false");
  std::string text(reinterpret_cast<const char*>(data), size);
  (void)FPathUtils::isValidKey(text);
  rt::File("app-storage:/asset/md5_new.json").write(text);
  auto* config = CPublicConfig::o();
  config->set("MD5_REMOTE", "v");
  config->set("MD5_LOCAL", "v");
  auto* update = CUpdateManager::o();
  update->loadAppCheckFile();
  update->loadStorageCheckFile();
  update->loadRemoteCheckFile();
  rt::Value selected = update->selectDiffectFiles();
  for (const auto& key : selected.items())
    if (!FPathUtils::isValidKey(key.toString())) __builtin_trap();  // a refused key was selected
  for (const auto& key : update->fileMd5CheckRemote().keys()) {
    std::string path = update->getLocalPath(key);
    if (!path.empty() && !FPathUtils::isValidKey(key)) __builtin_trap();
    (void)update->getRemotePath(key);
  }
  return 0;
}
