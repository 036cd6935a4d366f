/*
 * Takes the owned grid from init through adding and loading to its destruction.
 */
#include "ui/CListBase.h"

void CListBase::initialize() {
  VFlashNode::initialize();
  init();
  if (_scrollBox) {
    addChild(_scrollBox);
    _scrollBox->reload();
  }
}

void CListBase::dispose() {
  VFlashNode::dispose();
  if (_scrollBox) _scrollBox->destroy();
  _scrollBox.reset();
}
