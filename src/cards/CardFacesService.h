// Puts the card faces of this folder behind the card-face service (and the big card face's texture
// behind its own), for the current game.
#pragma once

void installCardFaces();
