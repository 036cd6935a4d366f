// Registers the guided story stages: the tables and step controllers of "1-1-1" to "1-5-1" and
// "1-7-1" in the battle-ready module's guide registry, and the story round playback.
#pragma once

void installStoryGuides();
