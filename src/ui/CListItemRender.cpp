/*
 * Builds the renderer's class entry, with a destroy function that can be found by name, and stores
 * its data.
 */
#include "ui/CListItemRender.h"

const rt::ClassInfo& CListItemRender::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<CListItemRender>("vuxt.engine.ui.CListItemRender", &VFlashNode::cls())
          .raw("destroy", rt::Property{[](const rt::Object& o) {
                                         auto self = std::const_pointer_cast<rt::Object>(o.shared_from_this());
                                         // The returned function holds the renderer weakly:
                                         // keeping it does not keep the renderer alive, and
                                         // calling it after the renderer is gone does nothing.
                                         std::weak_ptr<rt::Object> weak = self;
                                         return rt::Value::function([weak](const rt::ValueList&) {
                                           if (auto r = std::dynamic_pointer_cast<CListItemRender>(weak.lock()))
                                             r->destroy();
                                           return rt::Value();
                                         });
                                       },
                                       nullptr});
  return c;
}

CListItemRender::CListItemRender() : VFlashNode("") {}

void CListItemRender::setData(const rt::Value& v) {
  if (!rt::Value::strictEquals(_data, v)) _data = v;
}
