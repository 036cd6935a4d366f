/*
 * Checks the verdict on a URI twice, once for navigation inside the view and once for a request to
 * open a new window.
 */
#include <gtest/gtest.h>

#include "WebViewPolicy.h"

namespace {

using app::NavigationKind;
using app::NavigationVerdict;

TEST(WebViewPolicyTest, OnlyHttpAndHttpsGoAnywhereAndTheOwnerIsAskedFirst) {
  // The near misses fix how the match is made: upper-case HTTP passes, so case is ignored; httpx
  // fails, so the scheme must match whole; about:config fails while about:blank and about:srcdoc
  // pass, so the about scheme alone is not enough.
  struct Case {
    const char* uri;
    NavigationVerdict inView, newWindow;
  } cases[] = {
      {"https://example.com/login", NavigationVerdict::AskOwner, NavigationVerdict::OpenInView},
      {"HTTP://example.com/", NavigationVerdict::AskOwner, NavigationVerdict::OpenInView},
      {"file:///etc/passwd", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
      {"javascript:alert(1)", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
      {"data:text/html,<script>1</script>", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
      {"ftp://example.com/", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
      {"about:blank", NavigationVerdict::LetThrough, NavigationVerdict::Drop},
      {"about:srcdoc", NavigationVerdict::LetThrough, NavigationVerdict::Drop},
      {"about:config", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
      {"httpx://example.com/", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
      {"", NavigationVerdict::Refuse, NavigationVerdict::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::decideNavigation(c.uri, NavigationKind::InView), c.inView) << c.uri;
    EXPECT_EQ(app::decideNavigation(c.uri, NavigationKind::NewWindow), c.newWindow) << c.uri;
  }
}

}  // namespace
