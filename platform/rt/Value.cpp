/*
 * Implements the dynamically typed Value, its object storage and the conversions between numbers
 * and text, with the rules of ECMAScript for truth, equality and number formats. Arrays, objects,
 * functions and handles are held through shared pointers, so copying a Value shares its contents
 * and the const mutators change what every copy sees; clone() separates arrays and objects. An
 * object keeps its keys in an ObjectShape and its values in an ObjectValues at the same positions.
 * Shapes may be shared between objects and are copied before a key is added or removed. Text
 * becomes a number through decimalPrefix, which checks it, and then parseDecimal.
 */
#include "rt/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "rt/Error.h"
#include "rt/ToFixed.h"
#include "rt/Object.h"

namespace rt {

namespace {
// asString() and items() answer references, so a value of another type needs these lasting empties
// to refer to.
const std::string kEmpty;
const ValueList kNoItems;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Length of the longest prefix of s that is a decimal literal ([+-] digits [. digits] [e [+-] digits]).
size_t decimalPrefix(std::string_view s) {
  // i moves forward only over text that is already a complete literal, which makes it the answer
  // at every return.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (s.substr(i, 8) == "Infinity") return i + 8;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1, frac = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++frac;
    // The point counts only with a digit on one of its sides: "5." and ".5" are taken whole, "."
    // gives 0.
    if (digits + frac > 0) i = j, digits += frac;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t exp = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++exp;
    // An exponent without digits is left out of the prefix: "1em" gives 1 and "2e+" gives 1.
    if (exp > 0) i = j;
  }
  return i;
}

// The items of an array joined with commas. An array already on the path (a cycle) adds nothing, so a
// cycle prints once; so do arrays deeper than the bound.
void arrayText(const Value& v, std::string& out, std::vector<const void*>& path) {
  if (path.size() >= static_cast<size_t>(Value::kMaxDepth)) return;
  // Only the arrays being printed now are on the path, so an array that appears twice side by side
  // prints twice, while one inside itself is skipped.
  if (std::find(path.begin(), path.end(), v.identity()) != path.end()) return;
  path.push_back(v.identity());
  const auto& items = v.items();
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    // Nested arrays recurse with the same path; toString() would start an empty one and miss the
    // cycle. Null and undefined leave their place blank: [1, null, 2] gives "1,,2".
    if (items[i].isArray())
      arrayText(items[i], out, path);
    else if (!items[i].isNullish())
      out += items[i].toString();
  }
  path.pop_back();
}

// Expects text that decimalPrefix has accepted, since strtod alone would also take forms such as
// "nan" or hex. The copy supplies the terminating zero that strtod needs.
double parseDecimal(std::string_view s) {
  bool neg = !s.empty() && s[0] == '-';
  std::string_view body = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? s.substr(1) : s;
  if (body == "Infinity") return neg ? -HUGE_VAL : HUGE_VAL;
  std::string copy(s);
  return std::strtod(copy.c_str(), nullptr);
}
}  // namespace

// ---- ObjectShape and ObjectData ------------------------------------------------------------------------

static constexpr size_t kIndexFrom = 8;

// Linear probing in a table whose size is a power of two. An entry holds a key's position plus
// one, 0 meaning free. A hit answers its slot; a miss answers the free slot h as -h - 1, so free
// slot 0 gives -1 and cannot be mistaken for a hit. The table must stay at most half full, or a
// miss might never meet a free slot.
int64_t ObjectShape::slot(std::string_view key) const {
  const auto& tab = *index;
  size_t mask = tab.size() - 1;
  size_t h = std::hash<std::string_view>{}(key)&mask;
  while (true) {
    uint32_t e = tab[h];
    if (e == 0) return -static_cast<int64_t>(h) - 1;
    if (keys[e - 1] == key) return static_cast<int64_t>(h);
    h = (h + 1) & mask;
  }
}

void ObjectShape::buildIndex() const {
  // Doubles until at least half the slots are free: 8 keys fit 16 slots, 9 keys need 32.
  size_t cap = 16;
  while (cap < keys.size() * 2) cap <<= 1;
  index = std::make_unique<std::vector<uint32_t>>(cap, 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    int64_t s = slot(keys[i]);
    // Should a key occur twice, the first position stays, as in the linear search of find().
    if (s < 0) (*index)[static_cast<size_t>(-s - 1)] = static_cast<uint32_t>(i + 1);
  }
}

