/*
 * Converts loosely typed Value lists and objects into typed symbol and clip records, checking
 * types and ranges on the way. readClipRecord() walks the frames and calls readSymbolRecord() for
 * each entry, which reads a common head and then a tail whose layout depends on the kind and the
 * record form. Reader does the typed access by index, and every refusal goes through fail(), so
 * the reason names the place. A refused read can leave the output partly filled, so callers should
 * use it only after true.
 */
#include "rt/SymbolRecords.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace rt {

namespace {

// A frame number as the runtime's 32-bit frame fields take it: truncated, kept within their range.
int frameIndex(double n) {
  // The comparisons are negated so that NaN lands here too, since casting NaN or an out-of-range
  // double to int is undefined. 3.9 gives 3, -2.7 gives -2 and 1e12 gives INT32_MAX.
  if (!(n > INT32_MIN)) return INT32_MIN;
  if (!(n < INT32_MAX)) return INT32_MAX;
  return static_cast<int>(n);
}

// Returns false so that a caller can report and leave in one statement; error may be null when the
// reason is not wanted.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Typed access to one record by index. It holds a reference, so the record must outlive it. A
// failed read leaves its output untouched and puts the index in the reason, as in "[4] scaleX is
// not a number".
struct Reader {
  const Value& rec;
  std::string* error;

  bool present(size_t i) const { return i < rec.size(); }
  bool number(size_t i, double& out, const char* what) const {
    Value v = rec[i];
    // Types are not converted: the text "5" is refused. Infinity and NaN are refused as well, so
    // later range checks and casts see finite values only.
    if (!v.isNumber() || !std::isfinite(v.asNumber()))
      return fail(error, "[" + std::to_string(i) + "] " + what + " is not a number");
    out = v.asNumber();
    return true;
  }
  bool text(size_t i, std::string& out, const char* what) const {
    Value v = rec[i];
    if (!v.isString()) return fail(error, "[" + std::to_string(i) + "] " + what + " is not a text");
    out = v.asString();
    return true;
  }
  bool flag(size_t i, bool& out, const char* what) const {
    Value v = rec[i];
    if (!v.isBool()) return fail(error, "[" + std::to_string(i) + "] " + what + " is not a boolean");
    out = v.asBool();
    return true;
  }
  // Filter objects and editable properties: an object or null (absent reads as null).
  bool objectOrNull(size_t i, Value& out, const char* what) const {
    Value v = rec[i];
    if (v.isNullish()) {
      out = Value(nullptr);
      return true;
    }
    if (!v.isObject()) return fail(error, "[" + std::to_string(i) + "] " + what + " is not an object");
    out = v;
    return true;
  }
  // The blend name is taken as it stands; the blend table decides what it means.
  void blend(size_t i, Value& out) const { out = present(i) ? rec[i] : Value(nullptr); }
};

// Reads the nine text fields starting at index at, which is 11 in a frame record and 10 otherwise,
// so the text itself sits at 19 or 18.
bool readText(const Reader& r, size_t at, bool textOptional, TextRecord& t) {
  double color = 0;
  if (!r.number(at, t.width, "width") || !r.number(at + 1, t.height, "height") ||
      !r.text(at + 2, t.fontName, "font name") || !r.number(at + 3, color, "colour") ||
      !r.number(at + 4, t.fontSize, "font size") || !r.text(at + 5, t.hAlign, "alignment") ||
      !r.flag(at + 6, t.italic, "italic") || !r.flag(at + 7, t.bold, "bold"))
    return false;
  // The range check comes before the cast, which would be undefined outside 32 bits. The top byte
  // is accepted but dropped: 0xFF336699 is stored as 0x336699.
  if (color < 0 || color > 0xFFFFFFFF)
    return fail(r.error, "[" + std::to_string(at + 3) + "] colour is out of range");
  t.color = static_cast<uint32_t>(color) & 0xFFFFFF;
  // With textOptional, a null or absent text is accepted and t.text stays as it was; any other
  // non-text value is refused.
  Value text = r.rec[at + 8];
  if (text.isString()) {
    t.text = text.asString();
  } else if (!(textOptional && text.isNullish())) {
    return fail(r.error, "[" + std::to_string(at + 8) + "] text is not a text");
  }
  return true;
}

}  // namespace

