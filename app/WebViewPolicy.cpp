/*
 * Sorts an address by its lower-cased scheme or, for the two blank pages, by its whole text;
 * anything else, such as an address without a colon, ends in Refuse.
 */
#include "WebViewPolicy.h"

#include <cctype>

namespace app {

namespace {
std::string lower(std::string s) {
  // The cast is needed because tolower is undefined for negative char values.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

NavigationVerdict decideNavigation(const std::string& uri, NavigationKind kind) {
  auto colon = uri.find(':');
  std::string scheme = colon == std::string::npos ? "" : lower(uri.substr(0, colon));
  if (scheme == "http" || scheme == "https")
    return kind == NavigationKind::NewWindow ? NavigationVerdict::OpenInView : NavigationVerdict::AskOwner;
  std::string whole = lower(uri);
  if (whole == "about:blank" || whole == "about:srcdoc")
    return kind == NavigationKind::NewWindow ? NavigationVerdict::Drop : NavigationVerdict::LetThrough;
  return NavigationVerdict::Refuse;
}

}  // namespace app