int64_t ObjectShape::find(std::string_view key) const {
  // Short key lists are searched directly; from kIndexFrom keys on, the first look-up builds the
  // index.
  if (keys.size() >= kIndexFrom) {
    if (!index) buildIndex();
    int64_t s = slot(key);
    return s >= 0 ? static_cast<int64_t>((*index)[static_cast<size_t>(s)]) - 1 : -1;
  }
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == key) return static_cast<int64_t>(i);
  return -1;
}

// Does not look for duplicates: the caller must know that the key is new, as ObjectData::set does.
void ObjectShape::add(std::string key) {
  keys.push_back(std::move(key));
  if (!index) return;  // built on the next look-up
  // With 16 slots the ninth key makes 18 > 16, so the index is dropped and the next find() builds
  // a larger one.
  if (keys.size() * 2 > index->size()) {
    index.reset();
    return;
  }
  int64_t s = slot(keys.back());
  if (s < 0) (*index)[static_cast<size_t>(-s - 1)] = static_cast<uint32_t>(keys.size());
}

void ObjectShape::erase(size_t i) {
  keys.erase(keys.begin() + static_cast<ptrdiff_t>(i));
  // The keys behind i have moved down by one, so the positions stored in the index no longer hold.
  index.reset();
}

ObjectValues::~ObjectValues() {
  clear();
  if (!inline_) ::operator delete(data_);
}

// Moves the values into a heap block of exactly n places. Pointers to values become invalid; a
// request within the present capacity changes nothing.
void ObjectValues::reserve(size_t n) {
  if (n <= cap_) return;
  auto* fresh = static_cast<Value*>(::operator new(n * sizeof(Value)));
  for (size_t i = 0; i < size_; ++i) {
    new (fresh + i) Value(std::move(data_[i]));
    data_[i].~Value();
  }
  // Inline room is part of the block that holds the object itself and must not be freed on its
  // own.
  if (!inline_) ::operator delete(data_);
  data_ = fresh;
  cap_ = n;
  inline_ = false;
}

// Capacity goes 0, 4, 8, 16, so repeated push_back calls cost constant time on average.
void ObjectValues::grow() { reserve(cap_ < 4 ? 4 : cap_ * 2); }

// Shifts the later values down to keep their order in step with the keys, then destroys the
// emptied last place. i must be below size_.
void ObjectValues::erase(size_t i) {
  for (size_t j = i; j + 1 < size_; ++j) data_[j] = std::move(data_[j + 1]);
  data_[--size_].~Value();
}

// Destroys from the back, lowering size_ before each destructor runs, and keeps the room for
// reuse.
void ObjectValues::clear() {
  while (size_ > 0) data_[--size_].~Value();
}

