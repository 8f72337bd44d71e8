// Prisms: a regular polygon extruded by its size, placed in the temporary frame.
#pragma once

#include "ktModelingCommand.h"

// Makes a prism of n sides whose base has a circumradius of size / sqrt(2) (a square of
// side size for four sides) and whose height is size, standing on the frame's xy plane
// around its origin. A model with a history is made when there is none. The prism is not
// selected and gets no rounded partner. 0, 4 for fewer than three sides or a size that is
// not finite and positive, 48 when it cannot be built.
class hcMCmdPrimitive : public ktModelingCommand {
  public:
    int Init() override;
    const char* DebugString() override;
    int Execute() override;

    // Checked by Execute; the dialog's tighter bounds stay the caller's.
    int SetParams(double size, int sides);

  private:
    void BuildPrism();

    double size_ = 1.0;
    int sides_ = 3;
};
