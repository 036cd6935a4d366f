/*
 * Exposes five of the filter's fields by name through a class table built on the first cls() call.
 */
#include "gpu/BlurFilter.h"

namespace gpu {

namespace {

template <class T>
rt::Property field(T BlurFilter::*f) {
  // The casts are unchecked: both accessors must be given a BlurFilter or an object derived from
  // it.
  return {[f](const rt::Object& o) { return rt::Value(static_cast<const BlurFilter&>(o).*f); },
          [f](rt::Object& o, const rt::Value& v) { static_cast<BlurFilter&>(o).*f = rt::fromValue<T>(v); }};
}

}  // namespace

const rt::ClassInfo& BlurFilter::cls() {
  static const rt::ClassInfo c =
      rt::ClassInfo::make<BlurFilter>("starling.filters.BlurFilter", &rt::Object::cls())
          .raw("blurX", field(&BlurFilter::blurX))
          .raw("blurY", field(&BlurFilter::blurY))
          .raw("mode", field(&BlurFilter::mode))
          .raw("offsetX", field(&BlurFilter::offsetX))
          .raw("offsetY", field(&BlurFilter::offsetY));
  return c;
}

}  // namespace gpu
