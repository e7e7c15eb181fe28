// The pages of the flow chart: for each route page its route variable, page and marker
// pictures, the cell of the back button's highlight and the markers of the scenes on it.
// The demo game's generator draws the pictures from the same table.
#pragma once

struct FlowMarker {
  int x, y, width, height;  // on the screen
  int sourceX, sourceY;     // in the marker picture
  const char* variable;     // drawn when this variable is 1
};

struct FlowPage {
  static constexpr int kMaxMarkers = 12;
  const char* routeVariable;
  const char* picture;
  const char* markerPicture;
  int backSourceX, backSourceY;  // the highlighted back button in the marker picture
  int markerCount;
  FlowMarker markers[kMaxMarkers];
};

// Prologue, route 1 pages 0–3, route 2 pages 0–3, infection: the order in which the route
// variables are looked at.
constexpr int kFlowPageCount = 10;
const FlowPage& FlowChartPage(int index);

// The back button: hit area (exclusive right and bottom) and the size of its highlight.
constexpr int kFlowBackX = 65, kFlowBackY = 560, kFlowBackWidth = 105, kFlowBackHeight = 35;
