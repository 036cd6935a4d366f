// The player head picture (display list): a picture of the media folder by name (a player's "headpic"
// as the server sends it, or a fixed name such as "card_head_sys.png"), scaled to w x h, with the VIP
// frame of "main.swf" over it from VIP level 1.
//
// The frame ("vux.game.ui.vip.frame") is made on first need and kept: its "vipframe" shows only at level
// 3, its clip "vipMC" stops at frame level + 1, and the whole is scaled by w / the width of "vipframe".
// setVip does not redraw; the next setImageSource does, also with the same name. While "main.swf" is not
// loaded the frame is skipped with a log line (its load is started) and the next redraw tries again.
// Names from the server are content keys: "media/" + name goes through the content update's key check,
// so "../x", absolute names and names with ":" are refused (logged) before any read or request, and
// the placeholder stays. cb() runs each time a picture is shown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/VFlashImageLoader.h"
#include "fl/MovieClip.h"

class HeadImageLoader : public VFlashImageLoader {
 public:
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  static constexpr const char* VIP_FRAME = "vux.game.ui.vip.frame";
  static constexpr const char* VIP_LIBRARY = "main.swf";

  HeadImageLoader(double w, double h, int vipLevel = -1, std::function<void()> cb = nullptr);

  // The portrait a player has before choosing one: "card_head_1011.png" for gender 0 (loosely equal),
  // "card_head_1031.png" for any other gender, a missing one included.
  static std::string defaultPortrait(const rt::Value& gender);

  void setData(const rt::Value& v) { _data = v; }
  const rt::Value& getData() const { return _data; }
  std::shared_ptr<fl::DisplayObjectContainer> getVipMC() const { return _vipmc; }
  // -1 for null or undefined, else the value as an int.
  void setVip(const rt::Value& viplevel);
  int vipLevel() const { return _vipLevel; }
  void updateVip();

  void setImageSource(const std::string& value, std::shared_ptr<fl::DisplayObject> placeHolder = nullptr) override;
  void loader_completeHandler(rt::Event& e) override;
  void _loadeImageDone2(std::shared_ptr<fl::Bitmap> bitmap);

 private:
  std::shared_ptr<fl::Bitmap> sized(const std::shared_ptr<fl::BitmapData>& data) const;

  double _w, _h;
  int _vipLevel;
  std::shared_ptr<fl::DisplayObjectContainer> _vipmc;
  std::function<void()> _cb;
  rt::Value _data;
};
