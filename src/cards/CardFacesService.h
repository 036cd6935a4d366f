// Puts the card faces of this folder behind the card-face service, for the current game.
#pragma once

void installCardFaces();
