// A bundle folder of its own for symbol-library tests: the packed sample libraries copied in, and
// small library files (good, corrupt) written by the test.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "rt/ByteArray.h"
#include "rt/Json.h"
#include "rt/System.h"

class LibraryBundle {
 public:
  // The bundle that the build packs from content/.
  static std::filesystem::path builtBundle() {
    if (const char* dir = std::getenv("KESTROVE_BUNDLE_DIR"); dir && *dir) return dir;
    // <build>/tests/test_x -> <build>/bundle
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bundle";
  }

  LibraryBundle() {
    static std::atomic<int> serial{0};
    root_ = std::filesystem::temp_directory_path() /
            ("kestrove_swf_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(root_ / "asset" / "swf");
    rt::Settings::o().set("bundle", root_.string());
  }
  ~LibraryBundle() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  LibraryBundle(const LibraryBundle&) = delete;
  LibraryBundle& operator=(const LibraryBundle&) = delete;

  const std::filesystem::path& root() const { return root_; }

  // Copies a packed sample library ("msgbox.swf") into asset/swf/.
  void copySample(const std::string& file) const {
    std::filesystem::copy_file(builtBundle() / "asset" / "swf" / file, root_ / "asset" / "swf" / file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // Writes bytes as they stand to a path under the bundle ("asset/swf/x.swf").
  void writeRaw(const std::string& path, const std::string& bytes) const {
    std::filesystem::create_directories((root_ / path).parent_path());
    std::ofstream out(root_ / path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Writes a library: the table as JSON, zlib-compressed.
  void writeLibrary(const std::string& path, const rt::Value& table) const {
    writeCompressed(path, rt::JSON::stringify(table));
  }
  void writeCompressed(const std::string& path, const std::string& text) const {
    rt::ByteArray bytes = rt::ByteArray::fromString(text);
    bytes.compress();
    writeRaw(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.length()));
  }

  // A library of one-shape sprites: {"linkage": {name: "spr_" + name}, "spr": {...}, "shape": {...}}.
  static rt::Value spritesLibrary(std::initializer_list<std::string> linkageNames) {
    rt::Value linkage = rt::Value::object(), spr = rt::Value::object(), shape = rt::Value::object();
    for (const auto& n : linkageNames) {
      linkage.set(n, "spr_" + n);
      spr.set("spr_" + n, rt::JSON::parse(R"([["shape_box","shape",0,0,1,1,0,0,1,"box",null,null]])"));
    }
    shape.set("shape_box", rt::JSON::parse(R"([["rect",0,0,10,10,16711680,1]])"));
    return rt::Value::object({{"linkage", linkage}, {"spr", spr}, {"shape", shape}});
  }

 private:
  std::filesystem::path root_;
};
