// Typed reading of the records of symbol descriptions (the art libraries and the display list's symbol
// libraries share the shape): child records and frame records of sprites and clips, clip records, and
// filter objects.
//
// A child record is a JSON array: [0] symbol, [1] kind, [2] x, [3] y, [4] scaleX, [5] scaleY,
// [6] skewX, [7] skewY (degrees), [8] alpha, [9] instance name, then a tail by kind. A frame record
// has the same head, the instance index at [10] and its own tail (sizes, then the blend name; no
// filter). A "particle" child record has nothing after the head; its frame records carry the blend
// name at [11] like every kind without sizes. Every field the kind uses is checked for its type: a short or mistyped record is refused
// with a reason, nothing is read past the end. Filter and blend entries that are absent read as null.
// What a caller does with a refused record is its own rule.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "rt/Value.h"

namespace rt {

// The text of a "text" record.
struct TextRecord {
  double width = 0, height = 0;
  std::string fontName;
  uint32_t color = 0;
  double fontSize = 12;
  std::string hAlign;
  bool italic = false, bold = false;
  std::string text;  // "" when the record has none
};

struct SymbolRecord {
  std::string symbol, kind;
  double x = 0, y = 0, scaleX = 1, scaleY = 1;
  double skewX = 0, skewY = 0;  // degrees
  double alpha = 1;
  std::string name;
  int instance = 0;              // frame records: index among the pre-built instances of symbol
  double width = 0, height = 0;  // "s9", "shapeImg" (and text.width/height for "text")
  TextRecord text;
  Value filter;    // filter object (child records; the text filter object for "text"), or null
  Value blend;     // the blend name as it stands (null when absent)
  Value editable;  // "comp" child records: the editable properties, or null
};

enum class RecordForm { Child, Frame };

// Reads one record. False (and why in *error) for a short or mistyped one.
bool readSymbolRecord(const Value& rec, RecordForm form, SymbolRecord& out, std::string* error = nullptr);

// Whether a record's text replaces the field's: not for "" nor a lone carriage return.
bool recordReplacesText(const std::string& text);

// The entries of a filter object whose values are objects, in document order (null or a non-object:
// none).
std::vector<std::pair<std::string, Value>> filterEntries(const Value& filterObject);

struct ClipLabel {
  std::string name;
  int start = 0, end = 0;  // inclusive frame indices, as written (truncated to whole numbers)
};

struct ClipInstances {
  std::string symbol, kind;
  int count = 0;
};

struct ClipRecord {
  std::vector<std::vector<SymbolRecord>> frames;
  std::vector<ClipLabel> labels;
  std::map<int, std::string> frameEvents;  // frame index -> event name
  std::vector<ClipInstances> objCount;     // in document order
  bool loop = false;
};

// What one clip record may hold.
struct ClipBounds {
  int maxInstances = 1024;         // instances of one symbol
  long maxTotalInstances = 20000;  // instances of all symbols of the clip
  long maxFrameRecords = 200000;   // frame records of all frames
};

// Reads an "mc"/"bdc" record: "frames" (required), "labels" (absent: none; each [name, start, end],
// kept as it stands, frames past the clip included: the clip refuses such a label when jumped to),
// "frameEvents" (absent or null: none; keyed by frame index, frames past the clip included; a value is
// taken as its text, null values are skipped, keys that are no frame index are never looked up),
// "objCount" ({symbol: [kind, count]}), "loop" (truth value). False with a reason for anything
// malformed or beyond the bounds.
bool readClipRecord(const Value& rec, ClipRecord& out, std::string* error = nullptr,
                    const ClipBounds& bounds = {});

}  // namespace rt
