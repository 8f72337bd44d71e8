// The repair of corner texture coordinates: stripping untextured faces, leaving settled
// regions alone, the disc layout, the pull towards final corners, closed regions and faces
// with holes.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <cstdio>

#include "ElemKit.h"
#include "znAtHash.h"
#include "znElHash.h"
#include "znModel.h"
#include "znModelFile.h"

namespace {

using elemkit::ElemTest;

constexpr std::uint32_t kWaiting = 0x800000;

class CoordMapTest : public ElemTest {
  protected:
    // The mesh built, a history opened, and every face with a surface given texture 1.
    znShell* Textured(const roundtest::Mesh& m) {
        znShell* s = Build(m);
        StartRecording();
        for (znFace* f : topo::FacesOf(s)) {
            if (f->Surface() != nullptr) module_->SetTextureIndex(f, 1, 0);
        }
        return s;
    }
    znVector Coord(const znHalfEdge* h) const {
        znVector c;
        module_->GetTexCoord(c, h);
        return c;
    }
    static std::vector<znHalfEdge*> Corners(const znShell* s) {
        std::vector<znHalfEdge*> out;
        for (znFace* f : topo::FacesOf(s)) {
            if (f->Surface() == nullptr) continue;
            for (znLoop* l : topo::LoopsOf(f)) {
                for (znHalfEdge* h : topo::HalfEdgesOf(l)) out.push_back(h);
            }
        }
        return out;
    }
    void ExpectNoWaitingFace(const znShell* s) {
        for (znFace* f : topo::FacesOf(s)) EXPECT_EQ(f->Flags() & kWaiting, 0u);
    }
    // The model written to a file and read back as a model of its own; the fixture's model
    // stays the current one.
    znModel* ReadBack(int history) {
        const std::string path = "/tmp/coord_read_" + std::to_string(getpid()) + ".dmd";
        znModelFile::WriteModelFile(model_, path.c_str(), 1, 0, history);
        znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
        std::remove(path.c_str());
        zn_World->SetCurrentModel(model_);
        return read;
    }
};

TEST_F(CoordMapTest, UntexturedFacesLoseTheirTextureData) {
    znShell* s = Build(roundtest::Grid(2, 1));
    StartRecording();
    std::vector<znFace*> faces;
    for (znFace* f : topo::FacesOf(s)) {
        if (f->Surface() != nullptr) faces.push_back(f);
    }
    ASSERT_EQ(faces.size(), 2u);
    znMatrix plane;
    plane.SetKind(1);
    znMatrix scaled;
    scaled.Scale(2.0);
    for (znFace* f : faces) {
        module_->SetTextureProjection(f, plane);
        module_->SetTextureTransform(f, scaled, nullptr);
        for (znHalfEdge* h : topo::HalfEdgesOf(f->OuterLoop())) module_->SetTexCoord(h, znVector(1, 1, 0));
    }
    module_->SetTextureIndex(faces[0], 0, 0);
    module_->SetTextureIndex(faces[1], 2, 0);
    znAtTxtCoordMap::Update(s);
    EXPECT_FALSE(faces[0]->GetAttr("F@TxtIdx"));
    EXPECT_FALSE(faces[0]->GetAttr("F@TxtPrj"));
    EXPECT_FALSE(faces[0]->GetAttr("F@TxtTrs"));
    EXPECT_TRUE(faces[1]->GetAttr("F@TxtPrj"));
    EXPECT_TRUE(faces[1]->GetAttr("F@TxtTrs"));
    EXPECT_EQ(module_->GetTextureIndex(faces[1], nullptr), 2);
    for (znFace* f : faces) {
        for (znHalfEdge* h : topo::HalfEdgesOf(f->OuterLoop())) EXPECT_FALSE(h->GetAttr("H@TxtCrd"));
    }
    ExpectNoWaitingFace(s);
}

TEST_F(CoordMapTest, ASettledRegionRecordsNothing) {
    znShell* s = Textured(roundtest::Grid(2, 2));
    TextureCorners(s);
    znVector gone;
    for (znFace* f : topo::FacesOf(s)) {
        if (f->Surface() != nullptr) continue;
        for (znHalfEdge* h : topo::HalfEdgesOf(f->OuterLoop())) module_->RemoveTexCoord(gone, h);
    }
    const int records = RecordCount();
    znAtTxtCoordMap::Update(s);
    EXPECT_EQ(RecordCount(), records);
}

TEST_F(CoordMapTest, AFaceWithoutFinalCornersGetsTheDisc) {
    znShell* s = Build(roundtest::Grid(3, 3));
    StartRecording();
    znFace* middle = nullptr;
    for (znFace* f : topo::FacesOf(s)) {
        if (f->Surface() != nullptr &&
            (f->OuterLoop()->Center() - znVector(1.5, 1.5, 0)).Length() < 1e-9)
            middle = f;
    }
    ASSERT_NE(middle, nullptr);
    module_->SetTextureIndex(middle, 1, 0);
    znAtTxtCoordMap::Update(s);
    const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(middle->OuterLoop());
    // Counter-clockwise from the first placed vertex: wherever the loop starts, the corners
    // run round the disc in a quarter turn each.
    const znVector disc[4] = {{1, 0.5, -1}, {0.5, 1, -1}, {0, 0.5, -1}, {0.5, 0, -1}};
    int start = -1;
    for (int k = 0; k < 4; ++k) {
        if ((Coord(hs[0]) - disc[k]).Length() < 1e-9) start = k;
    }
    ASSERT_GE(start, 0) << elemkit::CoordText(hs[0]);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT((Coord(hs[i]) - disc[(start + i) % 4]).Length(), 1e-9) << i;
    for (znFace* f : topo::FacesOf(s)) {
        if (f == middle) continue;
        for (znHalfEdge* h : topo::HalfEdgesOf(f->OuterLoop())) EXPECT_FALSE(h->GetAttr("H@TxtCrd"));
    }
    ExpectNoWaitingFace(s);
}

// A grid mapped by its positions: u = x / n, v = y / n, all final.
class GridMapTest : public CoordMapTest {
  protected:
    void SetUp() override {
        CoordMapTest::SetUp();
        grid_ = Textured(roundtest::Grid(4, 4));
        for (znHalfEdge* h : Corners(grid_)) {
            const znVector p = h->Vertex()->Position();
            module_->SetTexCoord(h, znVector(p[0] / 4, p[1] / 4, 0));
        }
        topo::CloseStep(model_);
        topo::OpenStep(model_);
    }
    znFace* FaceAt(double x, double y) const {
        for (znFace* f : topo::FacesOf(grid_)) {
            if (f->Surface() != nullptr &&
                (f->OuterLoop()->Center() - znVector(x + 0.5, y + 0.5, 0)).Length() < 1e-9)
                return f;
        }
        return nullptr;
    }
    znShell* grid_ = nullptr;
};

TEST_F(GridMapTest, EditsInsideGetFittedCornersAroundTheFinalOnes) {
    // Split an inner edge, cut a face across, and hang a strut into another face.
    znFace* f = FaceAt(1, 1);
    const std::vector<znHalfEdge*> hs = topo::HalfEdgesOf(f->OuterLoop());
    znPoint mid;
    mid.SetPosition((hs[1]->Vertex()->Position() + hs[2]->Vertex()->Position()) * 0.5, 0.0);
    E().Mve(hs[1], &mid);
    E().Mef(hs[0], hs[2], nullptr);
    znFace* g = FaceAt(2, 2);
    znHalfEdge* h = g->OuterLoop()->FirstHalfEdge();
    znPoint inside;
    inside.SetPosition(h->Vertex()->Position() + znVector(0.25, 0.25, 0), 0.0);
    E().Mev(h, &inside, nullptr);
    topo::CloseStep(model_);

    int fitted = 0;
    for (znHalfEdge* c : Corners(grid_)) {
        const znVector uv = Coord(c);
        const znVector p = c->Vertex()->Position();
        ASSERT_TRUE(std::isfinite(uv[0]) && std::isfinite(uv[1]));
        if (uv[2] == 0.0) {
            EXPECT_LT((uv - znVector(p[0] / 4, p[1] / 4, 0)).Length(), 1e-9);
        } else {
            EXPECT_EQ(uv[2], -1.0);
            ++fitted;
            // Inside the square of the grid's own coordinates, near its place.
            EXPECT_GE(uv[0], -1e-9);
            EXPECT_LE(uv[0], 1 + 1e-9);
            EXPECT_GE(uv[1], -1e-9);
            EXPECT_LE(uv[1], 1 + 1e-9);
        }
    }
    EXPECT_GT(fitted, 0);
    ExpectNoWaitingFace(grid_);

    // Nothing changed: a second repair records nothing.
    topo::OpenStep(model_);
    znAtTxtCoordMap::Update(grid_);
    EXPECT_EQ(RecordCount(), 0);
    topo::CloseStep(model_);
}

TEST_F(GridMapTest, UndoTakesTheRepairBackWithTheEdit) {
    const std::string before = Dump();
    znFace* f = FaceAt(0, 0);
    znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
    znPoint inside;
    inside.SetPosition(h->Vertex()->Position() + znVector(0.5, 0.25, 0), 0.0);
    E().Mev(h, &inside, nullptr);
    topo::CloseStep(model_);
    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
}

TEST_F(CoordMapTest, AClosedRegionIsCutOpenAtItsLargestFace) {
    znShell* s = Textured(roundtest::Cube());
    std::vector<znHalfEdge*> corners = Corners(s);
    ASSERT_EQ(corners.size(), 24u);
    // On a face after the first, which is as large as any and so is cut out.
    module_->SetTexCoord(corners[4], znVector(0.25, 0.25, 0));
    znAtTxtCoordMap::Update(s);
    std::set<int> ws;
    for (znHalfEdge* h : corners) {
        const znVector c = Coord(h);
        EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1]));
        ws.insert(static_cast<int>(c[2]));
        EXPECT_TRUE(h->GetAttr("H@TxtCrd"));
    }
    EXPECT_EQ(ws, (std::set<int>{-1, 0}));
    EXPECT_LT((Coord(corners[4]) - znVector(0.25, 0.25, 0)).Length(), 1e-12);
    ExpectNoWaitingFace(s);
}

