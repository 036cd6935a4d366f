// The runtime's byte array: a growable buffer with a read/write position, big- or little-endian numbers,
// UTF-8 texts, zlib and raw-deflate compression and AMF3 object serialisation.
//
// Reading past the end throws an rt::Error named "EOFError"; a failed decompression or malformed AMF3
// data throws an rt::Error named "IOError" or "RangeError". The buffer is left as it was then, apart
// from the position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rt/Value.h"

namespace rt {

namespace Endian {
inline constexpr const char* BIG = "bigEndian";
inline constexpr const char* LITTLE = "littleEndian";
}  // namespace Endian

namespace CompressionAlgorithm {
inline constexpr const char* ZLIB = "zlib";
inline constexpr const char* DEFLATE = "deflate";
}  // namespace CompressionAlgorithm

class ByteArray;

// The reading side shared by ByteArray and Socket: readers of framed data take this and run on both.
// Reading past what is available throws an rt::Error named "EOFError".
class IDataInput {
 public:
  virtual ~IDataInput() = default;
  virtual size_t bytesAvailable() const = 0;
  virtual uint8_t readUnsignedByte() = 0;
  virtual uint16_t readUnsignedShort() = 0;
  virtual uint32_t readUnsignedInt() = 0;
  virtual int32_t readInt() = 0;
  virtual std::string readUTFBytes(size_t n) = 0;
  // Reads length bytes (0: all that are available) into dst at offset.
  virtual void readBytes(ByteArray& dst, size_t offset = 0, size_t length = 0) = 0;
};

class ByteArray final : public IDataInput {
 public:
  ByteArray() = default;
  explicit ByteArray(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  static ByteArray fromString(std::string_view bytes);

  // Size. Setting a larger length pads with zero bytes; a smaller one cuts, and the position is kept
  // within the buffer.
  size_t length() const { return data_.size(); }
  void setLength(size_t n);
  size_t position() const { return pos_; }
  void setPosition(size_t p) { pos_ = p; }
  size_t bytesAvailable() const override { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  std::string endian() const { return little_ ? Endian::LITTLE : Endian::BIG; }
  void setEndian(std::string_view e) { little_ = e == Endian::LITTLE; }
  void clear();

  uint8_t* data() { return data_.data(); }
  const uint8_t* data() const { return data_.data(); }
  const std::vector<uint8_t>& bytes() const { return data_; }
  uint8_t operator[](size_t i) const { return i < data_.size() ? data_[i] : 0; }

  // Writing at the position (the buffer grows as needed); the position moves past what was written.
  void writeByte(int v);
  void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
  void writeShort(int v);
  void writeInt(int32_t v);
  void writeUnsignedInt(uint32_t v);
  void writeFloat(float v);
  void writeDouble(double v);
  void writeUTF(std::string_view s);  // 16-bit length, then the bytes; longer than 65535 throws
  void writeUTFBytes(std::string_view s);
  void writeBytes(const ByteArray& src, size_t offset = 0, size_t length = 0);  // length 0: to the end
  void writeRaw(const void* p, size_t n);

  // Reading at the position.
  int8_t readByte();
  uint8_t readUnsignedByte() override;
  bool readBoolean() { return readUnsignedByte() != 0; }
  int16_t readShort();
  uint16_t readUnsignedShort() override;
  int32_t readInt() override;
  uint32_t readUnsignedInt() override;
  float readFloat();
  double readDouble();
  std::string readUTF();
  std::string readUTFBytes(size_t n) override;
  // Reads length bytes (0: all that are left) into dst at offset.
  void readBytes(ByteArray& dst, size_t offset = 0, size_t length = 0) override;

  // Compression of the whole buffer; the position moves to the end (compress) or to 0 (uncompress).
  void compress(std::string_view algorithm = CompressionAlgorithm::ZLIB);
  void uncompress(std::string_view algorithm = CompressionAlgorithm::ZLIB);
  // uncompress with a bound on the result, for callers that need to tell a corrupt stream from one
  // that inflates beyond what they accept. Only Done changes the buffer (and moves the position to 0).
  enum class Inflated { Done, Corrupt, TooLarge };
  Inflated uncompressWithin(size_t limit, std::string_view algorithm = CompressionAlgorithm::ZLIB);
  void deflate() { compress(CompressionAlgorithm::DEFLATE); }
  void inflate() { uncompress(CompressionAlgorithm::DEFLATE); }

  // AMF3 serialisation at the position. Arrays and objects met again are written as references, so
  // shared references survive a round trip (a cycle is written, but reads back as malformed data). Functions are written as undefined; runtime
  // object handles as null. At most Value::kMaxDepth arrays and objects may lie on any path through a
  // value, references included: deeper data is malformed (RangeError), and so is a deeper value to write.
  // Data in which an array or object refers to itself or to one that holds it is malformed too (a value
  // holding itself would never be freed); a value met twice side by side stays shared.
  void writeObject(const Value& v);
  Value readObject();

  // The whole buffer as UTF-8 text (a leading byte-order mark is skipped).
  std::string toString() const;

  // Largest buffer that uncompress produces; bigger results are refused.
  static constexpr size_t kMaxUncompressed = size_t{256} << 20;

 private:
  void need(size_t n) const;
  uint8_t* grow(size_t n);

  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  bool little_ = false;
};

}  // namespace rt
