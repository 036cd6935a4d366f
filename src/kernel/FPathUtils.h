// Paths of resource files in the application bundle.
#pragma once

#include <string>

class FPathUtils {
 public:
  static FPathUtils* o();

  // "app:/asset/" + filename when that file is in the bundle, else "app:/assetNotPackage/" + filename
  // (the second path is not checked).
  std::string getAppPath(const std::string& filename) const;

 private:
  FPathUtils() = default;
};