TEST_F(CoordMapTest, CornersAtAVertexWithATargetAllTakeIt) {
    znShell* s = Textured(roundtest::Grid(2, 2));
    std::vector<znHalfEdge*> corners = Corners(s);
    // Three final corners at three vertices, and two differing ones at a fourth.
    std::vector<znHalfEdge*> given;
    std::set<const znVertex*> seen;
    for (znHalfEdge* h : corners) {
        if (given.empty() && (h->Vertex()->Position() - znVector(1, 1, 0)).Length() < 1e-9) {
            given.push_back(h);
            seen.insert(h->Vertex());
        }
    }
    for (znHalfEdge* h : corners) {
        if (given.size() < 3 && seen.insert(h->Vertex()).second) given.push_back(h);
    }
    for (std::size_t i = 0; i < given.size(); ++i)
        module_->SetTexCoord(given[i], znVector(0.1 * static_cast<double>(i), 0.2, 0));
    znHalfEdge* twice = nullptr;
    for (znHalfEdge* h : corners) {
        if (h != given[0] && h->Vertex() == given[0]->Vertex()) twice = h;
    }
    ASSERT_NE(twice, nullptr);
    module_->SetTexCoord(twice, znVector(0.9, 0.9, 0));
    const znVector first = Coord(given[0]);
    const bool givenFirst = std::find(corners.begin(), corners.end(), given[0]) <
                            std::find(corners.begin(), corners.end(), twice);
    znAtTxtCoordMap::Update(s);
    for (znHalfEdge* h : corners) {
        const znVector c = Coord(h);
        bool targeted = false;
        for (znHalfEdge* g : given) targeted = targeted || g->Vertex() == h->Vertex();
        if (!targeted) {
            EXPECT_EQ(c[2], -1.0);
            continue;
        }
        EXPECT_EQ(c[2], 0.0);
        if (h->Vertex() == given[0]->Vertex()) {
            EXPECT_LT((c - (givenFirst ? first : znVector(0.9, 0.9, 0))).Length(), 1e-12);
        }
    }
}

