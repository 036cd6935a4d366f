// A row (or column) of page symbols: one per page, the selected page's from the selected factory.
// selectedIndex stays within 0 .. pageCount - 1 (0 without pages); "change" is sent only when it really
// changes, also when a smaller page count pulls it back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ctl/FeathersControl.h"

namespace ctl {

class PageIndicator : public FeathersControl {
 public:
  static constexpr const char* DIRECTION_HORIZONTAL = "horizontal";
  static constexpr const char* DIRECTION_VERTICAL = "vertical";
  using SymbolFactory = std::function<std::shared_ptr<gpu::DisplayObject>()>;

  PageIndicator() = default;
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  int pageCount() const { return pageCount_; }
  void setPageCount(int n);
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int i);
  const std::string& direction() const { return direction_; }
  void setDirection(const std::string& d);
  double gap() const { return gap_; }
  void setGap(double g);
  void setNormalSymbolFactory(SymbolFactory f);
  void setSelectedSymbolFactory(SymbolFactory f);

 protected:
  void draw() override;

 private:
  int pageCount_ = 1;
  int selectedIndex_ = 0;
  std::string direction_ = DIRECTION_HORIZONTAL;
  double gap_ = 0;
  SymbolFactory normal_, selected_;
};

}  // namespace ctl
