// One loaded art library: its description (a zlib stream of JSON: kind tables of symbol records),
// its texture store and its animation ticker, at the library's frame rate.
//
// Swf::init(root) binds the runtime to the GPU root whose "enterFrame" drives every library's ticker;
// a second call keeps the first root. A library made before it raises "要使用Swf，请先调用Swf.init".
// The constructor reads a private copy of the description bytes (the caller's stay as they are),
// inflated within the byte array's bound; a description that does not inflate or is not a JSON object
// raises an error naming the library. Records are read typed (rt/SymbolRecords.h): a short or mistyped
// record raises an error, with a log line naming the library and the symbol.
//
// The create operations build display objects from symbol names (data: the child record the symbol is
// placed with, or null; only its kind-specific tail is applied here). A build is bounded: a symbol that
// contains itself (directly or through others), nesting deeper than kMaxNesting and more than
// kMaxBuiltObjects objects in one build raise an error with a log line. Every object the factory makes
// counts: sprites, images, text fields, nine-slice cells, buttons, clips, components and an emitter with
// each record of its particle pool. Particle descriptions are
// parsed once per symbol (a merge that replaces the symbol drops the parsed one).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "artlib/SwfUpdateManager.h"
#include "gpu/AssetManager.h"
#include "gpu/DisplayObject.h"
#include "rt/ByteArray.h"
#include "rt/SymbolRecords.h"
#include "rt/Value.h"

class ISwfComponent;
class SwfButton;
class SwfImage;
class SwfMovieClip;
class SwfParticleSyetem;
class SwfScale9Image;
class SwfShapeImage;
class SwfSprite;
namespace gpu {
class TextField;
}

class Swf : public std::enable_shared_from_this<Swf> {
 public:
  // What a create operation made: a display object, a component, or both in one.
  struct Made {
    std::shared_ptr<gpu::DisplayObject> display;
    std::shared_ptr<ISwfComponent> component;
  };
  using CreateFun = std::function<Made(Swf&, const std::string& name, const rt::Value& data)>;
  static constexpr int kMaxNesting = 32;
  static constexpr long kMaxBuiltObjects = 50000;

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

  // The kind dispatch table, in its fixed order; null for a kind it lacks.
  static const std::vector<std::pair<std::string, CreateFun>>& createFuns();
  static const CreateFun* createFun(const std::string& kind);

  // sprData, when not null, is the list of child records used instead of the "spr" record of name.
  std::shared_ptr<SwfSprite> createSprite(const std::string& name, const rt::Value& data = rt::Value(nullptr),
                                          const rt::Value& sprData = rt::Value(nullptr));
  std::shared_ptr<SwfMovieClip> createMovieClip(const std::string& name,
                                                const rt::Value& data = rt::Value(nullptr));
  std::shared_ptr<SwfImage> createImage(const std::string& name, const rt::Value& data = rt::Value(nullptr));
  std::shared_ptr<SwfButton> createButton(const std::string& name,
                                          const rt::Value& data = rt::Value(nullptr));
  std::shared_ptr<SwfScale9Image> createS9Image(const std::string& name,
                                                const rt::Value& data = rt::Value(nullptr));
  std::shared_ptr<SwfShapeImage> createShapeImage(const std::string& name,
                                                  const rt::Value& data = rt::Value(nullptr));
  std::shared_ptr<gpu::TextField> createTextField(const std::string& name,
                                                  const rt::Value& data = rt::Value(nullptr));
  // The component, or the content sprite when no component class is registered for the name. The
  // content sprite keeps data as its record but takes neither its filter nor its blend. A component
  // that is not a display object is kept in the placing sprite under its instance name.
  Made createComponent(const std::string& name, const rt::Value& data = rt::Value(nullptr));
  std::shared_ptr<SwfParticleSyetem> createParticle(const std::string& name,
                                                    const rt::Value& data = rt::Value(nullptr));
  // An object of the first kind (in the table's order) whose table holds a truthy record for name, or
  // null; a component that is not a display object raises an error.
  std::shared_ptr<gpu::DisplayObject> createDisplayObject(const std::string& name);

  // Whether the kind's table holds a record for name (particle: a truthy one); "mc" then "bdc" for
  // clips. A library without the kind's table raises an error.
  bool hasSprite(const std::string& name) const { return has(dataKey_Sprite, name); }
  bool hasMovieClip(const std::string& name) const;
  bool hasImage(const std::string& name) const { return has(dataKey_Image, name); }
  bool hasButton(const std::string& name) const { return has(dataKey_Button, name); }
  bool hasS9Image(const std::string& name) const { return has(dataKey_Scale9, name); }
  bool hasShapeImage(const std::string& name) const { return has(dataKey_ShapeImg, name); }
  bool hasComponent(const std::string& name) const { return has(dataKey_Component, name); }
  bool hasParticle(const std::string& name) const;

  // Adds or replaces the symbols of another library table, kind by kind; a kind this library has no
  // table for raises an error (the kinds merged before it stay merged).
  void mergerSwfData(const rt::Value& swfData);
  void mergerSwfDataBytes(const rt::ByteArray& swfDataBytes);

  // Parsed particle descriptions held, by symbol.
  size_t particleXmlCount() const { return _particleXML.size(); }

  // Stops the ticker; with disposeAssets, purges the texture store and its run-time textures. Drops
  // the store, the table and the ticker.
  void dispose(bool disposeAssets);
  bool disposed() const { return disposed_; }

 private:
  class Building;
  [[noreturn]] void refuse(const std::string& symbol, const std::string& why) const;
  // Counts objects made by the build under way (a call outside any build starts its own); refuses past
  // kMaxBuiltObjects.
  void spend(const std::string& symbol, long objects);
  // createSprite; placingLook: whether the placing record's filter and blend go to the sprite.
  std::shared_ptr<SwfSprite> buildSprite(const std::string& name, const rt::Value& data,
                                         const rt::Value& sprData, bool placingLook);
  bool has(const char* kind, const std::string& name) const;
  rt::Value table(const std::string& kind, const std::string& name) const;
  std::shared_ptr<gpu::Texture> texture(const std::string& name) const;
  [[noreturn]] void textureMissing(const std::string& texture) const;
  // The placing record read typed (null data: none).
  std::optional<rt::SymbolRecord> placing(const std::string& name, const rt::Value& data) const;

  std::map<std::string, std::shared_ptr<const pugi::xml_document>> _particleXML;
  std::vector<std::string> building_;  // kind + ":" + symbol of the builds under way, outermost first
  long built_ = 0;                     // objects made by the outermost build under way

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
