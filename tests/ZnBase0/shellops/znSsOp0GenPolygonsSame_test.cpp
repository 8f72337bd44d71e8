// Shells from polygon sets give the same model and the same history records, mesh for mesh,
// as the generation always has: readers rely on it for the ids they report, undo and redo
// replay the records, and saved files carry them. Each case builds a mesh (closed, open,
// with holes, non-manifold, with repeated points, in pieces, with degenerate polygons,
// turned faces, T-junctions, texture coordinates, and meshes drawn at random from all of
// these) and generates it into a fresh model in every mode, then compares a fingerprint
// of what came out: the shells answered, the index report, the refusal if any, the dump
// of the model and the text of every record of the step.
//
// The fingerprints were taken from the generation as it stood before its sewing was made
// faster. A change meant to alter what the generation makes has to take them again; any
// other change that moves one has changed the results.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "GenKit.h"
#include "ModelDump.h"
#include "TopologyWorld.h"
#include "znAtValues.h"
#include "znBasic.h"
#include "znError.h"
#include "znHistory.h"
#include "znHistoryNode.h"
#include "znModel.h"
#include "znOpData.h"
#include "znPolygon.h"
#include "znShape.h"

namespace {

struct Mesh {
    std::vector<znVector> points;
    std::vector<std::int32_t> runs;
    std::vector<znVector> tex;
    std::vector<std::int32_t> texRuns;

