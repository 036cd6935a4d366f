// One loaded art library: its description (a zlib stream of JSON: kind tables of symbol records),
// its texture store and its animation ticker, at the library's frame rate.
//
// Swf::init(root) binds the runtime to the GPU root whose "enterFrame" drives every library's ticker;
// a second call keeps the first root. A library made before it raises "要使用Swf，请先调用Swf.init".
// The constructor reads a private copy of the description bytes (the caller's stay as they are),
// inflated within the byte array's bound; a description that does not inflate or is not a JSON object
// raises an error naming the library. Records are read typed (rt/SymbolRecords.h): a short or mistyped
// record raises an error, with a log line naming the library and the symbol.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "artlib/SwfUpdateManager.h"
#include "gpu/AssetManager.h"
#include "gpu/DisplayObject.h"
#include "rt/ByteArray.h"
#include "rt/SymbolRecords.h"
#include "rt/Value.h"

class Swf : public std::enable_shared_from_this<Swf> {
 public:
  static constexpr const char* dataKey_Sprite = "spr";
  static constexpr const char* dataKey_Image = "img";
  static constexpr const char* dataKey_MovieClip = "mc";
  static constexpr const char* dataKey_TextField = "text";
  static constexpr const char* dataKey_Button = "btn";
  static constexpr const char* dataKey_Scale9 = "s9";
  static constexpr const char* dataKey_ShapeImg = "shapeImg";
  static constexpr const char* dataKey_Component = "comp";
  static constexpr const char* dataKey_Particle = "particle";
  static constexpr const char* dataKey_BDClip = "bdc";
  static constexpr double ANGLE_TO_RADIAN = 0.017453292519943295;

  static void init(std::shared_ptr<gpu::DisplayObjectContainer> starlingRoot);
  static std::shared_ptr<gpu::DisplayObjectContainer> starlingRoot();
  static bool isInit();

  // name: the library's name, for reports.
  Swf(const rt::ByteArray& swfData, std::shared_ptr<gpu::AssetManager> assets, int fps = 24,
      std::string name = "");
  ~Swf();

  const std::string& name() const { return name_; }
  // The library table.
  const rt::Value& swfData() const { return _swfDatas; }
  const std::shared_ptr<gpu::AssetManager>& assets() const { return _assets; }
  const std::shared_ptr<SwfUpdateManager>& swfUpdateManager() const { return _swfUpdateManager; }
  int fps() const;
  // Sets the time step and the ticker's rate (restarting its accumulator); raises once disposed.
  void setFps(int v);
  // Seconds per library frame: 1000 / fps x 0.001.
  double passedTime() const { return _passedTime; }
  std::string textureSmoothing = "bilinear";

  // The record of a symbol in a kind table; raises (with a log line) when the library, the table or
  // the symbol is missing.
  rt::Value record(const std::string& kind, const std::string& name) const;
  // The child records of a "spr", "btn" or "comp" symbol, read typed.
  std::vector<rt::SymbolRecord> childRecords(const std::string& kind, const std::string& name) const;
  // The clip record of an "mc" symbol, or of the "bdc" one when "mc" lacks it.
  rt::ClipRecord clipRecord(const std::string& name) const;

  // Stops the ticker; with disposeAssets, purges the texture store. Drops the store, the table and
  // the ticker.
  void dispose(bool disposeAssets);
  bool disposed() const { return disposed_; }

 private:
  [[noreturn]] void refuse(const std::string& symbol, const std::string& why) const;

  std::string name_;
  rt::Value _swfDatas;
  std::shared_ptr<gpu::AssetManager> _assets;
  std::shared_ptr<SwfUpdateManager> _swfUpdateManager;
  double _passedTime = 0;
  bool disposed_ = false;
};

// Reads description bytes: a private copy, inflated within the byte array's bound, parsed as a JSON
// object. False with the reason otherwise.
bool readSwfDescription(const rt::ByteArray& bytes, rt::Value& table, std::string* error);

// The loader of libraries stays reachable through this header.
#include "artlib/SwfAssetManager.h"  // IWYU pragma: export
