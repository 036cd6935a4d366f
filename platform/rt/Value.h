// The dynamic value of the runtime: what server replies, JSON tables and parameter objects are made of.
//
// Arrays, objects, functions and object handles are references: copying a Value copies the reference,
// so two Values can name the same array and see each other's changes (use clone() for a deep copy).
// Object keys keep their insertion order. Reading a missing key, or indexing something that is not an
// object or array, answers undefined.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "rt/Fn.h"

namespace rt {

class Value;
class Object;
struct ArrayData;
struct ObjectData;
class EntryRange;
struct FunctionData;

using ValueList = std::vector<Value>;
// A runtime function: takes its arguments as a list and answers a value.
using ValueFn = Fn<Value(const ValueList&)>;

enum class Type : uint8_t { Undefined, Null, Boolean, Number, String, Array, Object, Function, Handle };

struct Undefined {};
inline constexpr Undefined undefined{};

class Value {
 public:
  Value() noexcept : v_(Undefined{}) {}
  Value(Undefined) noexcept : v_(Undefined{}) {}
  Value(std::nullptr_t) noexcept : v_(nullptr) {}
  Value(bool b) noexcept : v_(b) {}
  Value(int n) noexcept : v_(static_cast<double>(n)) {}
  Value(unsigned n) noexcept : v_(static_cast<double>(n)) {}
  Value(long n) noexcept : v_(static_cast<double>(n)) {}
  Value(unsigned long n) noexcept : v_(static_cast<double>(n)) {}
  Value(long long n) noexcept : v_(static_cast<double>(n)) {}
  Value(unsigned long long n) noexcept : v_(static_cast<double>(n)) {}
  Value(double n) noexcept : v_(n) {}
  Value(float n) noexcept : v_(static_cast<double>(n)) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) noexcept : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::shared_ptr<Object> h) noexcept;
  Value(ValueFn f);
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
  Value(std::shared_ptr<T> h) noexcept : Value(std::static_pointer_cast<Object>(std::move(h))) {}

  // Builders.
  static Value object();
  static Value object(std::initializer_list<std::pair<std::string_view, Value>> entries);
  static Value array();
  static Value array(std::initializer_list<Value> items);
  static Value array(ValueList items);
  static Value function(std::function<Value(const ValueList&)> f) { return Value(ValueFn(std::move(f))); }

  Type type() const noexcept { return static_cast<Type>(v_.index()); }
  bool isUndefined() const noexcept { return type() == Type::Undefined; }
  bool isNull() const noexcept { return type() == Type::Null; }
  bool isNullish() const noexcept { return type() <= Type::Null; }
  bool isBool() const noexcept { return type() == Type::Boolean; }
  bool isNumber() const noexcept { return type() == Type::Number; }
  bool isString() const noexcept { return type() == Type::String; }
  bool isArray() const noexcept { return type() == Type::Array; }
  bool isObject() const noexcept { return type() == Type::Object; }
  bool isFunction() const noexcept { return type() == Type::Function; }
  bool isHandle() const noexcept { return type() == Type::Handle; }
  // The runtime's typeof-like name: "undefined", "null", "boolean", "number", "string", "array",
  // "object", "function", "handle".
  const char* typeName() const noexcept;

  // Conversions with the runtime's rules.
  bool truthy() const noexcept;  // 0, NaN, "", null and undefined are false
  double toNumber() const;       // Number(x)
  // String(x): 3 -> "3", 0.5 -> "0.5", null -> "null". An array met again inside itself is written as
  // "" (a cycle prints once), and arrays nested deeper than kMaxDepth are left out.
  std::string toString() const;
  int32_t toInt() const;    // int(x)
  uint32_t toUint() const;  // uint(x)

  // Direct access (undefined behaviour-free: wrong kinds answer the default).
  bool asBool() const noexcept { return isBool() && std::get<bool>(v_); }
  double asNumber() const noexcept { return isNumber() ? std::get<double>(v_) : 0.0; }
  const std::string& asString() const noexcept;
  std::shared_ptr<Object> asHandle() const noexcept;
  template <class T>
  std::shared_ptr<T> as() const noexcept {
    return std::dynamic_pointer_cast<T>(asHandle());
  }
  const ValueFn* asFunction() const noexcept;

  // Objects and arrays. Reads never fail; writes on something that is not an object (or array, for
  // numeric indices) are ignored. Writes go through the shared reference, so they are const.
  Value get(std::string_view key) const;
  Value operator[](std::string_view key) const { return get(key); }
  Value operator[](const char* key) const { return get(key); }
  Value at(size_t index) const;
  Value operator[](size_t index) const { return at(index); }
  Value operator[](int index) const { return index < 0 ? Value() : at(static_cast<size_t>(index)); }
  bool has(std::string_view key) const;  // own key present (value may be undefined or null)
  void set(std::string_view key, Value v) const;
  bool remove(std::string_view key) const;  // delete obj[key]
  std::vector<std::string> keys() const;    // insertion order; for arrays "0", "1", ...
  size_t size() const noexcept;             // entries of an object or length of an array
  bool empty() const noexcept { return size() == 0; }
  void push(Value v) const;
  void setAt(size_t index, Value v) const;  // grows the array with undefined as needed
  void resize(size_t n) const;
  void clear() const;
  // Direct iteration (empty for other kinds).
  const ValueList& items() const noexcept;
  EntryRange entries() const noexcept;

  // Calls a function value; anything else answers undefined.
  Value call(const ValueList& args = {}) const;

  // Equality. strictEquals is the runtime's ===, looseEquals its ==. operator== is strict.
  static bool strictEquals(const Value& a, const Value& b);
  static bool looseEquals(const Value& a, const Value& b);
  friend bool operator==(const Value& a, const Value& b) { return strictEquals(a, b); }
  bool sameReference(const Value& other) const noexcept;  // both the same array/object/function/handle
  // The address of the shared array, object, function or handle, or null for other kinds: a key for
  // tables of references (serialisers keep shared references shared).
  const void* identity() const noexcept;

  // Deep copy of arrays and objects (shared references inside stay shared in the copy); other kinds
  // are answered as they are. Nesting deeper than kMaxDepth throws the runtime's StackOverflowError.
  Value clone() const;

  // How deep arrays and objects may nest: readers of outside input refuse deeper documents, and the
  // walkers (toString, clone, JSON and AMF3 writers) stop there instead of running out of stack.
  static constexpr int kMaxDepth = 512;

 private:
  friend struct ValueAccess;
  std::variant<Undefined, std::nullptr_t, bool, double, std::string, std::shared_ptr<ArrayData>,
               std::shared_ptr<ObjectData>, std::shared_ptr<FunctionData>, std::shared_ptr<Object>>
      v_;
};

