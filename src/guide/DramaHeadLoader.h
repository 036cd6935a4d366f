// A speaker's head picture in a dialogue: a picture of the media folder by name that calls back once
// each time a new picture is on screen (at once for a cached picture, inside setImageSource; after the
// load otherwise; never after a failed load). Asking again for the current name does nothing; an empty
// name leaves the placeholder. Names come from the tables, which an update may replace: "media/" + name
// goes through the content key check, and a refused name shows no picture (logged).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/VFlashImageLoader.h"

class DramaHeadLoader : public VFlashImageLoader {
 public:
  explicit DramaHeadLoader(std::function<void()> cb);

  void setImageSource(const std::string& value, std::shared_ptr<fl::DisplayObject> placeHolder = nullptr) override;
  void loader_completeHandler(rt::Event& e) override;

 private:
  std::function<void()> _cb;
};
