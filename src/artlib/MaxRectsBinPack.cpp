/*
 * Packs rectangles into a fixed bin by tracking free and used areas. A search tries the free
 * rectangles under the chosen rule and returns a candidate, with height 0 as the sign that nothing
 * fits. placeRectangle then splits the free rectangles the candidate overlaps, prunes contained
 * ones and records the candidate as used. insert runs this once for one size, while insert2
 * repeats it, scoring the sizes still waiting in each round through scoreRect.
 */
#include "artlib/MaxRectsBinPack.h"

#include <climits>
#include <cmath>

#include "rt/Error.h"

namespace {

// What remains of n after halving it while it is at least 2: a whole number only for powers of two
// (and 1 and 0).
double count(double n) {
  while (n >= 2) n /= 2;
  return n;
}

// Callers test the fit first, so the difference is not negative there; the cast drops a fraction,
// so scores compare in whole units.
int leftover(double freeSide, double side) { return int(std::fabs(freeSide - side)); }

// Length shared by two ranges on one axis: 0..10 and 6..20 share 4. Ranges that only touch at an
// end give 0.
int commonIntervalLength(int a1, int a2, int b1, int b2) {
  if (a2 < b1 || b2 < a1) return 0;
  return int(std::min(a2, b2) - std::max(a1, b1));
}

// Edges may coincide, so two equal rectangles contain each other; pruneFreeList relies on this to
// drop duplicates.
bool isContainedIn(const fl::Rectangle& a, const fl::Rectangle& b) {
  return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

}  // namespace

MaxRectsBinPack::MaxRectsBinPack(int width, int height, bool rotations) { init(width, height, rotations); }

void MaxRectsBinPack::init(int width, int height, bool rotations) {
  // Tested before anything is assigned, so a rejected size leaves an existing packing as it was.
  // 64 halves down to 1 and passes; 96 halves down to 1.5, whose floor differs, and is refused.
  if (count(width) != std::floor(count(width)) || count(height) != std::floor(count(height)))
    throw rt::Error("Must be 2,4,8,16,32,...512,1024,...");
  binWidth = width;
  binHeight = height;
  allowRotations = rotations;
  usedRectangles.clear();
  freeRectangles.clear();
  freeRectangles.push_back({0, 0, double(width), double(height)});
}

fl::Rectangle MaxRectsBinPack::insert(int width, int height, int method) {
  score1 = 0;
  score2 = 0;
  // The searches keep their scores to themselves: the fields stay 0.
  int s1 = 0, s2 = 0;
  fl::Rectangle node;
  switch (method) {
    case BESTSHORTSIDEFIT:
      node = findPositionForNewNodeBestShortSideFit(width, height);
      break;
    case BOTTOMLEFTRULE:
      node = findPositionForNewNodeBottomLeft(width, height, s1, s2);
      break;
    case CONTACTPOINTRULE:
      node = findPositionForNewNodeContactPoint(width, height, s1);
      break;
    case BESTLONGSIDEFIT:
      node = findPositionForNewNodeBestLongSideFit(width, height, s2, s1);
      // This search hands back the short side first and the long side second, hence the swapped
      // arguments.
      break;
    case BESTAREAFIT:
      node = findPositionForNewNodeBestAreaFit(width, height, s1, s2);
      break;
    default:
      break;
  }
  if (node.height == 0) return node;
  placeRectangle(node);
  return node;
}

// Only the width and height of each input are read, and results come out in order of placement,
// not of input. rects and dst must be different vectors, since clearing dst would otherwise empty
// the input.
void MaxRectsBinPack::insert2(std::vector<fl::Rectangle>& rects, std::vector<fl::Rectangle>& dst,
                              int method) {
  dst.clear();
  while (!rects.empty()) {
    int best1 = INT_MAX, best2 = INT_MAX;
    int bestIndex = -1;
    fl::Rectangle bestNode;
    // Every waiting size is scored again in each round, because the last placement changed the
    // free list and may have spoiled an earlier best place.
    for (size_t i = 0; i < rects.size(); ++i) {
      int s1 = 0, s2 = 0;
      fl::Rectangle node = scoreRect(int(rects[i].width), int(rects[i].height), method, s1, s2);
      if (node.height != 0 && (s1 < best1 || (s1 == best1 && s2 < best2))) {
        best1 = s1, best2 = s2;
        bestNode = node;
        bestIndex = int(i);
      }
    }
    // Sizes that fit nowhere are left in rects, so the caller can tell what was not placed.
    if (bestIndex == -1) return;
    placeRectangle(bestNode);
    rects.erase(rects.begin() + bestIndex);
    dst.push_back(bestNode);
  }
}

// Brings the five rules to one scale where lower is better, so insert2 can compare sizes. Nothing
// is placed here, though the short-side rule overwrites the two best-fit fields.
fl::Rectangle MaxRectsBinPack::scoreRect(int width, int height, int method, int& primary, int& secondary) {
  primary = INT_MAX, secondary = INT_MAX;
  fl::Rectangle node;
  switch (method) {
    case BESTSHORTSIDEFIT:
      node = findPositionForNewNodeBestShortSideFit(width, height);
      // Unlike the other searches, this one leaves its scores in fields, so they must be read
      // before the next search resets them.
      primary = bestShortSideFit, secondary = bestLongSideFit;
      break;
    case BOTTOMLEFTRULE:
      node = findPositionForNewNodeBottomLeft(width, height, primary, secondary);
      break;
    case CONTACTPOINTRULE:
      node = findPositionForNewNodeContactPoint(width, height, primary);
      primary = -primary;  // a higher contact is better
      break;
    case BESTLONGSIDEFIT:
      node = findPositionForNewNodeBestLongSideFit(width, height, secondary, primary);
      break;
    case BESTAREAFIT:
      node = findPositionForNewNodeBestAreaFit(width, height, primary, secondary);
      break;
    default:
      break;
  }
  // Needed above all for the contact rule: its "no place" score of -1 has just been negated to 1,
  // which would otherwise look like a real score.
  if (node.height == 0) primary = secondary = INT_MAX;
  return node;
}

double MaxRectsBinPack::occupancy() const {
  double used = 0;
  for (const auto& r : usedRectangles) used += r.width * r.height;
  double area = double(binWidth) * binHeight;
  // A 64 x 32 rectangle in a 128 x 64 bin gives 2048 / 8192 = 0.25; a bin without area answers 0
  // instead of dividing by zero.
  return area > 0 ? used / area : 0;
}

// Prefers the free rectangle that leaves the least on its tighter side. A 30 x 20 size in a 50 x
// 25 space leaves 20 and 5, so it scores short 5, long 20.
fl::Rectangle MaxRectsBinPack::findPositionForNewNodeBestShortSideFit(int width, int height) {
  fl::Rectangle best;
  bestShortSideFit = INT_MAX;
  bestLongSideFit = INT_MAX;
  auto consider = [&](const fl::Rectangle& f, int w, int h) {
    int hor = leftover(f.width, w), ver = leftover(f.height, h);
    int shortFit = std::min(hor, ver), longFit = std::max(hor, ver);
    if (shortFit < bestShortSideFit || (shortFit == bestShortSideFit && longFit < bestLongSideFit)) {
      best = {f.x, f.y, double(w), double(h)};
      bestShortSideFit = shortFit;
      bestLongSideFit = longFit;
    }
  };
  for (const auto& f : freeRectangles) {
    if (width <= f.width && height <= f.height) consider(f, width, height);
    // A turned candidate is stored with its sides swapped; comparing the result's width with the
    // requested one is how a caller learns of the turn.
    if (allowRotations && height <= f.width && width <= f.height) consider(f, height, width);
  }
  return best;
}

// Uses the same leftovers with the priorities reversed. For a 30 x 20 size, a 50 x 20 space leaves
// 20 and 0 and a 35 x 35 space leaves 5 and 15: the short-side rule takes the first, this rule the
// second.
fl::Rectangle MaxRectsBinPack::findPositionForNewNodeBestLongSideFit(int width, int height, int& bestShort,
                                                                     int& bestLong) {
  fl::Rectangle best;
  bestShort = INT_MAX;
  bestLong = INT_MAX;
  auto consider = [&](const fl::Rectangle& f, int w, int h) {
    int hor = leftover(f.width, w), ver = leftover(f.height, h);
    int shortFit = std::min(hor, ver), longFit = std::max(hor, ver);
    if (longFit < bestLong || (longFit == bestLong && shortFit < bestShort)) {
      best = {f.x, f.y, double(w), double(h)};
      bestShort = shortFit;
      bestLong = longFit;
    }
  };
  for (const auto& f : freeRectangles) {
    if (width <= f.width && height <= f.height) consider(f, width, height);
    if (allowRotations && height <= f.width && width <= f.height) consider(f, height, width);
  }
  return best;
}

fl::Rectangle MaxRectsBinPack::findPositionForNewNodeBestAreaFit(int width, int height, int& bestArea,
                                                                 int& bestShort) {
  fl::Rectangle best;
  bestArea = INT_MAX;
  bestShort = INT_MAX;
  auto consider = [&](const fl::Rectangle& f, int w, int h) {
    // The area left over is the same upright or turned, so within one free rectangle the short
    // side decides the orientation. A 30 x 20 size in 50 x 25 leaves 1250 - 600 = 650.
    int area = int(f.width * f.height - double(w) * h);
    int shortFit = std::min(leftover(f.width, w), leftover(f.height, h));
    if (area < bestArea || (area == bestArea && shortFit < bestShort)) {
      best = {f.x, f.y, double(w), double(h)};
      bestArea = area;
      bestShort = shortFit;
    }
  };
  for (const auto& f : freeRectangles) {
    if (width <= f.width && height <= f.height) consider(f, width, height);
    if (allowRotations && height <= f.width && width <= f.height) consider(f, height, width);
  }
  return best;
}

fl::Rectangle MaxRectsBinPack::findPositionForNewNodeBottomLeft(int width, int height, int& bestY,
                                                                int& bestX) {
  fl::Rectangle best;
  bestY = INT_MAX;
  bestX = INT_MAX;
  auto consider = [&](const fl::Rectangle& f, int w, int h) {
    // The score is the far edge in y, not the starting y, so a flatter orientation wins: at y 10,
    // a 30 x 20 size ends at 30 upright and at 40 turned.
    int top = int(f.y + h);
    if (top < bestY || (top == bestY && f.x < bestX)) {
      best = {f.x, f.y, double(w), double(h)};
      bestY = top;
      bestX = int(f.x);
    }
  };
  for (const auto& f : freeRectangles) {
    if (width <= f.width && height <= f.height) consider(f, width, height);
    if (allowRotations && height <= f.width && width <= f.height) consider(f, height, width);
  }
  return best;
}

fl::Rectangle MaxRectsBinPack::findPositionForNewNodeContactPoint(int width, int height, int& bestContact) {
  fl::Rectangle best;
  // Starts below 0 so that a place touching nothing, which scores 0, is still accepted.
  bestContact = -1;
  auto consider = [&](const fl::Rectangle& f, int w, int h) {
    int score = contactPointScoreNode(int(f.x), int(f.y), w, h);
    if (score > bestContact) {
      best = {f.x, f.y, double(w), double(h)};
      bestContact = score;
    }
  };
  for (const auto& f : freeRectangles) {
    if (width <= f.width && height <= f.height) consider(f, width, height);
    if (allowRotations && height <= f.width && width <= f.height) consider(f, height, width);
  }
  return best;
}

// Adds up how much of the node's outline lies against the bin border or placed rectangles. A 10 x
// 20 node in the corner at 0,0 of an empty 64 x 64 bin scores 20 + 10 = 30. A node spanning the
// bin from side to side still counts that pair of borders once.
int MaxRectsBinPack::contactPointScoreNode(int x, int y, int width, int height) const {
  int score = 0;
  if (x == 0 || x + width == binWidth) score += height;
  if (y == 0 || y + height == binHeight) score += width;
  for (const auto& u : usedRectangles) {
    // Exact comparison works because sizes enter as whole numbers and positions are sums of them.
    if (u.x == x + width || u.x + u.width == x)
      score += commonIntervalLength(int(u.y), int(u.y + u.height), y, y + height);
    if (u.y == y + height || u.y + u.height == y)
      score += commonIntervalLength(int(u.x), int(u.x + u.width), x, x + width);
  }
  return score;
}

// The node must come from a search on the current free list. Afterwards no free rectangle overlaps
// it, which is what keeps later placements apart.
void MaxRectsBinPack::placeRectangle(const fl::Rectangle& node) {
  // Pieces appended while splitting are not visited in this loop.
  int n = int(freeRectangles.size());
  for (int i = 0; i < n; ++i) {
    if (splitFreeNode(freeRectangles[size_t(i)], node)) {
      // The erase moves the next entry into slot i and leaves one original fewer, so both counters
      // step back; otherwise an entry would be skipped and an appended piece visited.
      freeRectangles.erase(freeRectangles.begin() + i);
      --i;
      --n;
    }
  }
  pruneFreeList();
  usedRectangles.push_back(node);
}

// Replaces an overlapped free rectangle by up to four pieces, each as large as possible. With a 30
// x 20 node at the corner of a 100 x 100 space, the bottom piece is 100 x 80 at y 20 and the right
// piece 70 x 100 at x 30; they share a 70 x 80 area. Returns true when the caller has to remove
// the original.
bool MaxRectsBinPack::splitFreeNode(const fl::Rectangle& freeNode, const fl::Rectangle& usedNode) {
  // The free rectangle is copied: appending may move the list it lies in.
  const fl::Rectangle f = freeNode;
  const fl::Rectangle& u = usedNode;
  // Touching edges are not an overlap, so a neighbour of the node stays whole.
  if (u.x >= f.x + f.width || u.x + u.width <= f.x || u.y >= f.y + f.height || u.y + u.height <= f.y)
    return false;
  if (u.x < f.x + f.width && u.x + u.width > f.x) {
    if (u.y > f.y && u.y < f.y + f.height) {
      fl::Rectangle top = f;
      top.height = u.y - f.y;
      freeRectangles.push_back(top);
    }
    if (u.y + u.height < f.y + f.height) {
      fl::Rectangle bottom = f;
      bottom.y = u.y + u.height;
      bottom.height = f.y + f.height - (u.y + u.height);
      freeRectangles.push_back(bottom);
    }
  }
  if (u.y < f.y + f.height && u.y + u.height > f.y) {
    if (u.x > f.x && u.x < f.x + f.width) {
      fl::Rectangle left = f;
      left.width = u.x - f.x;
      freeRectangles.push_back(left);
    }
    if (u.x + u.width < f.x + f.width) {
      fl::Rectangle right = f;
      right.x = u.x + u.width;
      right.width = f.x + f.width - (u.x + u.width);
      freeRectangles.push_back(right);
    }
  }
  return true;
}

void MaxRectsBinPack::pruneFreeList() {
  // One pass; after a removal both indices move on, so an entry that slides into place is skipped
  // (a contained rectangle that survives is harmless: every place in it lies in its container).
  for (size_t i = 0; i < freeRectangles.size(); ++i) {
    for (size_t j = i + 1; j < freeRectangles.size(); ++j) {
      if (isContainedIn(freeRectangles[i], freeRectangles[j])) {
        freeRectangles.erase(freeRectangles.begin() + long(i));
        // Slot i now holds another rectangle, so comparing it with the remaining j would start
        // midway; of two equal rectangles the earlier one goes.
        break;
      }
      if (isContainedIn(freeRectangles[j], freeRectangles[i]))
        freeRectangles.erase(freeRectangles.begin() + long(j));
    }
  }
}