namespace {
// Allocates what allocate_shared asks for plus room for a number of values, and tells where that
// room starts.
template <class T>
struct RoomAllocator {
  using value_type = T;
  size_t room;
  // Points at a local variable of withRoom, so it may be written only while that call runs;
  // deallocate does not use it.
  Value** start;
  RoomAllocator(size_t r, Value** s) : room(r), start(s) {}
  // allocate_shared converts the allocator to its own block type, and the room and the target
  // pointer must survive that.
  template <class U>
  RoomAllocator(const RoomAllocator<U>& o) : room(o.room), start(o.start) {}
  T* allocate(size_t n) {
    // Rounds the head up to the alignment of Value, so that the values behind it are aligned: with
    // alignment 8, 100 bytes become 104.
    size_t head = (n * sizeof(T) + alignof(Value) - 1) / alignof(Value) * alignof(Value);
    char* p = static_cast<char*>(::operator new(head + room * sizeof(Value)));
    *start = reinterpret_cast<Value*>(p + head);
    return reinterpret_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { ::operator delete(p); }
  template <class U>
  bool operator==(const RoomAllocator<U>& o) const {
    return room == o.room && start == o.start;
  }
  template <class U>
  bool operator!=(const RoomAllocator<U>& o) const {
    return !(*this == o);
  }
};

// Constructed after the allocation, so the room's start is known by then.
struct RoomStart {
  Value** start;
};
}  // namespace

// Puts the reference count, the object and room for n values into a single allocation.
std::shared_ptr<ObjectData> ObjectData::withRoom(size_t n) {
  if (n == 0) return std::make_shared<ObjectData>();
  Value* start = nullptr;
  struct Made : ObjectData {
    // The pointer is read here, after allocate has filled it in. Passed directly as an argument,
    // start would be read before the allocation and still be null.
    Made(RoomStart r, size_t n) : ObjectData(*r.start, n) {}
  };
  return std::allocate_shared<Made>(RoomAllocator<Made>(n, &start), RoomStart{&start}, n);
}

// Call this before any change to the keys. A shape shared with another object is copied first;
// otherwise that object would gain or lose a key without its value.
ObjectShape& ObjectData::ownShape() {
  if (!shape)
    shape = std::make_shared<ObjectShape>();
  else if (shape.use_count() > 1)
    shape = std::make_shared<ObjectShape>(*shape);
  return *shape;
}

// The position in the shape is also the position in values. The pointer holds until values are
// added beyond the room or removed.
const Value* ObjectData::find(std::string_view key) const {
  if (!shape) return nullptr;
  int64_t i = shape->find(key);
  return i >= 0 ? &values[static_cast<size_t>(i)] : nullptr;
}

Value* ObjectData::find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).find(key)); }

void ObjectData::set(std::string_view key, Value v) {
  // Replacing a value keeps the key's place in the order and leaves a shared shape shared.
  if (Value* existing = find(key)) {
    *existing = std::move(v);
    return;
  }
  ownShape().add(std::string(key));
  values.push_back(std::move(v));
}

bool ObjectData::remove(std::string_view key) {
  if (!shape) return false;
  int64_t i = shape->find(key);
  if (i < 0) return false;
  // i stays valid if ownShape() makes a copy, since the copy has the same key order.
  ownShape().erase(static_cast<size_t>(i));
  values.erase(static_cast<size_t>(i));
  return true;
}

void ObjectData::clear() {
  // Lets go of the shape instead of emptying it, because other objects may still use it.
  shape.reset();
  values.clear();
}

// ---- Value ----------------------------------------------------------------------------------------------

Value::Value(std::shared_ptr<Object> h) noexcept {
  // An empty pointer becomes null, as the methods below dereference a handle without testing it.
  if (h)
    v_ = std::move(h);
  else
    v_ = nullptr;
}

Value::Value(ValueFn f) {
  if (f)
    v_ = std::make_shared<FunctionData>(FunctionData{std::move(f)});
  else
    v_ = nullptr;
}

Value Value::object() {
  Value v;
  v.v_ = std::make_shared<ObjectData>();
  return v;
}

Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> entries) {
  Value v = object();
  // With a repeated key the last value wins, at the place of the first.
  for (const auto& e : entries) v.set(e.first, e.second);
  return v;
}

Value Value::array() {
  Value v;
  v.v_ = std::make_shared<ArrayData>();
  return v;
}

Value Value::array(std::initializer_list<Value> items) { return array(ValueList(items)); }

Value Value::array(ValueList items) {
  Value v;
  v.v_ = std::make_shared<ArrayData>(ArrayData{std::move(items)});
  return v;
}

const char* Value::typeName() const noexcept {
  // The order must match the alternatives of the variant v_, whose index picks the name.
  static const char* names[] = {"undefined", "null",   "boolean",  "number", "string",
                                "array",     "object", "function", "handle"};
  return names[v_.index()];
}

bool Value::truthy() const noexcept {
  switch (type()) {
    case Type::Undefined:
    case Type::Null:
      return false;
    case Type::Boolean:
      return std::get<bool>(v_);
    case Type::Number: {
      double d = std::get<double>(v_);
      return d != 0 && !std::isnan(d);
    }
    case Type::String:
      return !std::get<std::string>(v_).empty();
    default:
      // Empty arrays and objects are true as well.
      return true;
  }
}

