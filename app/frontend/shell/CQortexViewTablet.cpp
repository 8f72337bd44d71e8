// The pen: its reports, the marks it leaves over the frame, the stroke tools of the tablet
// menu and the saved edge selections.
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "CQortexView.h"
#include "ktStatus.h"
#include "znEdge.h"
#include "znElHash.h"
#include "znModel.h"
#include "znWorld.h"

void CQortexView::AttachTablet(platform::TabletInput& input) {
    input.Listen([this](const platform::TabletPacket& packet) { OnTabletPacket(packet); });
}

void CQortexView::OnTabletPacket(const platform::TabletPacket& packet) {
    tablet_.OnPacket(packet);
    roles_.window.Invalidate();
}

void CQortexView::DrawTabletMarks() {
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPointSize(3.0f);
    // The view is loaded relative to the scene's origin: points go to GL from there.
    const znVector origin = scene_.Origin();
    const auto vertex = [&origin](const znVector& p) {
        const znVector local = p - origin;
        glVertex3d(local[0], local[1], local[2]);
    };
    glBegin(GL_POINTS);
    const std::size_t last =
        tablet_.lengths.empty() ? 0 : static_cast<std::size_t>(std::max(tablet_.lengths.back(), 0));
    const std::size_t lastStart = tablet_.strokes.size() - std::min(last, tablet_.strokes.size());
    for (std::size_t i = 0; i < tablet_.strokes.size(); ++i) {
        const TabletPoint& p = tablet_.strokes[i];
        const double m = p.pressure / 1023.0;
        if (i >= lastStart)
            glColor3d(m, 1.0 - m, 0.0);
        else
            glColor3d(0.0, m, 1.0 - m);
        vertex(znVector(p.x, p.y, p.z));
    }
    znVector at;
    for (const TabletSample& s : tablet_.samples) {
        if (scene_.Unproject(s.x, s.y, at) != 0) continue;
        const double m = s.pressure / 1023.0;
        glColor3d(m, 0.0, 1.0 - m);
        vertex(at);
    }
    if (scene_.Unproject(tablet_.pen.x, tablet_.pen.y, at) == 0) {
        glColor3d(1.0, 0.0, 0.0);
        vertex(at);
    }
    glEnd();
    if (tablet_.rectangleMode != 0) {
        const int* c = tablet_.corners;
        const std::pair<int, int> loop[] = {{c[0], c[1]}, {c[0], c[3]}, {c[2], c[3]}, {c[2], c[1]}};
        glColor3d(1.0, 0.0, 0.0);
        glBegin(GL_LINE_LOOP);
        for (const auto& [x, y] : loop)
            if (scene_.Unproject(x, y, at) == 0) vertex(at);
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}

void CQortexView::OnTabletPoints() {
    TabletStrokeCommand command;
    command.Reset(&scene_);
    std::vector<TabletSample> copy = tablet_.samples;
    std::vector<TabletPoint> points;
    if (command.Get3DPoints(copy, points) != 0) {
        roles_.messages.Show(ktStatusMessage(command.GetStatus()), platform::MessageIcon::Stop);
        return;
    }
    tablet_.AddStroke(points);
    tablet_.samples.clear();
    roles_.window.Invalidate();
}

void CQortexView::TakeEdgeResult(int status, const ktModelingCommand& command, const ktElemList& result) {
    if (status != 0) {
        roles_.messages.Show(ktStatusMessage(command.GetStatus()), platform::MessageIcon::Stop);
        return;
    }
    SelectCommandOf(kEdge)->Set(&result);
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

void CQortexView::OnTabletDivLine(int divide) {
    TabletStrokeCommand command;
    command.Reset(&scene_);
    const std::optional<ktElemList> selection = m_pSelectCommand->GetSelection();
    ktElemList result;
    const int r =
        command.DivLine(tablet_.strokes, tablet_.lengths, divide, selection ? &*selection : nullptr, result);
    TakeEdgeResult(r, command, result);
}

void CQortexView::OnTabletDirectDiv() {
    OnTabletPoints();
    OnTabletDivLine(1);
}

void CQortexView::OnTabletDivLineMed() {
    MedianDivLineCommand command;
    command.Reset(&scene_);
    const std::optional<ktElemList> selection = m_pSelectCommand->GetSelection();
    ktElemList result;
    const int r = command.DivLineMed(tablet_.strokes, tablet_.lengths, selection ? &*selection : nullptr, result);
    TakeEdgeResult(r, command, result);
}

void CQortexView::OnTabletDirectDivMed() {
    OnTabletPoints();
    OnTabletDivLineMed();
}

void CQortexView::OnTabletPolyLine() {
    OnTabletPoints();
    if (!tablet_.samples.empty()) OnTabletPoints();
    OnTabletDivLine(0);
}

void CQortexView::OnTabletRectArea() {
    static constexpr int kKinds[] = {0, 38, 36, 33};
    const int* c = tablet_.corners;
    if (c[0] == c[2] || c[1] == c[3] || m_nMode < kFace || m_nMode > kVertex) return;
    const std::unique_ptr<znArray<znElem*>> picked(scene_.Pick(kKinds[m_nMode], (c[0] + c[2]) / 2,
                                                               (c[1] + c[3]) / 2, std::abs(c[2] - c[0]),
                                                               std::abs(c[3] - c[1])));
    if (picked != nullptr && picked->Size() > 0) {
        ktElemList list;
        for (int i = 0; i < picked->Size(); ++i) list.push_back((*picked)[i]);
        m_pSelectCommand->Toggle(&list);
    }
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

void CQortexView::OnTabletUndo() {
    tablet_.DropLastStroke();
    roles_.window.Invalidate();
}

void CQortexView::OnTabletClear() {
    tablet_.ClearStrokes();
    roles_.window.Invalidate();
}

void CQortexView::OnTabletDisplay() { tablet_.displayTablet = tablet_.displayTablet != 0 ? 0 : 1; }

void CQortexView::OnTabletSelectRect() { tablet_.SetRectangleMode(tablet_.rectangleMode != 0 ? 0 : 1); }

void CQortexView::OnConnectedEdge() {
    const std::optional<ktElemList> selection = m_pSelectCommand->GetSelection();
    if (!selection) return;
    ConnectedEdgeCommand command;
    ktElemList result;
    const int r = command.GetConnectedEdge(&*selection, result);
    TakeEdgeResult(r, command, result);
}

void CQortexView::OnEdgesSave() {
    const std::optional<ktElemList> selection = m_pSelectCommand->GetSelection();
    if (m_pSelectCommand != SelectCommandOf(kEdge) || !selection) return;
    if (!ktEdgeFile::Write(ktEdgeFile::kName, ktEdgeFile::Positions(*selection)))
        roles_.messages.Show(ktEdgeFile::kCannotOpen, platform::MessageIcon::Stop);
}

void CQortexView::OnEdgesLoad() {
    if (m_pSelectCommand->GetSelection()) {
        roles_.messages.Show(ktEdgeFile::kSelectionNotEmpty, platform::MessageIcon::Warning);
        return;
    }
    std::vector<int> positions;
    if (!ktEdgeFile::Read(ktEdgeFile::kName, positions)) {
        roles_.messages.Show(ktEdgeFile::kCannotOpen, platform::MessageIcon::Stop);
        return;
    }
    const ktElemList edges = ktEdgeFile::EdgesAt(positions);
    SelectCommandOf(kEdge)->Set(&edges);
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}

void CQortexView::OnEdgesKeep() {
    const std::optional<ktElemList> selection = m_pSelectCommand->GetSelection();
    if (m_pSelectCommand != SelectCommandOf(kEdge) || !selection) {
        m_keptEdges.clear();
        return;
    }
    for (const znElem* e : *selection)
        if (e != nullptr && e->Type() == ZN_KIND_EDGE) m_keptEdges.push_back(e->Id());
}

void CQortexView::OnEdgesRecall() {
    ktElemList edges;
    const znModel* model = zn_World != nullptr ? zn_World->CurrentModel() : nullptr;
    if (model != nullptr && model->ElementTable() != nullptr) {
        for (int id : m_keptEdges)
            if (znElem* e = model->ElementTable()->Find(ZN_KIND_EDGE, id)) edges.push_back(e);
    }
    SelectCommandOf(kEdge)->Set(&edges);
    scene_.RequestRedraw(1, 1);
    roles_.window.Invalidate();
}
