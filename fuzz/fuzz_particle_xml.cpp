// Particle descriptions ("pex" files of asset groups): parsed within the reader's bounds (no document
// type, nesting and node count bounded); what passes is walked whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "assets/AssetGroupManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto doc = AssetGroupManager::parseXml(std::string(reinterpret_cast<const char*>(data), size), &why);
  if (doc) {
    struct Walk : pugi::xml_tree_walker {
      bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_doctype || depth() >= AssetGroupManager::kMaxXmlDepth) std::abort();
        return true;
      }
    } walk;
    doc->traverse(walk);
  } else if (why.empty()) {
    std::abort();
  }
  return 0;
}
