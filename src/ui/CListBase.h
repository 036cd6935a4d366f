// The base of list views that own one recycling grid: the subclass builds the grid in init (run once,
// on the first arrival on the stage), the base adds it and loads it, and destroys it on disposal.
#pragma once

#include <memory>
#include <string>

#include "ui/CReuseScrollGrid.h"
#include "ui/VFlashNode.h"

class CListBase : public VFlashNode {
 public:
  explicit CListBase(const std::string& name = "") : VFlashNode(name) {}

  const std::shared_ptr<CReuseScrollGrid>& scrollBox() const { return _scrollBox; }
  void setScrollBox(std::shared_ptr<CReuseScrollGrid> box) { _scrollBox = std::move(box); }
  void dispose() override;

 protected:
  void initialize() override;
  // Subclasses make the grid here, store it as scrollBox and give it its data.
  virtual void init() {}

  std::shared_ptr<CReuseScrollGrid> _scrollBox;
};
