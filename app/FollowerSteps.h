// The guide-following player's choices on the road's screens, read from a display list alone (no
// module, no process): whether a press reaches a shown object, the chapter map's newest open stage
// wherever the map's scroll has put it, and the step in a chooser box (a feature's box of where to go).
// The follower (Follower.h) asks them of the run's stage; a test asks them of a tree it builds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fl/Geom.h"

namespace fl {
class DisplayObject;
class Stage;
}  // namespace fl

namespace app {

// Every shown object of that name on the stage's display list (it and each parent visible), in drawing
// order.
std::vector<std::shared_ptr<fl::DisplayObject>> shownNamed(fl::Stage& stage, const std::string& name);

// Whether a press at the middle of `shown` goes to it by the runtime's touch targeting: the object taking
// the press there is `shown` or lies inside it. A middle off the screen (a map scrolled away), a node that
// takes no presses, or one something else covers is not reached.
bool pressGoesTo(fl::Stage& stage, const fl::DisplayObject& shown);

// The newest open stage of a chapter map: the stage node (the parent of a shown "levelNum" field reading
// "c-s") with the highest chapter and stage, on or off the screen; with `below` (a label) the newest
// one before that stage. `reachable`: a press at its middle goes to it; `offScreen`: its middle lies
// beside the screen, so a drag of the map brings it in.
struct StageChoice {
  std::shared_ptr<fl::DisplayObject> node;
  std::string label;
  fl::Rectangle bounds;
  bool reachable = false, offScreen = false;
};
StageChoice newestStage(fl::Stage& stage, const std::string& below = "");

// The step in a chooser box: a shown container holding the button `choice` and a "closeBtn" beside it.
// The choice until it was taken, then the close; only a button a press reaches (null when no such box
// is shown or the button due is covered).
std::shared_ptr<fl::DisplayObject> chooserStep(fl::Stage& stage, const std::string& choice, bool taken);

}  // namespace app