bool readSymbolRecord(const Value& rec, RecordForm form, SymbolRecord& out, std::string* error) {
  if (!rec.isArray()) return fail(error, "the record is not a list");
  Reader r{rec, error};
  // Not every kind has these fields, so they start as null and a reused out carries nothing over
  // from an earlier record.
  out.filter = out.blend = out.editable = Value(nullptr);
  const bool frame = form == RecordForm::Frame;
  // Only the head's length is checked here; a tail that is too short is caught by the typed reads,
  // while a missing filter or blend becomes null.
  if (rec.size() < (frame ? 11u : 10u)) return fail(error, "the record is short");
  if (!r.text(0, out.symbol, "symbol") || !r.text(1, out.kind, "kind") || !r.number(2, out.x, "x") ||
      !r.number(3, out.y, "y") || !r.number(4, out.scaleX, "scaleX") || !r.number(5, out.scaleY, "scaleY") ||
      !r.number(6, out.skewX, "skewX") || !r.number(7, out.skewY, "skewY") ||
      !r.number(8, out.alpha, "alpha") || !r.text(9, out.name, "instance name"))
    return false;
  size_t at = 10;
  if (frame) {
    double index = 0;
    if (!r.number(10, index, "instance index")) return false;
    // The limit keeps the value inside int before the cast: 3 passes, 2.5 and -1 do not.
    if (index < 0 || index != std::floor(index) || index > 1e9)
      return fail(error, "[10] instance index is not a whole number from 0");
    out.instance = static_cast<int>(index);
    at = 11;
  }
  const std::string& k = out.kind;
  // A frame record has an instance index but no filter, so its size is at 11 and 12 and its blend
  // at 13. The other form has its size at 10 and 11, its filter at 12 and its blend at 13 as well.
  if (k == "s9" || k == "shapeImg") {
    if (!r.number(at, out.width, "width") || !r.number(at + 1, out.height, "height")) return false;
    if (frame) {
      r.blend(at + 2, out.blend);
    } else {
      if (!r.objectOrNull(at + 2, out.filter, "filter object")) return false;
      r.blend(at + 3, out.blend);
    }
  } else if (k == "text") {
    if (!readText(r, at, frame, out.text)) return false;
    // Copied up so that width and height can be read from the record itself for text as for
    // images.
    out.width = out.text.width, out.height = out.text.height;
    if (frame) {
      r.blend(at + 9, out.blend);
    } else {
      if (!r.objectOrNull(at + 9, out.filter, "text filter object")) return false;
      r.blend(at + 10, out.blend);
    }
  } else if (k == "comp" && !frame) {
    // Fixed indices are enough, as this branch never sees a frame record; a "comp" in a frame
    // takes the general frame branch below.
    if (!r.objectOrNull(10, out.editable, "editable properties") ||
        !r.objectOrNull(11, out.filter, "filter object"))
      return false;
    r.blend(12, out.blend);
  } else if (k == "particle" && !frame) {
    // Nothing is read after the head.
  } else if (frame) {
    // Any other kind in a frame, "comp" and "particle" included, has just a blend after the
    // instance index.
    r.blend(at, out.blend);
  } else {
    if (!r.objectOrNull(10, out.filter, "filter object")) return false;
    r.blend(11, out.blend);
  }
  return true;
}

// An empty text or a lone carriage return counts as no replacement.
bool recordReplacesText(const std::string& text) { return !text.empty() && text != "\r"; }

// Entries whose value is not an object are skipped, and anything but an object gives an empty
// list.
std::vector<std::pair<std::string, Value>> filterEntries(const Value& filterObject) {
  std::vector<std::pair<std::string, Value>> out;
  if (!filterObject.isObject()) return out;
  for (const auto& [key, props] : filterObject.entries())
    if (props.isObject()) out.emplace_back(key, props);
  return out;
}