TEST_F(CoordMapTest, LikeEditsOnTwoCopiesGiveLikeCoordinates) {
    znShell* copies[2] = {Build(roundtest::Grid(3, 3)),
                          Build(roundtest::Moved(roundtest::Grid(3, 3), znVector(10, 0, 0)))};
    StartRecording();
    std::vector<std::string> coords[2];
    for (int k = 0; k < 2; ++k) {
        for (znFace* f : topo::FacesOf(copies[k])) {
            if (f->Surface() != nullptr) module_->SetTextureIndex(f, 1, 0);
        }
        std::vector<znHalfEdge*> corners = Corners(copies[k]);
        module_->SetTexCoord(corners[0], znVector(0.2, 0.3, 0));
        module_->SetTexCoord(corners[5], znVector(0.7, 0.1, 0));
        znHalfEdge* h = corners[17];
        znPoint tip;
        tip.SetPosition(h->Vertex()->Position() + znVector(0.3, 0.2, 0), 0.0);
        E().Mev(h, &tip, nullptr);
        znAtTxtCoordMap::Update(copies[k]);
        for (znHalfEdge* c : Corners(copies[k])) coords[k].push_back(elemkit::CoordText(c));
    }
    EXPECT_EQ(coords[0], coords[1]);
}

TEST_F(CoordMapTest, AFaceWithAHoleIsBridgedIntoTheLayout) {
    znShell* s = Textured(roundtest::Grid(3, 3));
    znFace* middle = nullptr;
    for (znFace* f : topo::FacesOf(s)) {
        if ((f->OuterLoop()->Center() - znVector(1.5, 1.5, 0)).Length() < 1e-9) middle = f;
    }
    ASSERT_NE(middle, nullptr);
    // A triangle wire inside the middle face; its side turned against the face becomes a
    // hole, the other side an untextured plug.
    const znVector tri[3] = {{1.25, 1.25, 0}, {1.75, 1.25, 0}, {1.25, 1.75, 0}};
    znPoint p;
    p.SetPosition(tri[0], 0.0);
    znHalfEdge* hole = E().MakeSs(0, &p, nullptr);
    znHalfEdge* tip = hole;
    for (int i = 1; i < 3; ++i) {
        p.SetPosition(tri[i], 0.0);
        E().Mev(tip, &p, nullptr);
        tip = tip->Prev();
    }
    E().Mef(tip, hole, nullptr);
    double area = 0.0;
    if (hole->Face()->OuterLoop()->Normal(&area) * middle->OuterLoop()->Normal(&area) > 0.0)
        hole = hole->Mate();
    // The face that goes must carry a surface like the one it joins.
    znSurface empty;
    E().TieSurface(hole->Face(), &empty);
    E().Kfmrh(middle, hole->Loop());
    ASSERT_EQ(topo::LoopsOf(middle).size(), 2u);

    znAtTxtCoordMap::Update(s);
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (znHalfEdge* h : topo::HalfEdgesOf(middle->OuterLoop())) {
        const znVector c = Coord(h);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    for (znHalfEdge* h : Corners(s)) {
        const znVector c = Coord(h);
        ASSERT_TRUE(h->GetAttr("H@TxtCrd"));
        EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1])) << elemkit::CoordText(h);
        EXPECT_EQ(c[2], -1.0);
    }
    // The hole, tied to the face round it, lands inside that face's coordinates.
    for (znLoop* l : topo::LoopsOf(middle)) {
        if (l == middle->OuterLoop()) continue;
        for (znHalfEdge* h : topo::HalfEdgesOf(l)) {
            const znVector c = Coord(h);
            for (int k = 0; k < 2; ++k) {
                EXPECT_GT(c[k], lo[k]) << elemkit::CoordText(h);
                EXPECT_LT(c[k], hi[k]) << elemkit::CoordText(h);
            }
        }
    }
    ExpectNoWaitingFace(s);
}

