// Symbol libraries: data-only files of named display-list symbols ("msgbox.swf"), and the symbol
// classes they define. The file format is described in docs/symbol-libraries.md.
//
// A library is a table of linkage names to symbols; each symbol describes a movie clip, sprite,
// button, shape or image, and the children they are built of. Creating a symbol class builds a fresh
// display tree each time. Records are read by the shared typed reader (rt/SymbolRecords.h). Nothing in
// a library is ever run as code: a malformed record is logged and
// stands in as an empty sprite.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fl/DisplayObject.h"
#include "rt/ByteArray.h"
#include "rt/Value.h"

namespace fl {

class BitmapData;
class SymbolClass;

// Where the library code writes its log lines (a malformed file, a record that names a missing
// symbol). Standard error by default; the game routes it to its own log.
using LibraryLogSink = std::function<void(const std::string& line)>;
void setLibraryLogSink(LibraryLogSink sink);
void libraryLog(const std::string& line);

class SymbolLibrary : public std::enable_shared_from_this<SymbolLibrary> {
 public:
  // Largest description (inflated JSON text) a library file may hold.
  static constexpr size_t kMaxDescriptionBytes = size_t{16} << 20;

  // Reads the bytes of a library file. A file that is not a zlib stream, inflates beyond
  // kMaxDescriptionBytes, is not JSON or has no "linkage" table is refused: the answer is null and
  // error says why.
  static std::shared_ptr<SymbolLibrary> parse(const std::string& url, const rt::ByteArray& bytes,
                                              std::string* error = nullptr);
  // The same over a table already in memory (tests, tools).
  static std::shared_ptr<SymbolLibrary> fromTable(const std::string& url, const rt::Value& table,
                                                  std::string* error = nullptr);

  const std::string& url() const { return url_; }
  // The symbol classes of the linkage table, in file order.
  std::vector<std::shared_ptr<SymbolClass>> classes();

  // The kind of a symbol ("mc", "bdc", "spr", "btn", "shape", "img"), or "" when no table has it
  // ("bdc" only for a name that "mc" lacks).
  std::string kindOf(const std::string& symbol) const;
  // A fresh display tree of a symbol; an unknown symbol gives an empty sprite (and a log line), as
  // does one whose tree would pass the bounds of one construction.
  std::shared_ptr<DisplayObject> build(const std::string& symbol) const;

  // What one construction (one build or create) may make in all. Nesting multiplies the instances
  // of a clip, so a few hundred bytes could otherwise describe 1024^64 objects.
  struct Bounds {
    long objects = 100000;       // display objects
    long frameRecords = 200000;  // frame records read by all the clips built
  };
  const Bounds& bounds() const { return bounds_; }
  void setBounds(const Bounds& b) { bounds_ = b; }

 private:
  class Builder;
  SymbolLibrary() = default;
  std::shared_ptr<BitmapData> image(const std::string& symbol) const;

  std::string url_;
  rt::Value table_;
  Bounds bounds_;
  mutable std::map<std::string, std::shared_ptr<BitmapData>> images_;  // decoded on first use
};

// A symbol exported under a linkage name. Each create() builds a new display tree: a MovieClip for a
// movie-clip symbol, a Sprite, SimpleButton, Shape or Bitmap for the other kinds.
class SymbolClass : public rt::Object {
 public:
  SymbolClass(std::shared_ptr<const SymbolLibrary> library, std::string linkageName, std::string symbol)
      : library_(std::move(library)), name_(std::move(linkageName)), symbol_(std::move(symbol)) {}
  const rt::ClassInfo& classInfo() const override { return cls(); }
  static const rt::ClassInfo& cls();

  // The linkage name ("messagebox.query").
  const std::string& name() const { return name_; }
  // The symbol it exports ("mc_query") and that symbol's kind.
  const std::string& symbol() const { return symbol_; }
  std::string kind() const { return library_->kindOf(symbol_); }
  const std::string& libraryUrl() const { return library_->url(); }

  // A new instance. Constructor arguments are accepted and have no effect: a symbol has no code.
  std::shared_ptr<DisplayObject> create(const rt::ValueList& args = {}) const;
  template <class T>
  std::shared_ptr<T> createAs(const rt::ValueList& args = {}) const {
    return std::dynamic_pointer_cast<T>(create(args));
  }
  std::string toString() const override { return "[class " + name_ + "]"; }

 private:
  std::shared_ptr<const SymbolLibrary> library_;
  std::string name_;
  std::string symbol_;
};

}  // namespace fl
