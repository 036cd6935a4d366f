// Puts the small card face of the battle table behind the GPU card-face service, for the current game.
#pragma once

void installSmallCardFace();
