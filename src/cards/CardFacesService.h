// Puts the card faces of this folder behind the card-face services (the big GPU face too), for the
// current game.
#pragma once

#include <memory>

void installCardFaces();

