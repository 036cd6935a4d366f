// The display-list view of one picture of the media folder, by name: the picture comes from the image
// cache at once, or through the shared loader table, and replaces the placeholder when it arrives.
//
// source is the path ("media/" + name). Asking again for the current path does nothing, also after a
// failure (a failed picture is not retried under its name). A new path abandons the old request (its
// load goes on for others; its answer never reaches this view). A picture that does not arrive leaves
// the placeholder. The bitmap data belongs to the cache and to every view showing it: no view disposes
// it. Subclasses override setImageSource and the handlers; the loader calls the overrides. A view that
// goes away is never called by a load. Every view, a subclass's too, shows its picture through showImage,
// which logs "NAME: SOURCE shown" (NAME the view's class): the line the client runs wait on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/CImageLoader.h"
#include "fl/Bitmap.h"
#include "ui/VFlashNode.h"

class VFlashImageLoader : public VFlashNode {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  VFlashImageLoader();

  void dispose() override;
  const std::string& source() const { return _source; }
  virtual void setImageSource(const std::string& value, std::shared_ptr<fl::DisplayObject> placeHolder = nullptr);
  bool isLoaded() const { return _isLoaded; }
  virtual void loader_completeHandler(rt::Event& e);
  virtual void _loadeImageDone(std::shared_ptr<fl::Bitmap> bitmap);
  virtual void loader_errorHandler(rt::Event& e);
  bool smoothing() const { return _smoothing; }
  virtual void setSmoothing(bool value);

  std::shared_ptr<fl::Bitmap> image;
  std::shared_ptr<fl::DisplayObject> placeHolder;
  std::shared_ptr<CImageLoader> loader;

 protected:
  // Subscribes this view's (possibly overridden) handlers to loader, holding the view weakly.
  void subscribe(const std::shared_ptr<CImageLoader>& to);
  // Takes this view's subscriptions off the loader and drops it.
  void unsubscribe();
  // Shows bitmap in the placeholder's place: the load's subscriptions dropped, the picture added,
  // over() run (what a subclass lays over the picture), the placeholder taken off, the view loaded and
  // the picture logged as shown.
  void showImage(std::shared_ptr<fl::Bitmap> bitmap, const std::function<void()>& over = nullptr);

  bool _isLoaded = false;
  bool _smoothing = true;
  std::string _source;
};