struct ArrayData {
  ValueList items;
};

// The keys of an object in insertion order. Objects with the same keys in the same order (the rows of a
// table) share one layout; an object that changes its keys while sharing first takes its own copy.
// Layouts with more than a few keys get a hash index on first look-up, shared as well.
struct ObjectShape {
  ObjectShape() = default;
  explicit ObjectShape(std::vector<std::string> k) : keys(std::move(k)) {}
  ObjectShape(const ObjectShape& o) : keys(o.keys) {}
  ObjectShape& operator=(const ObjectShape&) = delete;

  // Position of key, or -1.
  int64_t find(std::string_view key) const;
  void add(std::string key);
  void erase(size_t i);

  std::vector<std::string> keys;

 private:
  int64_t slot(std::string_view key) const;
  void buildIndex() const;
  mutable std::unique_ptr<std::vector<uint32_t>> index;  // open-addressing table of key positions + 1
};

// An object's entries, read in insertion order as (key, value) pairs.
class EntryRange {
 public:
  struct iterator {
    const std::string* key;
    const Value* value;
    std::pair<const std::string&, const Value&> operator*() const { return {*key, *value}; }
    iterator& operator++() {
      ++key;
      ++value;
      return *this;
    }
    bool operator==(const iterator& o) const { return value == o.value; }
    bool operator!=(const iterator& o) const { return value != o.value; }
  };
  EntryRange() = default;
  EntryRange(const std::string* keys, const Value* values, size_t n) : keys_(keys), values_(values), n_(n) {}
  iterator begin() const { return {keys_, values_}; }
  iterator end() const { return {keys_ + n_, values_ + n_}; }
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }

 private:
  const std::string* keys_ = nullptr;
  const Value* values_ = nullptr;
  size_t n_ = 0;
};

// The values of an object: in the object's own allocation when it was made with room for them (the
// JSON reader does), on the heap once they outgrow it.
class ObjectValues {
 public:
  ObjectValues() = default;
  ObjectValues(Value* room, size_t capacity) : data_(room), cap_(capacity), inline_(true) {}
  ObjectValues(const ObjectValues&) = delete;
  ObjectValues& operator=(const ObjectValues&) = delete;
  ~ObjectValues();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Value* data() const { return data_; }
  Value& operator[](size_t i) { return data_[i]; }
  const Value& operator[](size_t i) const { return data_[i]; }
  const Value* begin() const { return data_; }
  const Value* end() const { return data_ + size_; }
  void push_back(Value v) { emplace_back(std::move(v)); }
  // Makes the value in place (the JSON reader makes an object's values straight in its room).
  template <class... A>
  Value& emplace_back(A&&... a) {
    if (size_ == cap_) grow();
    Value* v = new (data_ + size_) Value(std::forward<A>(a)...);
    ++size_;
    return *v;
  }
  // The room it was made with, while the values still live there.
  size_t room() const { return inline_ ? cap_ : 0; }
  void erase(size_t i);
  void clear();
  void reserve(size_t n);

 private:
  void grow();

  Value* data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
  bool inline_ = false;
};

// Insertion-ordered entries: a (possibly shared) key layout and the values in the same order.
struct ObjectData {
  ObjectData() = default;
  ObjectData(Value* room, size_t capacity) : values(room, capacity) {}
  // An empty object with room for n values in the same allocation.
  static std::shared_ptr<ObjectData> withRoom(size_t n);

  size_t size() const { return values.size(); }
  EntryRange list() const {
    return shape ? EntryRange(shape->keys.data(), values.data(), values.size()) : EntryRange();
  }
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  void set(std::string_view key, Value v);
  bool remove(std::string_view key);
  void clear();

  std::shared_ptr<ObjectShape> shape;  // null while the object has no keys
  ObjectValues values;

 private:
  ObjectShape& ownShape();
};

struct FunctionData {
  ValueFn fn;
};

// For the readers and walkers of this library: the object data behind a Value, and a Value made of one.
struct ValueAccess {
  static ObjectData* object(const Value& v) noexcept {
    return v.isObject() ? std::get<std::shared_ptr<ObjectData>>(v.v_).get() : nullptr;
  }
  static Value make(std::shared_ptr<ObjectData> data) noexcept {
    Value v;
    v.v_ = std::move(data);
    return v;
  }
};

// Number to text with the runtime's rules (shortest round-trip digits, no trailing ".0").
std::string numberToText(double n);
// The global parseInt / parseFloat.
double parseInt(std::string_view s, int radix = 0);
double parseFloat(std::string_view s);
// ECMAScript ToInt32 / ToUint32 of a number.
int32_t toInt32(double d);
uint32_t toUint32(double d);

}  // namespace rt
