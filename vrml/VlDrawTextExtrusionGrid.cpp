// The drawing of texts, extrusions and elevation grids.
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "VlDiagnostics.h"
#include "VlDraw.h"
#include "VlOGLControl.h"
#include "VlPropertyNodes.h"
#include "VlTextExtrusionGrid.h"

namespace {

constexpr std::size_t kMaxTextLength = 255;

void Vertex(const VlVec3f& v) { glVertex3f(v.x, v.y, v.z); }
void Normal(const VlVec3f& v) { glNormal3f(v.x, v.y, v.z); }

}  // namespace

int VlText::ExecTraverse(const VlMatrix&) {
    VlOGLControl* control = VlOGLControl::GetCurrent();
    if (control == nullptr) return 0;
    if (control->NeedsFonts()) control->BuildFonts();
    if (string.GetCount() == 0) return 0;
    std::string joined;
    for (const VlString& text : string.Values()) {
        const char* part = text.Get() != nullptr ? text.Get() : "";
        if (joined.size() + std::strlen(part) >= kMaxTextLength) break;
        joined += part;
    }
    glDisable(GL_LIGHTING);
    {
        const VlPickNameScope name;
        // The node's own origin under the modelview, which holds the enclosing transforms.
        glRasterPos3f(0.0f, 0.0f, 0.0f);
        glPushAttrib(GL_LIST_BIT);
        glListBase(static_cast<GLuint>(control->GetFontListBase()));
        if (!joined.empty())
            glCallLists(static_cast<GLsizei>(joined.size()), GL_UNSIGNED_BYTE, joined.data());
        glPopAttrib();
    }
    glEnable(GL_LIGHTING);
    return 0;
}

int VlExtrusion::ExecTraverse(const VlMatrix&) {
    const int spineCount = spine.GetCount();
    if (spineCount < 2) return 0;
    if (scale.GetCount() != 1 && scale.GetCount() < spineCount) {
        VlReport(VlChannel::kError, "VlExtrusion::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d scales for %d spine points: the others scale by 1.\n",
                  scale.GetCount(), spineCount);
    }
    // The rings of the current and the next spine point, kept for the process.
    static std::array<VlVec3f, kMaxRingPoints> ringA, ringB;
    VlVec3f* a = ringA.data();
    VlVec3f* b = ringB.data();
    int n = 0;
    int start = 0;
    int placed = PlaceCrossSection(a, &n, start);
    while (placed != 0 && start + 1 < spineCount - 1) placed = PlaceCrossSection(a, &n, ++start);
    if (placed != 0) return 0;  // every spine point coincides: no direction to sweep along
    const VlPickNameScope name;
    for (int s = start; s <= spineCount - 2; ++s) {
        int m = 0;
        PlaceCrossSection(b, &m, s + 1);
        n = std::min(n, m);
        for (int j = 1; j <= n; ++j) {
            const int k = j % n;
            glBegin(GL_POLYGON);
            Normal(VlVec3f::Cross(a[j - 1] - b[j - 1], a[k] - a[j - 1]));
            Vertex(b[j - 1]);
            Vertex(b[k]);
            Vertex(a[k]);
            Vertex(a[j - 1]);
            glEnd();
        }
        if (n > 0 && s == start && beginCap.IsTrue()) {
            glBegin(GL_POLYGON);
            Normal(b[0] - a[0]);
            for (int k = 0; k < n; ++k) Vertex(a[k]);
            glEnd();
        }
        if (n > 0 && s == spineCount - 2 && endCap.IsTrue()) {
            glBegin(GL_POLYGON);
            Normal(b[0] - a[0]);
            for (int k = n - 1; k >= 0; --k) Vertex(b[k]);
            glEnd();
        }
        std::swap(a, b);
    }
    return 0;
}

int VlElevationGrid::ExecTraverse(const VlMatrix&) {
    const int columns = xDimension.GetValue();
    const int rows = zDimension.GetValue();
    if (columns < 2 || rows < 2) return 0;
    // The rows the heights reach bound the walk, however large the dimensions claim to be.
    const std::int64_t heightRows = height.GetCount() / columns;
    const int drawnRows = static_cast<int>(std::min<std::int64_t>(rows, heightRows));
    if (drawnRows < rows) {
        VlReport(VlChannel::kError, "VlElevationGrid::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d heights for %d x %d points: the rows they lack are not drawn.\n",
                  height.GetCount(), columns, rows);
    }
    VlNode* colourNode = color.GetValue();
    const VlMFColor* colours = colourNode != nullptr && std::strcmp(colourNode->GetClassName(), VlColor::kClassName) == 0
                                   ? &static_cast<VlColor*>(colourNode)->color
                                   : nullptr;
    const bool perVertex = colorPerVertex.IsTrue();
    bool colourMissing = false;
    // Sets the colour of corner or cell (i, j) when the list holds it.
    auto setColour = [&](int i, int j) {
        if (colours == nullptr) return;
        const std::int64_t at = perVertex ? i + static_cast<std::int64_t>(j) * columns
                                          : i + static_cast<std::int64_t>(j) * (columns - 1);
        VlCol colour;
        if (at >= colours->GetCount() || GetColor(i, j, &colour) != 0) {
            colourMissing = true;
            return;
        }
        glColor3f(colour.r, colour.g, colour.b);
    };
    const VlPickNameScope name;
    for (int j = 0; j + 1 < drawnRows; ++j) {
        for (int i = 0; i + 1 < columns; ++i) {
            const int corner[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            VlVec3f p[4];
            for (int c = 0; c < 4; ++c) GetGridPoint(corner[c][0], corner[c][1], &p[c]);
            if (!perVertex) setColour(i, j);
            for (const auto& triangle : {std::array{0, 1, 3}, std::array{1, 2, 3}}) {
                glBegin(GL_POLYGON);
                for (int c : triangle) {
                    if (perVertex) setColour(corner[c][0], corner[c][1]);
                    Vertex(p[c]);
                }
                glEnd();
            }
        }
    }
    if (colourMissing) {
        VlReport(VlChannel::kError, "VlElevationGrid::ExecTraverse\n");
        VlReportf(VlChannel::kError, "  %d colours do not reach every %s: the others keep the current colour.\n",
                  colours->GetCount(), perVertex ? "point" : "cell");
    }
    return 0;
}
