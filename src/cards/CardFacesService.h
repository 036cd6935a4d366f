// Puts the card faces of this folder behind the card-face services (the big GPU face, and the big card
// face's texture behind its own, and the deck screens' lists), for the current game.
#pragma once

#include <memory>

void installCardFaces();

