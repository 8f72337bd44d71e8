// The pen's state: the stroke being drawn in window pixels, the strokes already projected
// onto the model, the selection rectangle, and the stroke tools that work on them.
#pragma once

#include <functional>
#include <vector>

#include "Roles.h"
#include "ktModelingCommand.h"

class ktScene;
class znFace;
class znVertex;

// One pen sample in window pixels, y downwards; pressure 0 to 1023, 0 the pen lifted.
struct TabletSample {
    int x = 0;
    int y = 0;
    int pressure = 0;
    bool operator==(const TabletSample&) const = default;
};

// One stroke point on the model. The face is kept by id: an edit between the projection
// and the tool that uses the point may remove it.
struct TabletPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int pressure = 0;
    int face = 0;
    // The face in the current model; null when it is gone.
    znFace* Face() const;
};

// Where a pen report lands in the window: mode 0 stretches the whole tablet over the
// window, mode 1 takes it as a 1024 x 768 screen. Integer arithmetic truncating towards 0.
struct ktPenPosition {
    int x = 0;
    int y = 0;
    bool operator==(const ktPenPosition&) const = default;
};
ktPenPosition ktTabletMap(int displayTablet, const platform::TabletPacket& packet);

class ktTabletState {
  public:
    // A pen report: moves the pen, and either grows the stroke or drags the rectangle.
    void OnPacket(const platform::TabletPacket& packet);
    // Turning it on drops the samples; turning it off only leaves the mode.
    void SetRectangleMode(int on);
    // The points a conversion gave, as one stroke (possibly of none).
    void AddStroke(const std::vector<TabletPoint>& points);
    // Drops the last stroke and its points; nothing without a stroke.
    void DropLastStroke();
    void ClearStrokes();

    std::vector<TabletSample> samples;
    std::vector<TabletPoint> strokes;
    std::vector<int> lengths;
    // Starts outside the window.
    ktPenPosition pen{-1, 0};
    int newStroke = 1;
    int firstCorner = 1;
    int corners[4] = {0, 0, 0, 0};
    int displayTablet = 0;
    int rectangleMode = 0;
};

// What the stroke tools share: each run is one history step, and a kernel failure cancels
// the step and leaves the strokes as they were.
class ktStrokeTool : public ktModelingCommand {
  public:
    // Initialised as a fresh command, working in the scene.
    int Reset(ktScene* scene);

  protected:
    // Runs the work on a list that starts as the selection, inside one step; the list is
    // appended to out when the work went through. 0, 11 without a model, 40 when the
    // kernel refused.
    int RunInStep(const ktElemList* selection, ktElemList& out, const std::function<void(ktElemList&)>& work);
    // The same over the strokes, each with its points; consumes them when done.
    int RunOnStrokes(std::vector<TabletPoint>& strokes, std::vector<int>& lengths, const ktElemList* selection,
                     ktElemList& out, const std::function<void(const std::vector<TabletPoint>&, ktElemList&)>& each);
};

// Projects pen strokes onto the model and pulls the mesh onto them or selects the edges
// along them.
class TabletStrokeCommand : public ktStrokeTool {
  public:
    // Appends a point for every sample over a face whose display mesh the eye ray meets;
    // empties the samples. 0, or 40 when the kernel refused.
    int Get3DPoints(std::vector<TabletSample>& samples, std::vector<TabletPoint>& out);
    // Snaps every stroke to the nearest corners and walks between them; with divide 1 the
    // vertices met are pulled onto the stroke. The path's edges follow the selection in
    // out. Consumes the strokes on success.
    int DivLine(std::vector<TabletPoint>& strokes, std::vector<int>& lengths, int divide,
                const ktElemList* selection, ktElemList& out);
};

// Splits the faces along each stroke: a vertex where the stroke leaves a face, one in the
// middle of the first and the last face, the faces around them fanned, then the path
// pulled straight as DivLine does.
class MedianDivLineCommand : public ktStrokeTool {
  public:
    int DivLineMed(std::vector<TabletPoint>& strokes, std::vector<int>& lengths, const ktElemList* selection,
                   ktElemList& out);
};

// Grows an edge selection by every edge at the ends of its edges.
class ConnectedEdgeCommand : public ktStrokeTool {
  public:
    int Init() override { return 0; }
    int GetConnectedEdge(const ktElemList* selection, ktElemList& out);
};

// The edge-selection file: each selected edge's position in the edge ring of the current
// model's first shell, one "%d\n" line each, ascending.
namespace ktEdgeFile {
inline constexpr const char* kName = "edge_collection.txt";
inline constexpr const char* kCannotOpen = "edge_collection.txt が開けません";
inline constexpr const char* kSelectionNotEmpty = "選択要素を空にしてください。";
// The positions of the selected edges of the first shell, ascending.
std::vector<int> Positions(const ktElemList& edges);
// The first shell's edges at the positions, ascending; matching stops at a position
// smaller than the one before it and at the end of the ring.
ktElemList EdgesAt(const std::vector<int>& positions);
// False when the file cannot be opened.
bool Write(const char* path, const std::vector<int>& positions);
bool Read(const char* path, std::vector<int>& positions);
}  // namespace ktEdgeFile