// An open box seen along its opening's normal: the upright edges have no length in the
// plane, and their springs take the fixed weight 10 instead of an endless one.
TEST_F(CoordMapTest, EdgesWithoutAChordInThePlaneTakeTheFixedWeight) {
    znShell* s = Textured(roundtest::Cube());
    znFace* top = nullptr;
    for (znFace* f : topo::FacesOf(s)) {
        if (top == nullptr || f->OuterLoop()->Center()[2] > top->OuterLoop()->Center()[2]) top = f;
    }
    module_->SetTextureIndex(top, 0, 0);
    znAtTxtCoordMap::Update(s);
    // Each bottom corner sits on its top corner's ray from the disc's centre, at the share
    // w / (w + 2 / side) of its radius that balances the upright spring against the two
    // bottom ones.
    std::map<std::pair<double, double>, znVector> above, below;
    double side = 0.0;
    for (znHalfEdge* h : Corners(s)) {
        const znVector p = h->Vertex()->Position();
        const znVector c = Coord(h);
        ASSERT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1])) << elemkit::CoordText(h);
        (p[2] > 0 ? above : below)[{p[0], p[1]}] = c;
        side = std::max(side, std::fabs(p[0]) * 2.0);
    }
    ASSERT_EQ(above.size(), 4u);
    ASSERT_EQ(below.size(), 4u);
    const double share = 10.0 / (10.0 + 2.0 / side);
    const znVector centre(0.5, 0.5, 0);
    for (const auto& [xy, c] : below) {
        const znVector want = centre + (above[xy] - centre) * share;
        EXPECT_NEAR(c[0], want[0], 1e-6);
        EXPECT_NEAR(c[1], want[1], 1e-6);
    }
}

