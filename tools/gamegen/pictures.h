// Drawings shared between pictures: the title and extras screens reuse the story's scenery and
// figures.
#pragma once
#include "canvas.h"

Canvas RoomDay();
Canvas StreetDusk();
Canvas SeaNight();
Canvas SeaPanorama();  // 1600 × 600
Canvas Station();
// sunY: height of the sun's centre; flash draws the last green ray; figures the two from behind.
Canvas Hill(float sunY, bool flash, bool figures);
Canvas DrawFigure(bool hinata);  // 400 × 600 with alpha
// The second route's window in the shower, and the hill under snow (flash: the green ray).
Canvas RainWindow();
Canvas SnowyHill(float sunY, bool flash, bool figures);
