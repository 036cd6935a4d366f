// What the windowed program's browser does with a navigation it is about to make, decided from the
// address alone (no browser needed to answer). Only http and https addresses are gone to: a navigation
// in the view is put to the web view's owner first ("locationChanging"), and a page's request for a
// new window opens the address in the same view instead (where it is put to the owner). Every other
// address (file:, javascript:, data:, ...) is refused and reported, except the empty pages a page makes
// for its own frames ("about:blank", "about:srcdoc"), which load nothing from anywhere: those are let
// through in the view and dropped, unreported, as new windows.
#pragma once

#include <string>

namespace app {

enum class NavigationKind { InView, NewWindow };
enum class NavigationVerdict { Refuse, AskOwner, OpenInView, LetThrough, Drop };

NavigationVerdict decideNavigation(const std::string& uri, NavigationKind kind);

}  // namespace app