double Value::toNumber() const {
  switch (type()) {
    case Type::Undefined:
      return std::numeric_limits<double>::quiet_NaN();
    case Type::Null:
      return 0;
    case Type::Boolean:
      return std::get<bool>(v_) ? 1 : 0;
    case Type::Number:
      return std::get<double>(v_);
    case Type::String: {
      std::string_view s = trim(std::get<std::string>(v_));
      if (s.empty()) return 0;
      // Takes no sign. "0x1F" gives 1 * 16 + 15 = 31, while "0x" alone falls to the decimal test
      // below and gives NaN.
      if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double r = 0;
        for (size_t i = 2; i < s.size(); ++i) {
          char c = s[i];
          int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
          if (d < 0) return std::numeric_limits<double>::quiet_NaN();
          r = r * 16 + d;
        }
        return r;
      }
      // The whole text must be a number: "12px" is NaN here, where parseFloat answers 12.
      if (decimalPrefix(s) != s.size()) return std::numeric_limits<double>::quiet_NaN();
      return parseDecimal(s);
    }
    case Type::Array: {
      const auto& items = std::get<std::shared_ptr<ArrayData>>(v_)->items;
      if (items.empty()) return 0;
      // Goes through the joined text: [5] becomes "5" and then 5, while [1, 2] becomes "1,2" and
      // then NaN.
      return Value(toString()).toNumber();
    }
    default:
      return std::numeric_limits<double>::quiet_NaN();
  }
}

std::string Value::toString() const {
  switch (type()) {
    case Type::Undefined:
      return "undefined";
    case Type::Null:
      return "null";
    case Type::Boolean:
      return std::get<bool>(v_) ? "true" : "false";
    case Type::Number:
      return numberToText(std::get<double>(v_));
    case Type::String:
      return std::get<std::string>(v_);
    case Type::Array: {
      std::string out;
      std::vector<const void*> path;
      arrayText(*this, out, path);
      return out;
    }
    case Type::Object:
      return "[object Object]";
    case Type::Function:
      return "function Function() {}";
    case Type::Handle:
      return std::get<std::shared_ptr<Object>>(v_)->toString();
  }
  return {};
}

int32_t Value::toInt() const { return toInt32(toNumber()); }
uint32_t Value::toUint() const { return toUint32(toNumber()); }

const std::string& Value::asString() const noexcept {
  return isString() ? std::get<std::string>(v_) : kEmpty;
}

std::shared_ptr<Object> Value::asHandle() const noexcept {
  return isHandle() ? std::get<std::shared_ptr<Object>>(v_) : nullptr;
}

// Points into the shared function data and is valid only as long as some Value holds that
// function.
const ValueFn* Value::asFunction() const noexcept {
  return isFunction() ? &std::get<std::shared_ptr<FunctionData>>(v_)->fn : nullptr;
}

// Accepts only the canonical decimal form, so "0" and "12" are indices while "01", "-1" and "1.5"
// are not. out is left unset on failure.
static bool arrayIndex(std::string_view key, size_t& out) {
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  size_t n = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  out = n;
  return true;
}

Value Value::get(std::string_view key) const {
  if (isObject()) {
    const Value* v = std::get<std::shared_ptr<ObjectData>>(v_)->find(key);
    return v ? *v : Value();
  }
  if (isArray()) {
    if (key == "length") return Value(static_cast<double>(size()));
    size_t i;
    if (arrayIndex(key, i)) return at(i);
    return {};
  }
  // A string's length is its number of bytes.
  if (isString() && key == "length") return Value(static_cast<double>(asString().size()));
  if (isHandle()) {
    if (auto p = std::get<std::shared_ptr<Object>>(v_)->getProperty(key)) return *p;
  }
  return {};
}

Value Value::at(size_t index) const {
  if (isArray()) {
    const auto& items = std::get<std::shared_ptr<ArrayData>>(v_)->items;
    return index < items.size() ? items[index] : Value();
  }
  if (isObject()) return get(std::to_string(index));
  return {};
}

bool Value::has(std::string_view key) const {
  if (isObject()) return std::get<std::shared_ptr<ObjectData>>(v_)->find(key) != nullptr;
  if (isArray()) {
    size_t i;
    return arrayIndex(key, i) && i < size();
  }
  if (isHandle()) return std::get<std::shared_ptr<Object>>(v_)->hasProperty(key);
  return false;
}

