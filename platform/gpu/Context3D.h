// The GPU context of the engine: programs, vertex and index buffers, blend factors, a texture sampler,
// program constants, vertex attributes and the indexed triangle draw. Every call is recorded as one line
// of text (calls()), in order, so that a test can read what a frame asked of the GPU. The record keeps the
// latest calls only (kMaxRecordedCalls at most): each frame of an emitter adds a dozen lines, and a whole
// session would otherwise hold every line of every frame.
//
// Drawing is done in software, on the cairo surface bound with bindSurface() (an ARGB32 image surface;
// its pixels are premultiplied). Only the one program pair the particle emitters use runs: positions
// through the matrix in vertex constants 0 to 3 (m44), the colour attribute times vertex constant 4,
// the texture sampled at the texture coordinates (linear, clamped; outside the texture transparent)
// times that colour, then src x S + dst x D per channel with the two blend factors. Any other program
// is recorded and draws nothing.
// The perspective image's pair runs too (Stage3DPerspective.cpp), known by its exact source; an upload
// of a pair that does not run is logged as an error.
//
// The AGAL assembler keeps the source: its "byte code" is the source text.
//
// A context that is disposed (or lost with its engine's context) refuses every call, and so do the
// resources it made, with the engine's missing-context error. Contexts live in a shared_ptr.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fl/Bitmap.h"
#include "gpu/Matrix3D.h"
#include "rt/ByteArray.h"

namespace gpu {

class Texture;
class Context3D;

// The engine's error for a missing GPU context.
[[noreturn]] void throwMissingContext();

class AGALMiniAssembler {
 public:
  // mode: "vertex" or "fragment". The result holds the source as written.
  rt::ByteArray assemble(const std::string& mode, const std::string& source, int version = 1);
  const rt::ByteArray& agalcode() const { return agalcode_; }

 private:
  rt::ByteArray agalcode_;
};

class Program3D {
 public:
  explicit Program3D(std::weak_ptr<Context3D> owner) : owner_(std::move(owner)) {}
  void upload(const rt::ByteArray& vertexProgram, const rt::ByteArray& fragmentProgram);
  void dispose();
  bool disposed() const { return disposed_; }
  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }

 private:
  friend class Context3D;
  std::weak_ptr<Context3D> owner_;
  std::string vertex_, fragment_;
  bool disposed_ = false;
};

class VertexBuffer3D {
 public:
  VertexBuffer3D(std::weak_ptr<Context3D> owner, int numVertices, int data32PerVertex)
      : owner_(std::move(owner)),
        numVertices_(numVertices),
        data32PerVertex_(data32PerVertex),
        data_(size_t(numVertices) * data32PerVertex) {}
  // Copies numVertices vertices from data into the buffer at startVertex; a range outside the buffer
  // raises a RangeError.
  void uploadFromVector(const std::vector<float>& data, int startVertex, int numVertices);
  void dispose();
  bool disposed() const { return disposed_; }
  int numVertices() const { return numVertices_; }
  int data32PerVertex() const { return data32PerVertex_; }
  const std::vector<float>& data() const { return data_; }

 private:
  std::weak_ptr<Context3D> owner_;
  int numVertices_, data32PerVertex_;
  std::vector<float> data_;
  bool disposed_ = false;
};

class IndexBuffer3D {
 public:
  IndexBuffer3D(std::weak_ptr<Context3D> owner, int numIndices)
      : owner_(std::move(owner)), data_(size_t(numIndices)) {}
  void uploadFromVector(const std::vector<uint32_t>& data, int startOffset, int count);
  void dispose();
  bool disposed() const { return disposed_; }
  int numIndices() const { return int(data_.size()); }
  const std::vector<uint32_t>& data() const { return data_; }

 private:
  std::weak_ptr<Context3D> owner_;
  std::vector<uint32_t> data_;
  bool disposed_ = false;
};

class Context3D : public std::enable_shared_from_this<Context3D> {
 public:
  Context3D() = default;
  Context3D(const Context3D&) = delete;
  Context3D& operator=(const Context3D&) = delete;

  std::shared_ptr<Program3D> createProgram();
  std::shared_ptr<VertexBuffer3D> createVertexBuffer(int numVertices, int data32PerVertex);
  std::shared_ptr<IndexBuffer3D> createIndexBuffer(int numIndices);

  void setBlendFactors(const std::string& source, const std::string& destination);
  // The texture's GPU base is bound (its root); null clears the sampler.
  void setTextureAt(int sampler, const std::shared_ptr<Texture>& texture);
  void setProgram(const std::shared_ptr<Program3D>& program);
  // transposedMatrix: the registers hold the matrix's rows (m44 then computes m x v), else its columns.
  void setProgramConstantsFromMatrix(const std::string& programType, int firstRegister,
                                     const Matrix3D& matrix, bool transposedMatrix = false);
  void setProgramConstantsFromVector(const std::string& programType, int firstRegister,
                                     const std::vector<double>& data, int numRegisters = -1);
  // format: "float1" to "float4"; a null buffer clears the attribute.
  void setVertexBufferAt(int index, const std::shared_ptr<VertexBuffer3D>& buffer, int bufferOffset = 0,
                         const std::string& format = "float4");
  void drawTriangles(const std::shared_ptr<IndexBuffer3D>& indexBuffer, int firstIndex = 0,
                     int numTriangles = -1);
  // The composed frame of the engine's stage, scaled to the bitmap data's size.
  void drawToBitmapData(const std::shared_ptr<fl::BitmapData>& destination);
  void dispose();
  bool disposed() const { return disposed_; }

  // Stand-in only: the surface the draws land on (the cairo context's target; null: none, draws are
  // recorded only) and who composes a frame for drawToBitmapData.
  void bindSurface(cairo_t* cr);
  void setComposer(std::function<void(cairo_t*, int width, int height)> composer) {
    composer_ = std::move(composer);
  }
  // The record's bound: past it, its older half is dropped.
  static constexpr size_t kMaxRecordedCalls = 8192;
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Triangles drawn by the program pair that runs.
  uint64_t trianglesDrawn() const { return trianglesDrawn_; }

 private:
  friend class Program3D;
  friend class VertexBuffer3D;
  friend class IndexBuffer3D;
  struct Attribute {
    std::shared_ptr<VertexBuffer3D> buffer;
    int offset = 0, size = 0;
  };
  void record(std::string call);
  void check() const;
  // The live owner of a resource, or the missing-context error.
  static std::shared_ptr<Context3D> live(const std::weak_ptr<Context3D>& owner);
  static void recordDispose(const std::weak_ptr<Context3D>& owner, const char* what);
  void rasterize(const IndexBuffer3D& ib, int firstIndex, int numTriangles);
  static bool isPerspectiveImage(const Program3D& p);
  void rasterizePerspective(const IndexBuffer3D& ib, int firstIndex, int numTriangles);

  std::vector<std::string> calls_;
  bool disposed_ = false;
  std::string blendSource_ = "one", blendDestination_ = "zero";
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Program3D> program_;
  std::array<std::array<double, 4>, 8> vertexConstants_{};
  std::array<Attribute, 8> attributes_;
  cairo_surface_t* surface_ = nullptr;
  double offsetX_ = 0, offsetY_ = 0;
  double clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
  std::function<void(cairo_t*, int, int)> composer_;
  uint64_t trianglesDrawn_ = 0;
};

}  // namespace gpu
