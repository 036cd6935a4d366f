// Puts the card faces of this folder behind the card-face services (the big GPU face too), for the
// current game.
#pragma once

#include <memory>

class StarlingCardFace;

void installCardFaces();

// The big GPU face (CardViewStarling) behind the face service's GPU face.
std::shared_ptr<StarlingCardFace> newStarlingCardFace();
