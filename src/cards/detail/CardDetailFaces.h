// Puts the card faces behind the card-face service with the real detail screen (FlashCardShowView), so
// that reward boxes and other share pictures draw the detail screen the module shows.
#pragma once

void installCardDetailFaces();
