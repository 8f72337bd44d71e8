// The view's left-button drag tools: move, rotate and scale the selected elements, and lift
// faces out of their shell. One press-drag-release is one history step; the rounded
// partners of the changed shells follow every drag step.
#pragma once

#include <functional>
#include <vector>

#include "ktModelingCommand.h"
#include "znMatrix.h"
#include "znVector.h"

class znPoint;

// What the four tools share: the refusals of a press and a drag step, the release and
// cancel that close the step, and the firewall around every step. A kernel failure inside
// a step takes the whole drag back (the model is as before the press), ends the drag and
// reports the tool's failure status.
class ktDragTool : public ktModelingCommand {
  public:
    // Null: 0 and nothing changes. Otherwise keeps the elements of the accepted kinds.
    int SetSelection(const ktElemList* list) override;
    // Closes the step with the pairs unlinked; ready status, drag state 4.
    int ButtonUp(int x, int y, int flags) override;
    // As the release, but drag state 5 and the status kept: what the drag did stays.
    int Cancel() override;
    // "<class> : dragStat = <state>, scene = <scene>".
    const char* DebugString() override;

  protected:
    ktDragTool(const char* className, int failure, int ready, int busy, std::vector<int> kinds);

    // 4 when nothing is selected; otherwise the press runs guarded.
    int Press(const std::function<int()>& press);
    // 9 unless dragging, 13 without a scene; otherwise the step runs guarded.
    int Step(const std::function<int()>& step);
    // The frame's axes and origin from a frame matrix.
    static void Rows(const znMatrix& frame, znVector& x, znVector& y, znVector& z, znVector& origin);
    // The vertex list, built at the first step.
    const ktElemList& Vertices();
    int Guarded(const std::function<int()>& work);
    // Changes the point by the map, given where the user sees it. A shell placed by its
    // groups keeps its points in its own frame: the point is carried out through the
    // placement the user acts on, mapped, and carried back by the inverse placement. An
    // unplaced point goes to the plain change instead, unaltered.
    void MoveSeen(znPoint* point, const std::function<znVector(const znVector&)>& map,
                  const std::function<void()>& plain);
    // Ready status, drag state 2: the press is under way.
    void Pressing();
    // Opens the drag's step with every pair linked; drag state 3.
    void OpenStep();

    const char* const className_;
    const int failure_;
    const int ready_;
    const int busy_;

  private:
    int Finish(int dragState);

    const std::vector<int> kinds_;  // empty: every kind
};

// Translates the selection so that it follows the pointer on the plane through the grab
// point parallel to the frame's xy plane; with Z along the frame's z axis. X keeps only
// the motion along the frame's x axis, Y or Shift along its y axis.
class hcMCmdMoveElem : public ktDragTool {
  public:
    hcMCmdMoveElem();
    int Init() override;
    int ButtonDown(int x, int y, int flags) override;
    int Drag(int x, int y, int flags) override;

    const znVector& PreviousPoint() const { return previous_; }

  private:
    znVector previous_;
};

// Turns the selection about a frame axis through the frame origin, half a degree a pixel
// of horizontal motion: about z, or x with X, or y with Y or Shift.
class hcMCmdRotateElem : public ktDragTool {
  public:
    hcMCmdRotateElem();
    int Init() override;
    int ButtonDown(int x, int y, int flags) override;
    int Drag(int x, int y, int flags) override;
    // "hcMCmdRotateElem : scene = <scene>".
    const char* DebugString() override;

    double LastAngle() const { return angles_[2]; }

  private:
    double previousX_ = 0.0;
    znVector axisX_, axisY_, axisZ_, origin_;
    double angles_[3] = {0.0, 0.0, 0.0};
};

// Scales the selection about the frame origin by 1 + dx/100 a step; X, Y or Shift, and Z
// keep only the displacement along that frame axis.
class hcMCmdZoomElem : public ktDragTool {
  public:
    hcMCmdZoomElem();
    int Init() override;
    int ButtonDown(int x, int y, int flags) override;
    int Drag(int x, int y, int flags) override;

    // The smallest factor of one step: a fast move to the left would otherwise collapse
    // the selection onto the origin or mirror it.
    static constexpr double kMinFactor = 0.01;

  private:
    double previousX_ = 0.0;
    znMatrix frame_;
    znMatrix inverse_;
};

// Pulls the selected faces out of their shell, one unit along their normals, with side
// walls down to where they were; horizontal motion then raises them further (60 pixels a
// unit) or lowers them. Faces that touch and share a normal rise as one piece.
class hcMCmdLiftFace : public ktDragTool {
  public:
    hcMCmdLiftFace();
    // Base Init; the previous position, the lists and the counter emptied; drag state 0.
    int Init() override;
    // Keeps the faces of the list and groups them; null changes nothing. 0.
    int SetSelection(const ktElemList* list) override;
    int ButtonDown(int x, int y, int flags) override;
    // 52, moving nothing, for the first three events after the press.
    int Drag(int x, int y, int flags) override;

    // The sizes of the runs of the selection that rise as one piece each.
    const std::vector<int>& GroupSizes() const { return groups_; }

    // Gives the target every "S$" attribute the source carries, as a clone.
    static void CopyShellAttributes(const znShell* source, znShell* target);

  private:
    void Group();
    void Lift(std::size_t first, std::size_t count);
    void CollectWithNormals();

    znVector previous_;
    std::vector<znVector> normals_;  // one per entry of the vertex list
    int counter_ = 0;
    std::vector<int> groups_;
};