// An array ignores keys that are not indices, "length" included; undefined, null, booleans,
// numbers, strings and functions ignore the call.
void Value::set(std::string_view key, Value v) const {
  if (isObject()) {
    std::get<std::shared_ptr<ObjectData>>(v_)->set(key, std::move(v));
  } else if (isArray()) {
    size_t i;
    if (arrayIndex(key, i)) setAt(i, std::move(v));
  } else if (isHandle()) {
    std::get<std::shared_ptr<Object>>(v_)->setProperty(key, v);
  }
}

bool Value::remove(std::string_view key) const {
  if (isObject()) return std::get<std::shared_ptr<ObjectData>>(v_)->remove(key);
  if (isArray()) {
    size_t i;
    if (arrayIndex(key, i) && i < size()) {
      // Leaves undefined in the place rather than closing the gap: removing "1" from [1, 2, 3]
      // keeps the length 3.
      std::get<std::shared_ptr<ArrayData>>(v_)->items[i] = Value();
      return true;
    }
  }
  return false;
}

std::vector<std::string> Value::keys() const {
  std::vector<std::string> out;
  if (isObject()) {
    for (const auto& e : entries()) out.push_back(e.first);
  } else if (isArray()) {
    for (size_t i = 0; i < size(); ++i) out.push_back(std::to_string(i));
  }
  return out;
}

size_t Value::size() const noexcept {
  if (isArray()) return std::get<std::shared_ptr<ArrayData>>(v_)->items.size();
  if (isObject()) return std::get<std::shared_ptr<ObjectData>>(v_)->size();
  return 0;
}

void Value::push(Value v) const {
  if (isArray()) std::get<std::shared_ptr<ArrayData>>(v_)->items.push_back(std::move(v));
}

void Value::setAt(size_t index, Value v) const {
  if (!isArray()) {
    if (isObject()) set(std::to_string(index), std::move(v));
    return;
  }
  auto& items = std::get<std::shared_ptr<ArrayData>>(v_)->items;
  // Writing past the end fills the gap with undefined: setting index 5 of a two-item array makes
  // six items.
  if (index >= items.size()) items.resize(index + 1);
  items[index] = std::move(v);
}

void Value::resize(size_t n) const {
  if (isArray()) std::get<std::shared_ptr<ArrayData>>(v_)->items.resize(n);
}

void Value::clear() const {
  if (isArray()) std::get<std::shared_ptr<ArrayData>>(v_)->items.clear();
  if (isObject()) std::get<std::shared_ptr<ObjectData>>(v_)->clear();
}

const ValueList& Value::items() const noexcept {
  return isArray() ? std::get<std::shared_ptr<ArrayData>>(v_)->items : kNoItems;
}

EntryRange Value::entries() const noexcept {
  return isObject() ? std::get<std::shared_ptr<ObjectData>>(v_)->list() : EntryRange();
}

Value Value::call(const ValueList& args) const {
  if (const ValueFn* f = asFunction()) return (*f)(args);
  return {};
}

// The address serves as a key for finding shared containers and cycles; it is meaningful only
// while the container lives.
const void* Value::identity() const noexcept {
  switch (type()) {
    case Type::Array:
      return std::get<std::shared_ptr<ArrayData>>(v_).get();
    case Type::Object:
      return std::get<std::shared_ptr<ObjectData>>(v_).get();
    case Type::Function:
      return std::get<std::shared_ptr<FunctionData>>(v_).get();
    case Type::Handle:
      return std::get<std::shared_ptr<Object>>(v_).get();
    default:
      return nullptr;
  }
}

bool Value::sameReference(const Value& other) const noexcept {
  if (v_.index() != other.v_.index()) return false;
  switch (type()) {
    case Type::Array:
      return std::get<std::shared_ptr<ArrayData>>(v_) == std::get<std::shared_ptr<ArrayData>>(other.v_);
    case Type::Object:
      return std::get<std::shared_ptr<ObjectData>>(v_) == std::get<std::shared_ptr<ObjectData>>(other.v_);
    case Type::Function: {
      const auto& a = std::get<std::shared_ptr<FunctionData>>(v_);
      const auto& b = std::get<std::shared_ptr<FunctionData>>(other.v_);
      // Two separately allocated function values still count as the same when sameAs() says so of
      // their functions.
      return a == b || a->fn.sameAs(b->fn);
    }
    case Type::Handle:
      return std::get<std::shared_ptr<Object>>(v_) == std::get<std::shared_ptr<Object>>(other.v_);
    default:
      return false;
  }
}