// Two shells closed in one step: the cube's cut-out face gets a spur, so the corners there
// have nothing to copy and the cube's fit fails; the grid beside it is repaired all the same.
TEST_F(CoordMapTest, AFailedRegionKeepsWhatWasGivenAndTheNextIsStillRepaired) {
    znShell* cube = Build(roundtest::Cube());
    znShell* grid = Build(roundtest::Moved(roundtest::Grid(2, 2), znVector(10, 0, 0)));
    StartRecording();
    znMatrix scaled;
    scaled.Scale(2.0);
    for (znShell* s : {cube, grid}) {
        for (znFace* f : topo::FacesOf(s)) {
            if (f->Surface() == nullptr) continue;
            module_->SetTextureIndex(f, 1, 0);
            module_->SetTextureTransform(f, scaled, nullptr);
        }
    }
    // On a face after the first, which is the one cut out.
    module_->SetTexCoord(Corners(cube)[4], znVector(0.25, 0.25, 0));
    topo::CloseStep(model_);
    topo::OpenStep(model_);
    const std::string before = Dump();
    std::map<const znFace*, bool> projected;
    for (znFace* f : topo::FacesOf(cube)) projected[f] = static_cast<bool>(f->GetAttr("F@TxtPrj"));

    for (znShell* s : {cube, grid}) {
        znFace* f = Corners(s)[0]->Face();
        znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
        znPoint tip;
        tip.SetPosition((h->Vertex()->Position() + f->OuterLoop()->Center()) * 0.5, 0.0);
        E().Mev(h, &tip, nullptr);
    }
    topo::CloseStep(model_);

    int kept = 0, dropped = 0;
    for (znFace* f : topo::FacesOf(cube)) {
        EXPECT_TRUE(f->GetAttr("F@TxtIdx"));
        EXPECT_TRUE(f->GetAttr("F@TxtTrs"));
        EXPECT_EQ(static_cast<bool>(f->GetAttr("F@TxtPrj")), projected[f]);
        for (znLoop* l : topo::LoopsOf(f)) {
            for (znHalfEdge* h : topo::HalfEdgesOf(l)) {
                if (!h->GetAttr("H@TxtCrd")) {
                    ++dropped;
                    continue;
                }
                const znVector c = Coord(h);
                EXPECT_EQ(c[2], 0.0) << elemkit::CoordText(h);
                EXPECT_LT((c - znVector(0.25, 0.25, 0)).Length(), 1e-12) << elemkit::CoordText(h);
                ++kept;
            }
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(dropped, 0);
    for (znHalfEdge* h : Corners(grid)) {
        ASSERT_TRUE(h->GetAttr("H@TxtCrd"));
        const znVector c = Coord(h);
        EXPECT_TRUE(std::isfinite(c[0]) && std::isfinite(c[1])) << elemkit::CoordText(h);
        EXPECT_EQ(c[2], -1.0);
    }
    ExpectNoWaitingFace(cube);
    ExpectNoWaitingFace(grid);

    topo::UndoStep(model_);
    EXPECT_EQ(Dump(), before);
}

// ---- closes without texture data ------------------------------------------------------

// The texture values in the attribute tables of the models' elements, met one element at
// a time (a surface answers for its face's values, but holds none of its own).
int Census(std::initializer_list<const znModel*> models) {
    static const char* const kNames[] = {"F@TxtIdx", "F@TxtPrj", "F@TxtTrs", "H@TxtCrd"};
    int n = 0;
    for (const znModel* m : models) {
        const znElHash* table = m->ElementTable();
        for (int s = 1; s < table->Size(); ++s) {
            const znElem* e = table->SlotAt(s);
            const znAtHash* attrs = e != nullptr ? e->AttrTable() : nullptr;
            if (attrs == nullptr) continue;
            for (const char* name : kNames) n += attrs->Find(name) ? 1 : 0;
        }
    }
    return n;
}

// The close skips its repair walk on the strength of this count alone, so it has to follow
// values through every way they come and go: stores, removals, kills, replays, copies,
// files.
TEST_F(CoordMapTest, TheCountOfTextureValuesFollowsThemEverywhere) {
    const std::int64_t base = znElem::TextureValueCount();
    const auto expectCounted = [&](std::initializer_list<const znModel*> models) {
        EXPECT_EQ(znElem::TextureValueCount() - base, Census(models));
    };
    znShell* s = Textured(roundtest::Grid(3, 3));
    std::vector<znHalfEdge*> corners = Corners(s);
    module_->SetTexCoord(corners[0], znVector(0.2, 0.3, 0));
    module_->SetTexCoord(corners[0], znVector(0.4, 0.3, 0));
    module_->SetTexCoord(corners[7], znVector(0.7, 0.1, 0));
    znMatrix scaled;
    scaled.Scale(2.0);
    module_->SetTextureTransform(corners[7]->Face(), scaled, nullptr);
    module_->SetMaterialIndex(corners[7]->Face(), 3);
    expectCounted({model_});
    EXPECT_EQ(znElem::TextureValueCount() - base, 9 + 2 + 1);
    // The close fits every other corner of the region.
    topo::CloseStep(model_);
    expectCounted({model_});
    const std::int64_t fitted = znElem::TextureValueCount();

    // Faces and corners killed with their values.
    topo::OpenStep(model_);
    znFace* f = corners[7]->Face();
    znHalfEdge* h = f->OuterLoop()->FirstHalfEdge();
    while (h->Mate()->Face()->Surface() == nullptr) h = h->Next();
    E().Kef(h, h->Mate(), nullptr);
    expectCounted({model_});
    topo::CloseStep(model_);
    expectCounted({model_});
    const std::int64_t killed = znElem::TextureValueCount();
    EXPECT_LT(killed, fitted);
    topo::UndoStep(model_);
    expectCounted({model_});
    EXPECT_EQ(znElem::TextureValueCount(), fitted);
    topo::RedoStep(model_);
    expectCounted({model_});
    EXPECT_EQ(znElem::TextureValueCount(), killed);

    // A copy, and a value taken straight off a corner.
    topo::OpenStep(model_);
    ASSERT_NE(E().CopyShell(s), nullptr);
    expectCounted({model_});
    const znAtDataPtr gone = Corners(s)[0]->RemoveAttr("H@TxtCrd", znElem::kAttrDirect);
    ASSERT_TRUE(gone);
    expectCounted({model_});
    topo::CloseStep(model_);
    expectCounted({model_});

    // A value of a plain class under a texture name counts by its name; a corner outside
    // every model drops its value with itself.
    {
        znHalfEdge loose;
        loose.SetAttr(znAtDataPtr(new znAtVector("H@TxtCrd")).Get(), znElem::kAttrDirect);
        EXPECT_EQ(znElem::TextureValueCount() - base, Census({model_}) + 1);
    }
    expectCounted({model_});

    // A model read from a file, and deleted again.
    znModel* read = ReadBack(1);
    ASSERT_NE(read, nullptr);
    expectCounted({model_, read});
    EXPECT_EQ(Census({read}), Census({model_}));
    topo::Basic0().DeleteModel(read);
    zn_World->SetCurrentModel(model_);
    expectCounted({model_});
}

// A close without a texture value on any element leaves the faces alone: there is nothing
// to strip and nothing to fit. The repair's own waiting mark, planted on every face, shows
// whether the repair walked them, since the walk takes it off each face it passes. With
// one texture value anywhere, here on another shell, the stamped shell is walked again.
TEST_F(CoordMapTest, WithoutTextureDataAnywhereACloseLeavesTheFacesAlone) {
    ASSERT_EQ(znElem::TextureValueCount(), 0) << "texture values outlived the world they were in";
    znShell* s = Build(roundtest::Grid(3, 3));
    znShell* other = Build(roundtest::Moved(roundtest::Grid(1, 1), znVector(10, 0, 0)));
    StartRecording();
    const auto edit = [&] {
        for (znFace* f : topo::FacesOf(s)) f->OrFlags(kWaiting);
        znHalfEdge* h = Corners(s)[4];
        znPoint tip;
        tip.SetPosition((h->Vertex()->Position() + h->Face()->OuterLoop()->Center()) * 0.5, 0.0);
        E().Mev(h, &tip, nullptr);
        topo::CloseStep(model_);
        topo::OpenStep(model_);
    };
    edit();
    for (znFace* f : topo::FacesOf(s)) EXPECT_NE(f->Flags() & kWaiting, 0u);

    module_->SetTextureIndex(Corners(other)[0]->Face(), 1, 0);
    edit();
    ExpectNoWaitingFace(s);
}

// A file may carry texture data the repair would not leave: a coordinate on a face without
// a texture. The close that ends the read strips it, as any close of a changed shell would.
TEST_F(CoordMapTest, StrayTextureDataReadFromAFileIsStrippedByTheReadsClose) {
    znShell* s = Build(roundtest::Grid(2, 1));
    // Without a history the store is neither recorded nor repaired.
    module_->SetTexCoord(Corners(s)[0], znVector(0.5, 0.5, 0));
    ASSERT_EQ(Census({model_}), 1);
    znModel* read = ReadBack(0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(Census({read}), 0);
    topo::Basic0().DeleteModel(read);
    zn_World->SetCurrentModel(model_);
}

// Texture data that a step took away and an undo gave back is repaired like any other: the
// edit made after the detour gives the coordinates it gave before it.
TEST_F(GridMapTest, TextureDataBackFromUndoIsRepairedAsBefore) {
    const auto edit = [&] {
        znHalfEdge* h = FaceAt(2, 1)->OuterLoop()->FirstHalfEdge();
        znPoint inside;
        inside.SetPosition(h->Vertex()->Position() + znVector(0.25, 0.5, 0), 0.0);
        E().Mev(h, &inside, nullptr);
        topo::CloseStep(model_);
        std::vector<std::string> coords;
        for (znHalfEdge* c : Corners(grid_)) coords.push_back(elemkit::CoordText(c));
        return coords;
    };
    const std::vector<std::string> first = edit();
    topo::UndoStep(model_);

    // Every texture value goes; the close strips the corners of the faces left untextured.
    topo::OpenStep(model_);
    for (znFace* f : topo::FacesOf(grid_)) {
        int each = 0;
        if (f->Surface() != nullptr) module_->RemoveTextureIndex(f, &each);
    }
    topo::CloseStep(model_);
    EXPECT_EQ(Census({model_}), 0);
    topo::UndoStep(model_);
    ASSERT_GT(Census({model_}), 0);

    topo::OpenStep(model_);
    EXPECT_EQ(edit(), first);
}

}  // namespace
