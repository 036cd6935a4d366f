// Component classes by registered name, one registry per application (made on first use), holding
// at first the four toolkit components. A symbol's class is that of the first registered name the
// symbol name begins with; none: null (the factory then answers the content sprite).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "artlib/ISwfComponent.h"

class ComponentConfig {
 public:
  using ComponentClass = std::function<std::shared_ptr<ISwfComponent>()>;

  static ComponentConfig& getInstance();
  ComponentConfig();

  static ComponentClass getComponentClass(const std::string& classKey) {
    return getInstance().componentClassOf(classKey);
  }
  static void addComponentClass(const std::string& compName, ComponentClass compClass) {
    getInstance().add(compName, std::move(compClass));
  }
  static void removeComponentClass(const std::string& compName) { getInstance().remove(compName); }

  ComponentClass componentClassOf(const std::string& classKey) const;
  void add(const std::string& compName, ComponentClass compClass);
  void remove(const std::string& compName);

 private:
  std::vector<std::pair<std::string, ComponentClass>> componentClass;
};