// Each part of out is cleared just before it is read, so a refusal leaves later parts with their
// old contents.
bool readClipRecord(const Value& rec, ClipRecord& out, std::string* error, const ClipBounds& bounds) {
  if (!rec.isObject()) return fail(error, "the clip record is not an object");
  Value frames = rec["frames"];
  if (!frames.isArray()) return fail(error, "\"frames\" is not a list");
  long records = 0;
  out.frames.clear();
  out.frames.reserve(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) {
    Value frame = frames[f];
    if (!frame.isArray()) return fail(error, "frame " + std::to_string(f) + " is not a list");
    // The count runs over all frames and is tested before this frame's records are allocated: with
    // a limit of 100, frames of 60 and 50 are refused at the second.
    records += static_cast<long>(frame.size());
    if (records > bounds.maxFrameRecords)
      return fail(error, "more than " + std::to_string(bounds.maxFrameRecords) + " frame records");
    std::vector<SymbolRecord> shown(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) {
      std::string why;
      // The inner reason gets its place put in front, giving for example "frame 2, record 0: [4]
      // scaleX is not a number".
      if (!readSymbolRecord(frame[i], RecordForm::Frame, shown[i], &why))
        return fail(error, "frame " + std::to_string(f) + ", record " + std::to_string(i) + ": " + why);
    }
    out.frames.push_back(std::move(shown));
  }

  // Labels and frame events are kept as they stand: a label whose frames the clip lacks fails only when
  // it is jumped to, an event for a frame the clip lacks is never dispatched.
  out.labels.clear();
  Value labels = rec["labels"];
  if (!labels.isNullish()) {
    if (!labels.isArray()) return fail(error, "\"labels\" is not a list");
    for (const auto& l : labels.items()) {
      if (!l.isArray() || l.size() < 3 || !l[0].isString() || !l[1].isNumber() || !l[2].isNumber())
        return fail(error, "a label is not [name, start, end]");
      // Bounds that are not whole are cut, not refused: ["run", 1.9, 12] is kept as 1 to 12.
      out.labels.push_back({l[0].asString(), frameIndex(l[1].asNumber()), frameIndex(l[2].asNumber())});
    }
  }

  out.frameEvents.clear();
  Value events = rec["frameEvents"];
  if (!events.isNullish()) {
    if (!events.isObject()) return fail(error, "\"frameEvents\" is not an object");
    for (const auto& [key, type] : events.entries()) {
      if (type.isNull()) continue;
      // Only a key written as a frame index can ever be looked up.
      char* end = nullptr;
      // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
      // reject good keys.
      errno = 0;
      long index = std::strtol(key.c_str(), &end, 10);
      // strtol also takes leading spaces, a plus sign and leading zeros, so the number is written
      // back and compared: "7" is kept, while "07", "+7" and "7x" are skipped without failing the
      // clip.
      if (key.empty() || *end != '\0' || errno == ERANGE || index < 0 || index > INT32_MAX ||
          std::to_string(index) != key)
        continue;
      out.frameEvents[static_cast<int>(index)] = type.toString();
    }
  }

  out.objCount.clear();
  Value counts = rec["objCount"];
  if (!counts.isNullish()) {
    if (!counts.isObject()) return fail(error, "\"objCount\" is not an object");
    long all = 0;
    for (const auto& [symbol, desc] : counts.entries()) {
      if (!desc.isArray() || desc.size() < 2 || !desc[0].isString() || !desc[1].isNumber())
        return fail(error, "objCount of " + symbol + " is not [kind, count]");
      double n = desc[1].asNumber();
      // NaN is refused here too, as it differs from its own floor. The upper bound comes before
      // the cast to an integer.
      if (n < 0 || n != std::floor(n) || n > bounds.maxInstances)
        return fail(error, "objCount of " + symbol + " is not a count from 0 to " +
                               std::to_string(bounds.maxInstances));
      // Each count may be within its own limit while the sum is not, so the total is tested as it
      // grows.
      all += static_cast<long>(n);
      if (all > bounds.maxTotalInstances)
        return fail(error, "more than " + std::to_string(bounds.maxTotalInstances) + " instances");
      out.objCount.push_back({symbol, desc[0].asString(), static_cast<int>(n)});
    }
  }
  // Any truthy value turns looping on, not just a boolean.
  out.loop = rec["loop"].truthy();
  return true;
}

}  // namespace rt