bool Value::strictEquals(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::Undefined:
    case Type::Null:
      return true;
    case Type::Boolean:
      return std::get<bool>(a.v_) == std::get<bool>(b.v_);
    case Type::Number:
      // Comparison of doubles makes NaN unequal to itself and 0 equal to -0.
      return std::get<double>(a.v_) == std::get<double>(b.v_);
    case Type::String:
      return std::get<std::string>(a.v_) == std::get<std::string>(b.v_);
    default:
      return a.sameReference(b);
  }
}

bool Value::looseEquals(const Value& a, const Value& b) {
  if (a.type() == b.type()) return strictEquals(a, b);
  // Null and undefined equal each other and nothing else, so null == 0 is false.
  if (a.isNullish() || b.isNullish()) return a.isNullish() && b.isNullish();
  auto primitive = [](Type t) { return t == Type::Boolean || t == Type::Number || t == Type::String; };
  if (primitive(a.type()) && primitive(b.type())) {
    if (a.isString() && b.isString()) return a.asString() == b.asString();
    // Different primitive types meet as numbers: "5" equals 5 and true equals "1".
    return a.toNumber() == b.toNumber();
  }
  // One side is an array, object, function or handle: compare its text form with the primitive.
  if (primitive(a.type())) return looseEquals(a, Value(b.toString()));
  // [5] == 5 compares "5" with 5 and is true. The recursion ends there, as both sides are then
  // primitive.
  if (primitive(b.type())) return looseEquals(Value(a.toString()), b);
  return false;
}

namespace {
// Copies arrays and objects; an array or object met again (shared, or a cycle) is answered with its
// one copy, so the copy has the same shape of references as the original. A copied object shares its
// original's key layout.
Value cloneImpl(const Value& v, std::unordered_map<const void*, Value>& copies, int depth) {
  // Functions and handles are answered as they are, so the clone shares them with the original.
  if (!v.isArray() && !v.isObject()) return v;
  if (auto it = copies.find(v.identity()); it != copies.end()) return it->second;
  if (depth >= Value::kMaxDepth) throwStackOverflow();
  if (v.isArray()) {
    Value out = Value::array();
    // Registered before its items are copied, so that a cycle leading back here finds this copy
    // instead of recursing to the depth limit.
    copies.emplace(v.identity(), out);
    for (const auto& item : v.items()) out.push(cloneImpl(item, copies, depth + 1));
    return out;
  }
  const ObjectData& from = *ValueAccess::object(v);
  auto data = ObjectData::withRoom(from.values.size());
  data->shape = from.shape;
  data->values.reserve(from.values.size());
  Value out = ValueAccess::make(data);
  copies.emplace(v.identity(), out);
  // Appended in the order of the shared shape's keys; going through set() is not possible here, as
  // the keys exist already while their values do not.
  for (const auto& item : from.values) data->values.push_back(cloneImpl(item, copies, depth + 1));
  return out;
}
}  // namespace

Value Value::clone() const {
  std::unordered_map<const void*, Value> copies;
  return cloneImpl(*this, copies, 0);
}

// ---- numbers -----------------------------------------------------------------------------------------

