// The maximal-rectangles packer: a list of maximal free rectangles (they may overlap), a place for each
// new rectangle chosen by one of five scoring rules, then the free list split and pruned.
//
// Ties: free rectangles are visited in list order, upright before turned, and only a strictly better
// score (primary, then secondary) replaces the best so far, so the earlier place keeps a tie. Pieces of
// a split free rectangle are appended top, bottom, left, right. Nothing is ever freed, except by init.
#pragma once

#include <vector>

#include "fl/Geom.h"

class MaxRectsBinPack {
 public:
  static constexpr int BESTSHORTSIDEFIT = 0;
  static constexpr int BESTLONGSIDEFIT = 1;
  static constexpr int BESTAREAFIT = 2;
  static constexpr int BOTTOMLEFTRULE = 3;
  static constexpr int CONTACTPOINTRULE = 4;

  MaxRectsBinPack(int width, int height, bool rotations = false);

  // Empties the packer to one free rectangle of width x height. A side that is not a power of two (1
  // and 0 pass) throws "Must be 2,4,8,16,32,...512,1024,...".
  void init(int width, int height, bool rotations = false);
  // The placed rectangle; its height is 0 when nothing was placed (no fit, or a method outside the
  // five), and then nothing changed.
  fl::Rectangle insert(int width, int height, int method);
  // Places each size of rects (the best of all of them by method first) until none fits; the placed
  // ones are appended to dst and taken out of rects.
  void insert2(std::vector<fl::Rectangle>& rects, std::vector<fl::Rectangle>& dst, int method);
  // Placed area / (binWidth x binHeight).
  double occupancy() const;

  int binWidth = 0, binHeight = 0;
  bool allowRotations = false;
  std::vector<fl::Rectangle> usedRectangles;
  std::vector<fl::Rectangle> freeRectangles;
  int score1 = 0, score2 = 0;
  int bestShortSideFit = 0, bestLongSideFit = 0;

 private:
  fl::Rectangle scoreRect(int width, int height, int method, int& primary, int& secondary);
  fl::Rectangle findPositionForNewNodeBestShortSideFit(int width, int height);
  fl::Rectangle findPositionForNewNodeBestLongSideFit(int width, int height, int& bestShort, int& bestLong);
  fl::Rectangle findPositionForNewNodeBestAreaFit(int width, int height, int& bestArea, int& bestShort);
  fl::Rectangle findPositionForNewNodeBottomLeft(int width, int height, int& bestY, int& bestX);
  fl::Rectangle findPositionForNewNodeContactPoint(int width, int height, int& bestContact);
  int contactPointScoreNode(int x, int y, int width, int height) const;
  void placeRectangle(const fl::Rectangle& node);
  bool splitFreeNode(const fl::Rectangle& freeNode, const fl::Rectangle& usedNode);
  void pruneFreeList();
};
