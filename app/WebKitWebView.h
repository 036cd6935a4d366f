// The windowed program's web views: the browser module (WebKitModule.h) behind the runtime's web
// view, its window kept over the game window at the view's viewport (window pixels are stage device
// pixels). The loop pumps GTK's main context and re-places the views on each of its turns; no thread
// of ours is involved.
#pragma once

namespace app {

class Window;

// Makes the runtime's web views browser views over the window. The browser module beside the program
// is loaded, and GTK opened, when the first web view is made (so a run that shows no page loads
// neither); when that fails (logged on standard error) the views stay recording stand-ins.
void installWebKitWebViews(const Window* window);

}  // namespace app