std::string numberToText(double n) {
  if (std::isnan(n)) return "NaN";
  if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
  // Also catches -0, which prints without a sign.
  if (n == 0) return "0";
  if (std::fabs(n) < 1e15 && n == std::trunc(n)) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n));
    return std::string(buf, r.ptr);
  }
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double.
  // 123.45 becomes "1.2345e+02": digits "12345", exp 2, pos 3.
  auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  bool neg = sci[0] == '-';
  if (neg) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
  int k = static_cast<int>(digits.size());
  int pos = exp + 1;  // position of the decimal point after the digits' start
  std::string out = neg ? "-" : "";
  // Whole numbers up to 21 places are padded with zeros: 1e20 has pos 21 and gets 20 zeros, while
  // 1e21 has pos 22 and prints as "1e+21".
  if (k <= pos && pos <= 21) {
    out += digits + std::string(static_cast<size_t>(pos - k), '0');
  } else if (0 < pos && pos <= 21) {
    out.append(digits, 0, static_cast<size_t>(pos));
    out += '.';
    out.append(digits, static_cast<size_t>(pos));
  } else if (-6 < pos && pos <= 0) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string&&.
    out += "0.";
    // 0.000001 has pos -5 and gets five zeros before its 1; 1e-7 has pos -6 and takes the exponent
    // form.
    out.append(static_cast<size_t>(-pos), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += (pos - 1 >= 0) ? "e+" : "e-";
    out += std::to_string(std::abs(pos - 1));
  }
  return out;
}

std::string toFixed(double n, int digits) {
  digits = std::clamp(digits, 0, 100);
  if (std::isnan(n) || std::fabs(n) >= 1e21) return numberToText(n);
  // The exact expansion, far enough to tell a tie from a value just beside it.
  std::vector<char> buf(static_cast<size_t>(digits) + 160);
  // Prints 40 places more than asked, so the deciding digit is not itself rounded: 1.005 expands
  // to 1.00499..., and two places give "1.00".
  int len = std::snprintf(buf.data(), buf.size(), "%.*f", digits + 40, std::fabs(n));
  std::string exact(buf.data(), static_cast<size_t>(std::max(len, 0)));
  size_t point = exact.find('.');
  // The point is left out so that a carry can run from the fraction into the whole part.
  std::string kept = exact.substr(0, point) + exact.substr(point + 1, static_cast<size_t>(digits));
  std::string rest = exact.substr(point + 1 + static_cast<size_t>(digits));
  if (!rest.empty() && rest[0] >= '5') {
    // Round up in magnitude (a tie goes up too, as the larger n wins).
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0 && kept[static_cast<size_t>(i)] == '9'; --i) kept[static_cast<size_t>(i)] = '0';
    // All digits were nines: 9.96 at one place keeps "99", turns it into "00" and then "100",
    // which is split below into "10.0".
    if (i < 0) kept.insert(kept.begin(), '1');
    else ++kept[static_cast<size_t>(i)];
  }
  std::string out = kept.substr(0, kept.size() - static_cast<size_t>(digits));
  if (digits > 0) out += "." + kept.substr(kept.size() - static_cast<size_t>(digits));
  // The sign comes from n, not from the rounded digits, so -0.001 at two places gives "-0.00".
  return (n < 0 ? "-" : "") + out;
}

double parseInt(std::string_view s, int radix) {
  s = trim(s);
  bool neg = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  // The prefix counts only for radix 0 or 16; with radix 10, "0x10" stops at the x and gives 0.
  if ((radix == 0 || radix == 16) && s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  }
  if (radix == 0) radix = 10;
  if (radix < 2 || radix > 36) return std::numeric_limits<double>::quiet_NaN();
  double r = 0;
  size_t used = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'a' && c <= 'z') ? c - 'a' + 10
            : (c >= 'A' && c <= 'Z') ? c - 'A' + 10
                                     : 99;
    // Stops at the first character that is no digit of the radix, so "12px" gives 12; 99 exceeds
    // every allowed radix.
    if (d >= radix) break;
    r = r * radix + d;
    ++used;
  }
  if (used == 0) return std::numeric_limits<double>::quiet_NaN();
  return neg ? -r : r;
}

double parseFloat(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  // Text after the literal is ignored: "3.5kg" gives 3.5.
  size_t n = decimalPrefix(s);
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  return parseDecimal(s.substr(0, n));
}

// Wraps modulo 2^32 first, so 4294967295 becomes -1.
int32_t toInt32(double d) { return static_cast<int32_t>(toUint32(d)); }

uint32_t toUint32(double d) {
  if (std::isnan(d) || std::isinf(d)) return 0;
  double t = std::trunc(d);
  double m = std::fmod(t, 4294967296.0);
  // fmod keeps the sign, so a negative remainder is moved up: -1 becomes 4294967295. The cast
  // below needs a value within range, since converting one outside it is undefined.
  if (m < 0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

}  // namespace rt