    std::int32_t Add(const znVector& p) {
        points.push_back(p);
        return static_cast<std::int32_t>(points.size()) - 1;
    }
    void Face(std::initializer_list<std::int32_t> corners) {
        runs.insert(runs.end(), corners.begin(), corners.end());
        runs.push_back(-1);
    }
    // The runs, each without its end marker.
    std::vector<std::vector<std::int32_t>> Faces() const {
        std::vector<std::vector<std::int32_t>> out(1);
        for (std::int32_t i : runs) {
            if (i >= 0) {
                out.back().push_back(i);
            } else if (!out.back().empty()) {
                out.emplace_back();
            }
        }
        if (out.back().empty()) out.pop_back();
        return out;
    }
    void SetFaces(const std::vector<std::vector<std::int32_t>>& faces) {
        runs.clear();
        for (const auto& f : faces) {
            runs.insert(runs.end(), f.begin(), f.end());
            runs.push_back(-1);
        }
    }
    // Another mesh beside this one, moved by the offset.
    void Append(const Mesh& other, const znVector& offset) {
        const auto base = static_cast<std::int32_t>(points.size());
        for (const znVector& p : other.points)
            points.push_back(p + offset);
        for (std::int32_t i : other.runs)
            runs.push_back(i < 0 ? i : i + base);
    }
};

// An nx by ny grid over the unit square per cell, gently curved; each cell a quad or two
// triangles.
Mesh Grid(int nx, int ny, bool triangles) {
    Mesh m;
    for (int j = 0; j <= ny; ++j) {
        for (int i = 0; i <= nx; ++i)
            m.Add(znVector(i, j, 0.1 * std::sin(0.7 * i) * std::cos(0.5 * j)));
    }
    const auto at = [&](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            if (triangles) {
                m.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                m.Face({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            } else {
                m.Face({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    return m;
}

// A closed sphere of latitude rings, triangle fans at the poles and quads between.
Mesh Sphere(int rings, int around, double radius) {
    Mesh m;
    const double pi = std::acos(-1.0);
    const std::int32_t north = m.Add(znVector(0, 0, radius));
    for (int r = 1; r < rings; ++r) {
        const double a = pi * r / rings;
        for (int k = 0; k < around; ++k) {
            const double b = 2.0 * pi * k / around;
            m.Add(znVector(radius * std::sin(a) * std::cos(b), radius * std::sin(a) * std::sin(b),
                           radius * std::cos(a)));
        }
    }
    const std::int32_t south = m.Add(znVector(0, 0, -radius));
    const auto at = [&](int r, int k) { return 1 + (r - 1) * around + (k % around); };
    for (int k = 0; k < around; ++k)
        m.Face({north, at(1, k), at(1, k + 1)});
    for (int r = 1; r + 1 < rings; ++r) {
        for (int k = 0; k < around; ++k)
            m.Face({at(r, k), at(r + 1, k), at(r + 1, k + 1), at(r, k + 1)});
    }
    for (int k = 0; k < around; ++k)
        m.Face({south, at(rings - 1, k + 1), at(rings - 1, k)});
    return m;
}

// Draws from the generator's raw output, which is the same on every platform.
class Draw {
  public:
    explicit Draw(unsigned seed) : engine_(seed) {}
    int Below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }

  private:
    std::mt19937 engine_;
};

// Faces taken away, leaving holes and open boundaries.
void Holes(Mesh& m, Draw& d, int oneIn) {
    std::vector<std::vector<std::int32_t>> kept;
    for (auto& f : m.Faces()) {
        if (!d.OneIn(oneIn)) kept.push_back(f);
    }
    m.SetFaces(kept);
}

// Faces whose corners run the other way round.
void Turn(Mesh& m, Draw& d, int oneIn) {
    auto faces = m.Faces();
    for (auto& f : faces) {
        if (d.OneIn(oneIn)) std::reverse(f.begin(), f.end());
    }
    m.SetFaces(faces);
}

// Corners that name a copy of their point, at the same place or nudged by less than the
// distance tolerance: one input point for position sewing, two for sewing by index.
void Repeat(Mesh& m, Draw& d, int oneIn, double nudge) {
    auto faces = m.Faces();
    for (auto& f : faces) {
        for (std::int32_t& c : f) {
            if (!d.OneIn(oneIn)) continue;
            c = m.Add(m.points[static_cast<std::size_t>(c)] + znVector(nudge, 0, 0));
        }
    }
    m.SetFaces(faces);
}

// Polygons that make no face or a thin one: a corner named twice in a row, runs of one and
// two corners, a triangle with a corner on its opposite side, stray end markers, and a
// face given twice.
void Degenerate(Mesh& m, Draw& d, int count) {
    auto faces = m.Faces();
    for (int k = 0; k < count && !faces.empty(); ++k) {
        const auto& f = faces[static_cast<std::size_t>(d.Below(static_cast<int>(faces.size())))];
        // Faces this loop added may have fewer than three corners; they stand in for the
        // corners they lack with their last.
        const std::int32_t a = f[0];
        const std::int32_t b = f[std::min<std::size_t>(1, f.size() - 1)];
        const std::int32_t c = f[std::min<std::size_t>(2, f.size() - 1)];
        switch (d.Below(5)) {
            case 0:
                faces.push_back({a, a, b, c});
                break;
            case 1:
                faces.push_back({a});
                faces.push_back({a, b});
                break;
            case 2: {
                const znVector mid = (m.points[static_cast<std::size_t>(a)] +
                                      m.points[static_cast<std::size_t>(b)]) *
                                     0.5;
                faces.push_back({a, b, m.Add(mid)});
                break;
            }
            case 3:
                faces.push_back(f);
                break;
            default:
                faces.push_back({b, a, c});
                break;
        }
    }
    m.SetFaces(faces);
    if (count > 0) m.runs.insert(m.runs.begin(), {-1, -1});
}

// Extra triangles standing on existing edges: edges of three or more faces.
void Fins(Mesh& m, Draw& d, int count) {
    auto faces = m.Faces();
    const std::size_t n = faces.size();
    for (int k = 0; k < count && n > 0; ++k) {
        const auto& f = faces[static_cast<std::size_t>(d.Below(static_cast<int>(n)))];
        const std::int32_t a = f[0];
        const std::int32_t b = f[1];
        const znVector up =
            (m.points[static_cast<std::size_t>(a)] + m.points[static_cast<std::size_t>(b)]) * 0.5 +
            znVector(0.1, 0.2, 1.0);
        const std::int32_t c = m.Add(up);
        if (d.OneIn(2))
            faces.push_back({a, b, c});
        else
            faces.push_back({b, a, c});
    }
    m.SetFaces(faces);
}

// Texture coordinates for every corner, some of them out of range.
void Texture(Mesh& m, Draw& d) {
    for (int i = 0; i < 16; ++i)
        m.tex.push_back(znVector(i / 16.0, 1.0 - i / 32.0, 0.0));
    for (std::int32_t i : m.runs)
        m.texRuns.push_back(i < 0 ? -1 : d.Below(19) - 1);
}

znPolygon SetOf(const Mesh& m, bool keepOrientation) {
    znPolygon g;
    for (const znVector& p : m.points)
        g.Points().Append(p);
    for (std::int32_t i : m.runs)
        g.PointRuns().Append(i);
    for (const znVector& t : m.tex)
        g.TexCoords().Append(t);
    for (std::int32_t i : m.texRuns)
        g.TexRuns().Append(i);
    g.SetFlags(keepOrientation ? znPolygon::kOrientation : 0u);
    return g;
}

// How a generation is asked for.
struct Ask {
    const char* label;
    znIndexOut::Mode mode;
    double tolerance;
    bool keepOrientation;
    int kind;
};
constexpr Ask kIndex{"by index", znIndexOut::kArray, 0.0, true, 0};
constexpr Ask kPlain{"by position", znIndexOut::kNone, 0.0, false, 0};
constexpr Ask kFixed{"fixed tolerance", znIndexOut::kFixedTolerance, 0.0, true, 0};
constexpr Ask kRelative{"relative tolerance", znIndexOut::kNone, -1e-3, true, 0};
constexpr Ask kGregory{"Gregory by index", znIndexOut::kArray, 0.0, false, 1};

std::uint64_t Fold(std::uint64_t h, const std::string& text) {
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h ^= 0xFF;
    return h * 1099511628211ull;
}

class GenPolygonsSameTest : public shellops::GenTest {
  protected:
    // Generates the mesh into a model of its own and answers the fingerprint of the
    // outcome; the fixture's model is current again afterwards.
    std::uint64_t Fingerprint(const Mesh& mesh, const Ask& ask) {
        auto* model = new znModel(zn_World);
        zn_World->SetCurrentModel(model);
        znHistory::Create(model);
        topo::OpenStep(model);
        std::string outcome;
        znArray<znPoint*> report;
        const znIndexOut out = ask.mode == znIndexOut::kArray ? znIndexOut::Into(report)
                               : ask.mode == znIndexOut::kFixedTolerance
                                   ? znIndexOut::FixedTolerance()
                                   : znIndexOut::None();
        try {
            const znArray<znSs*> made = S().GenerateSsFromPolygons(SetOf(mesh, ask.keepOrientation),
                                                                   ask.tolerance, ask.kind, out);
            outcome += "shells";
            for (std::int32_t i = 0; i < made.Size(); ++i)
                outcome += ' ' + std::to_string(made[i] != nullptr ? made[i]->Id() : -1);
            outcome += "\nreport";
            for (std::int32_t i = 0; i < report.Size(); ++i)
                outcome += ' ' + std::to_string(report[i] != nullptr ? report[i]->Id() : 0);
        } catch (const znError& e) {
            outcome += std::string("refused ") + typeid(e).name() + ' ' + e.File() + ' ' +
                       std::to_string(e.Line());
        }
        std::uint64_t h = Fold(14695981039346656037ull, outcome);
        h = Fold(h, topo::DumpModel(*model));
        const znHistoryNode* node = model->History()->Current();
        for (int i = 0; i < node->RecordCount(); ++i) {
            int length = 0;
            const std::unique_ptr<char[]> text = node->Record(i)->Write(1, 0, length);
            h = Fold(h, std::string(text.get(), static_cast<std::size_t>(length)));
        }
        topo::CloseStep(model);
        zn_World->Basic()->DeleteModel(model);
        zn_World->SetCurrentModel(model_);
        return h;
    }

    struct Case {
        const char* label;
        Mesh mesh;
        std::vector<Ask> asks;
        std::vector<std::uint64_t> fingerprints;
    };
    void Compare(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            ASSERT_EQ(c.asks.size(), c.fingerprints.size()) << c.label;
            for (std::size_t k = 0; k < c.asks.size(); ++k) {
                SCOPED_TRACE(std::string(c.label) + ", " + c.asks[k].label);
                EXPECT_EQ(Fingerprint(c.mesh, c.asks[k]), c.fingerprints[k]);
            }
        }
    }
};

const std::vector<Ask> kEveryWay = {kIndex, kPlain, kFixed, kRelative};

TEST_F(GenPolygonsSameTest, MeshesOfEachSortComeOutAsBefore) {
    Draw d(7);
    Mesh holed = Grid(8, 6, false);
    Holes(holed, d, 5);
    Mesh turned = Sphere(6, 8, 2.0);
    Turn(turned, d, 4);
    Mesh repeated = Grid(6, 6, true);
    Repeat(repeated, d, 4, 0.0);
    Mesh nudged = Grid(6, 6, true);
    Repeat(nudged, d, 4, 2e-7);
    Mesh degenerate = Grid(5, 4, true);
    Degenerate(degenerate, d, 12);
    Mesh fins = Grid(5, 5, true);
    Fins(fins, d, 6);
    Mesh pieces = Sphere(5, 6, 1.0);
    pieces.Append(Grid(4, 3, false), znVector(3, 0, 0));
    pieces.Append(Sphere(4, 5, 0.5), znVector(-3, 1, 0));
    // Two sheets over one edge, and a cube touching the first at a corner only.
    Mesh pinched = Grid(3, 3, false);
    pinched.Append(Grid(2, 2, true), znVector(3, 0, 0));
    Mesh cube;
    for (int k = 0; k < 8; ++k)
        cube.Add(znVector(k & 1, (k >> 1) & 1, (k >> 2) & 1));
    for (auto f : {std::vector<std::int32_t>{0, 2, 3, 1},
                   {4, 5, 7, 6},
                   {0, 1, 5, 4},
                   {2, 6, 7, 3},
                   {0, 4, 6, 2},
                   {1, 3, 7, 5}}) {
        cube.runs.insert(cube.runs.end(), f.begin(), f.end());
        cube.runs.push_back(-1);
    }
    pinched.Append(cube, znVector(-1, -1, -1));
    // A large square beside two halves: corners of the halves lie on its edge.
    Mesh tee;
    for (const znVector& p : std::vector<znVector>{{0, 0, 0},
                                                   {2, 0, 0},
                                                   {2, 2, 0},
                                                   {0, 2, 0},
                                                   {0, -1, 0},
                                                   {1, -1, 0},
                                                   {1, 0, 0},
                                                   {2, -1, 0}})
        tee.Add(p);
    tee.runs = {0, 1, 2, 3, -1, 4, 5, 6, 0, -1, 5, 7, 1, 6, -1};
    Mesh strip = Grid(9, 1, false);
    strip.Append(Grid(3, 1, false), znVector(0, 1, 0));
    Mesh pastTheEnd = Grid(2, 2, true);
    pastTheEnd.Face({0, 1, static_cast<std::int32_t>(pastTheEnd.points.size())});
    Mesh notFinite = Grid(2, 2, true);
    notFinite.points[3] = znVector(0.0, std::nan(""), 0.0);

    Compare({
        {"closed sphere",
         Sphere(7, 9, 1.5),
         {kIndex, kPlain, kFixed, kRelative, kGregory},
         {1538949147153971272ull, 2091973524988764255ull, 11188721215153722645ull,
          11188721215153722645ull, 2718266560810845945ull}},
        {"open grid of quads",
         Grid(7, 5, false),
         kEveryWay,
         {4541727973895821511ull, 7407972159073975446ull, 13697309113169871344ull,
          13697309113169871344ull}},
        {"grid with holes",
         holed,
         kEveryWay,
         {6225838307769904661ull, 376558060301348597ull, 11827081181041554124ull,
          11827081181041554124ull}},
        {"sphere with turned faces",
         turned,
         kEveryWay,
         {7484189155811319154ull, 3304115274782541315ull, 3304115274782541315ull,
          3304115274782541315ull}},
        {"repeated points",
         repeated,
         kEveryWay,
         {1822478802994144836ull, 12488084211911500384ull, 10784682385691549195ull,
          10784682385691549195ull}},
        {"repeated points nudged within the tolerance",
         nudged,
         kEveryWay,
         {15034227056406688562ull, 1862406560493262545ull, 18209112911974123498ull,
          18209112911974123498ull}},
        {"degenerate polygons",
         degenerate,
         kEveryWay,
         {2460251696979860412ull, 1405514783669667008ull, 8044181727960367122ull,
          1405514783669667008ull}},
        {"edges of three faces",
         fins,
         kEveryWay,
         {18283902407397625935ull, 2559320268655991331ull, 2559320268655991331ull,
          2559320268655991331ull}},
        {"several pieces",
         pieces,
         kEveryWay,
         {9710508258601709422ull, 8410488057136305931ull, 4361557617805106730ull,
          4361557617805106730ull}},
        {"sheets meeting at an edge and a corner",
         pinched,
         kEveryWay,
         {6079546410859285448ull, 9999615965332649801ull, 249663343087924061ull,
          249663343087924061ull}},
        {"T-junctions",
         tee,
         kEveryWay,
         {8824086531911198155ull, 2508820246549428588ull, 9421264110415446208ull,
          17477827438742682530ull}},
        {"a long strip beside a short one",
         strip,
         kEveryWay,
         {12890615437217362331ull, 9295586250208184981ull, 11937822123096165231ull,
          17119174120637395484ull}},
        {"an index past the points",
         pastTheEnd,
         {kIndex, kPlain},
         {2889660006318113194ull, 2889660006318113194ull}},
        {"a point that is not finite",
         notFinite,
         {kIndex, kPlain},
         {1602169894715627148ull, 1602169894715627148ull}},
    });
}

TEST_F(GenPolygonsSameTest, TexturedMeshesComeOutAsBefore) {
    zn_World->RegisterAttrType(znAtDataPtr(new znAtVector("H@TxtCrd")).Get());
    Draw d(11);
    Mesh grid = Grid(5, 4, true);
    Holes(grid, d, 6);
    Texture(grid, d);
    Mesh sphere = Sphere(5, 7, 1.0);
    Turn(sphere, d, 5);
    Texture(sphere, d);
    Mesh fewRuns = grid;
    fewRuns.texRuns.resize(fewRuns.texRuns.size() / 2);
    Compare({
        {"textured grid with holes",
         grid,
         kEveryWay,
         {5128167850675843330ull, 3385843842629897537ull, 15093060878626686222ull,
          15093060878626686222ull}},
        {"texture runs shorter than the point runs", fewRuns, {kIndex}, {8586866448670435545ull}},
        {"textured sphere with turned faces",
         sphere,
         kEveryWay,
         {16899102042614368525ull, 6892502181318021106ull, 6892502181318021106ull,
          6892502181318021106ull}},
    });
}

// Meshes drawn at random from the sorts above, several changes on one mesh.
TEST_F(GenPolygonsSameTest, RandomMeshesComeOutAsBefore) {
    const std::uint64_t expected[][2] = {
        {13113747212508819813ull, 5279026665812423473ull},
        {11131902969020658170ull, 3278275844461005052ull},
        {18040984441993442287ull, 16885502272615454035ull},
        {11604908151330441631ull, 3199837893705792010ull},
        {4825481536474796105ull, 16368166502836543282ull},
        {9014935695562925394ull, 12645594222817603727ull},
        {12879158819327746410ull, 3721226104734592843ull},
        {9656546219429485625ull, 8841065756214874717ull},
        {120942766880647676ull, 4785892620448457608ull},
        {2337029189318656029ull, 1499426681798104021ull},
        {7573650969276658469ull, 12698372531403345851ull},
        {13627273975257479171ull, 10071388278947101467ull},
        {9815162773533111980ull, 16374248026993603889ull},
        {18283069901491674478ull, 10076275728660314442ull},
        {4768123738099247575ull, 3437433520005750507ull},
        {12573776130310286760ull, 1305047884037398242ull},
    };
    std::vector<Case> cases;
    for (unsigned seed = 1; seed <= std::size(expected); ++seed) {
        Draw d(seed * 7919u);
        // Each draw in a statement of its own: the order of a call's arguments is open.
        const bool round = d.OneIn(2);
        const int a = d.Below(7);
        const int b = d.Below(6);
        const bool triangles = d.OneIn(2);
        Mesh m = round ? Sphere(3 + a % 4, 4 + b % 5, 1.0 + a % 3) : Grid(2 + a, 1 + b, triangles);
        if (d.OneIn(2)) {
            const int nx = 1 + d.Below(3);
            const int ny = 1 + d.Below(3);
            const bool split = d.OneIn(2);
            m.Append(Grid(nx, ny, split), znVector(d.Below(3), 0, 0));
        }
        if (d.OneIn(2)) Holes(m, d, 3 + d.Below(6));
        if (d.OneIn(2)) Turn(m, d, 2 + d.Below(8));
        if (d.OneIn(2)) {
            const int oneIn = 3 + d.Below(8);
            const double nudge = d.OneIn(2) ? 0.0 : 3e-7;
            Repeat(m, d, oneIn, nudge);
        }
        if (d.OneIn(3)) Degenerate(m, d, 1 + d.Below(6));
        if (d.OneIn(3)) Fins(m, d, 1 + d.Below(3));
        cases.push_back(
            {"seed", m, {kIndex, kPlain}, {expected[seed - 1][0], expected[seed - 1][1]}});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        Compare({cases[i]});
    }
}

}  // namespace
