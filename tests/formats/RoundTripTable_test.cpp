// Every model a user opens comes back from every format Save As offers as it was saved, or
// the save is refused in words and writes nothing. The rows are the real and corpus files
// of the project (and the VRML97 models of the assimp test models where they are
// installed) as Open reads them, and generated models that the real ones do not cover: far
// from the origin, in nested, turned and sheared groups, line sets with and without faces,
// rounded shells, many rounded shells, and no shape at all. Each row is opened (or built),
// saved under every Save As name through the write command, and the file opened again
// through the read command, each in the program's own steps.
//
// A cell matches when the model opened again has the same shells (a shell placed in two
// groups counts twice, as the exports write it twice), every position of the model saved
// (.dmd to the last bits a rigid frame made orthonormal again may change, .kw3 to double
// precision, the formats built on VRML97 to single precision) and no triangle less; the
// formats that keep the topology (.kw3, .dmd) give back every face and vertex, and a .kw3
// file is in double precision only where single precision would not give back every
// position and placement bit for bit (or curved edges' tangents, which the table does not
// compare); each shell's faces come back in the order saved. What a format changes by
// design is listed in kByDesign and checked by a case of its own; any other difference is a
// fault. A failing cell prints one line with what it measured.
//
// Saves settle: the file opened again is saved again, and where the first save divides
// faces (.wrl and its gzip forms, .kwf) opened and saved once more; a .kw3 or .dmd file's
// second save has the first one's bytes, and the third save the second one's in the others.
// A cell whose saves differ there names the first line (or byte) where they do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <locale>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "CommandKit.h"
#include "FileBytes.h"
#include "Kwf3Kit.h"
#include "RefusalWords.h"
#include "VrmlKit.h"
#include "ktFileCommands.h"
#include "ktRoundCommands.h"
#include "vlExchange.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znError.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSurface.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

namespace fs = std::filesystem;
using Point = std::array<double, 3>;

// ---- what a format changes by design ----------------------------------------------------

enum class Design {
    // The .wrl export divides each face of more than three corners into triangles about a
    // point it adds at the face's centre: the file holds triangles, which every VRML97
    // reader draws alike. The added points are extra; the faces' area stays.
    kCentrePoints,
    // An exchange file holds a rounded shell's surface in place of its control shell, as
    // other programs can draw only the surface; the control shell does not come back.
    // The formats built on VRML97 hold the surface tessellated, in more triangles.
    kRoundedSurface,
    // VRML97 has no curves: the export writes a curved edge as a line through points on
    // it, which opens again as straight edges between them. The added points are extra.
    kCurvesAsPolylines,
    // A model with no shape is refused by the exchange formats: the file would hold no
    // shell, and a reader of it would find nothing.
    kNoShapeRefused,
    // A KWF3 file lists a shell's faces in groups of the material, texture and link they
    // share, the groups in the order of their last faces: faces of such settings that
    // take turns in the ring come back grouped (the formats built on VRML97 write a Shape
    // per face in ring order, and the others keep it).
    kFaceOrder,
    // A format that cannot hold a kind of shell leaves it out and names it first, and
    // refuses in words a model of nothing else: KWF version 1 holds shells with faces only,
    // VRML97 a curve shell only by its edges (a lone vertex would open again as nothing).
    kShellsNamed,
    // The formats built on VRML97 name places, not vertices: two vertices that a side joins
    // and that the file writes at one place (a side of no length, as a damaged history
    // leaves one) come back as one vertex, and the side is gone.
    kSideOfNoLength,
};

struct ByDesign {
    Design change;
    const char* formats;  // the Save As names it concerns
    const char* reason;
};

const ByDesign kByDesign[] = {
    {Design::kCentrePoints, ".wrl .wrz .wrl.gz",
     "faces of more than three corners are divided at their centre"},
    {Design::kRoundedSurface, ".wrl .wrz .wrl.gz .kwf .kw3",
     "exchange files hold the rounded surface in place of its control shell"},
    {Design::kCurvesAsPolylines, ".wrl .wrz .wrl.gz",
     "VRML97 has no curves: curved edges go out as lines through points on them"},
    {Design::kNoShapeRefused, ".wrl .wrz .wrl.gz .kwf .kw3",
     "a model with no shape is refused by the exchange formats"},
    {Design::kFaceOrder, ".kw3", "KWF3 lists a shell's faces grouped by their materials"},
    {Design::kShellsNamed, ".wrl .wrz .wrl.gz .kwf",
     "a save names the shells its format cannot hold: KWF version 1 holds shells with faces "
     "only, VRML97 no curve shell of a lone vertex"},
    {Design::kSideOfNoLength, ".wrl .wrz .wrl.gz",
     "VRML97 holds places: the two vertices of a side whose ends it writes at one place are one"},
};

// Rows whose saves are refused in some formats though the format holds their shells, each
// with the formats and the reason; any other refusal of a model the format holds is a fault.
struct Refused {
    const char* row;
    const char* formats;
    const char* reason;
};

const Refused kRefused[] = {
    {"fuzz/kw3_corpus/frame.kw3", ".wrl .wrz .wrl.gz",
     "faces whose surface has data of its own need a surface module this program lacks"},
    {"fuzz/kwf_corpus/frame.kwf", ".wrl .wrz .wrl.gz",
     "faces whose surface has data of its own need a surface module this program lacks"},
};

// Damaged histories whose .dmd save, opened again, gives another model than the one saved:
// a fault not mended yet. Each is listed, not left out, so that the run names it every time
// and a mend shows as a row that passes again.
const Refused kReopensOtherwise[] = {
    {"tests/ZnBase0/history/files/damaged-histories/h28-001-bytes-r038-stepswap.dmd", ".dmd",
     "85 of 256 positions come back moved"},
    {"tests/ZnBase0/history/files/damaged-histories/h28-001-bytes-r069-stepdup.dmd", ".dmd",
     "85 of 256 positions come back moved"},
    {"fuzz/failures/zn_fuzz_history/h28-step-doubled-saved-at-refused-undo-of-step-8-reads-back.dmd",
     ".dmd", "85 of 256 positions come back moved"},
    {"fuzz/failures/zn_fuzz_history/h28-step-swapped-saved-at-refused-undo-of-step-8-reads-back.dmd",
     ".dmd", "85 of 256 positions come back moved"},
};

bool Listed(const char* formats, const std::string& ending) {
    std::istringstream names(formats);
    for (std::string name; names >> name;)
        if (name == ending) return true;
    return false;
}

const Refused* ReopensOtherwise(const std::string& row, const std::string& ending) {
    for (const Refused& known : kReopensOtherwise)
        if (row == known.row && Listed(known.formats, ending)) return &known;
    return nullptr;
}

bool Refusable(const std::string& row, const std::string& ending) {
    for (const Refused& r : kRefused) {
        if (row == r.row && Listed(r.formats, ending)) return true;
    }
    return false;
}

bool Allows(Design change, const std::string& ending) {
    for (const ByDesign& d : kByDesign) {
        if (d.change == change && Listed(d.formats, ending)) return true;
    }
    return false;
}

// ---- the columns ---------------------------------------------------------------------------

enum class Precision { kExact, kDouble, kSingle };

struct Column {
    const char* ending;
    bool exchange;  // holds the rounded shells in place of their control shells
    Precision precision;
    // The save from which on a file saved, opened and saved again keeps its bytes: the
    // first where the format keeps the topology, the second where the first divides faces
    // of more than three corners about their centres.
    int settles;
    // The shells the format holds, where it holds not every kind; the save names the others.
    bool (*writes)(znShell*) = nullptr;
};

const Column kColumns[] = {
    {".wrl", true, Precision::kSingle, 2, vlExportWritesShell},
    {".wrz", true, Precision::kSingle, 2, vlExportWritesShell},
    {".wrl.gz", true, Precision::kSingle, 2, vlExportWritesShell},
    {".kwf", true, Precision::kSingle, 2, vlKWFWritesShell},
    {".kw3", true, Precision::kDouble, 1},
    {".dmd", false, Precision::kExact, 1},
};

// ---- a model as the table compares it -----------------------------------------------------

struct Picture {
    int shells = 0;  // placed shells
    int roundedShells = 0;
    int curvedEdges = 0;
    int faces = 0;
    int vertices = 0;
    // Vertices that sides of no length in single precision join to others: the count of
    // vertices less the count of the groups those sides join them into.
    int verticesOnSidesOfNoLength = 0;
    // Of the curve shells: the loops their edges close, which no position shows, the
    // number of corners of each, sorted, and the edges.
    int curveFaces = 0;
    std::vector<int> curveLoops;
    int curveEdges = 0;
    // Each edge of the curve shells by its placed ends, with the diffuse colour of its
    // material ("none" without one): a save never changes an edge's material.
    std::vector<std::pair<std::array<Point, 2>, std::string>> curveColours;
    int triangles = 0;  // of a division of each face into triangles
    // Openings of the shells with faces: their faces without a surface.
    int holes = 0;
    // Shells with faces whose faces have no area between them: they draw nothing.
    int shellsWithoutArea = 0;
    double area = 0.0;
    // How much the area may change when every corner moves by a float's last bit: each
    // face's perimeter times its largest coordinate.
    double areaSlack = 0.0;
    double size = 0.0;  // the largest magnitude of a coordinate
    std::vector<Point> points;
    // The vertices' positions in their shells' own coordinates, before any placement.
    std::vector<Point> ownPoints;
    // Points the .wrl family adds inside faces of polygon shells with more than three
    // corners, where it divides them.
    std::vector<Point> centres;
    // The centre of each face's corners, each placed shell's in ring order, the shells in
    // the order of their least centres (the formats place shells in groups as they will),
    // for the face order.
    std::vector<Point> faceOrder;
    // Beside each centre of faceOrder, the largest magnitude of its face's coordinates: a
    // format that rounds the corners moves their centre by as much as it rounds them, which
    // near the origin is far more than a rounding of the centre itself.
    std::vector<double> faceLargest;
    // The sixteen numbers of each placement's matrix, sorted.
    std::vector<std::array<double, 16>> placements;
};

double Distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

Point Placed(const znMatrix& m, const znVector& p, double scale) {
    Point w;
    for (int j = 0; j < 3; ++j)
        w[static_cast<std::size_t>(j)] =
            (p[0] * m.Element(0, j) + p[1] * m.Element(1, j) + p[2] * m.Element(2, j) +
             m.Element(3, j)) *
            scale;
    return w;
}

// The diffuse colour of the edge's material, as "1 0 0"; "none" without one.
std::string ColourOf(const znModel& model, const znEdge& edge) {
    const int index = Scene()->GetMaterialIndex(&edge);
    if (index <= 0) return "none";
    const znVector c = Scene()->GetMaterial(&model, index).diffuseColor;
    char text[96];
    std::snprintf(text, sizeof text, "%g %g %g", c[0], c[1], c[2]);
    return text;
}

// Every placement of the shell, as the exports walk them: the chain of first parents, then
// every other path up to a root.
std::vector<znMatrix> Placements(const znShell& shell) {
    std::vector<znMatrix> out;
    znArray<znGroup*> path;
    znMatrix m;
    shell.GetTransform(path, &m, nullptr);
    out.push_back(m);
    while (path.Size() > 0 && out.size() < 100000) {
        znArray<znGroup*> next;
        shell.GetPathTransform(next, path, &m, nullptr);
        if (next.Size() == 0) break;
        out.push_back(m);
        path = next;
    }
    return out;
}

bool IsRounded(const znShell& shell) {
    return shell.SurfaceSet() != nullptr && shell.SurfaceSet()->ShapeKind() == 1;
}

// An edge with a curve of its own that is not a straight line.
bool IsCurved(const znEdge& edge) {
    const znCurve* curve = edge.Curve();
    return curve != nullptr && !curve->IsOwned() && curve->Data() != nullptr &&
           curve->DataClass() != 1;
}

// A control shell whose rounded partner stands for it in an exchange file.
bool IsControlShell(const znShell& shell) {
    const std::vector<int> pair = cmdkit::PairOf(&shell);
    return pair.size() == 2 && pair[0] == 0 && pair[1] != -1;
}

std::vector<Point> LoopCorners(const znLoop& loop, const znMatrix& m, double scale) {
    std::vector<Point> corners;
    const znHalfEdge* first = loop.FirstHalfEdge();
    if (first == nullptr) return corners;
    const znHalfEdge* h = first;
    do {
        corners.push_back(Placed(m, h->Vertex()->Position(), scale));
        h = h->Next();
    } while (h != first && corners.size() < (std::size_t{1} << 24));
    return corners;
}

// Twice the vector area of a loop, taken about its first corner.
Point VectorArea(const std::vector<Point>& c) {
    Point sum{0, 0, 0};
    for (std::size_t i = 1; i + 1 < c.size(); ++i) {
        const Point a{c[i][0] - c[0][0], c[i][1] - c[0][1], c[i][2] - c[0][2]};
        const Point b{c[i + 1][0] - c[0][0], c[i + 1][1] - c[0][1], c[i + 1][2] - c[0][2]};
        sum[0] += a[1] * b[2] - a[2] * b[1];
        sum[1] += a[2] * b[0] - a[0] * b[2];
        sum[2] += a[0] * b[1] - a[1] * b[0];
    }
    return sum;
}

// How many vertices of the placed shell its sides of no length in single precision (two
// vertices whose coordinates round to the same floats, both as placed and about the middle
// of the shell, where a file may put its numbers' origin) join to others: each such side
// that joins two groups of vertices not yet joined counts one.
int VerticesOnSidesOfNoLength(const znShell& shell, const znMatrix& m, double scale) {
    Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next()) {
        const Point p = Placed(m, v->Position(), scale);
        for (std::size_t k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    const auto written = [&](const znVertex* v) {
        const Point p = Placed(m, v->Position(), scale);
        std::array<float, 6> out{};
        for (std::size_t k = 0; k < 3; ++k) {
            out[k] = static_cast<float>(p[k]);
            out[k + 3] = static_cast<float>(p[k] - static_cast<float>((low[k] + high[k]) / 2));
        }
        return out;
    };
    std::map<const znVertex*, const znVertex*> parent;
    const auto root = [&](const znVertex* v) {
        for (auto it = parent.find(v); it != parent.end() && it->second != v; it = parent.find(v))
            v = it->second;
        return v;
    };
    int joined = 0;
    for (const znEdge* e = shell.EdgeRing(); e != nullptr; e = e->Next()) {
        if (e->FirstHalfEdge() == nullptr || e->SecondHalfEdge() == nullptr) continue;
        const znVertex* a = e->FirstHalfEdge()->Vertex();
        const znVertex* b = e->SecondHalfEdge()->Vertex();
        if (a == nullptr || b == nullptr || a == b || written(a) != written(b)) continue;
        const znVertex* ra = root(a);
        const znVertex* rb = root(b);
        if (ra == rb) continue;
        parent[ra] = rb;
        ++joined;
    }
    return joined;
}

// The model as a file of the column holds it: an exchange file without the control
// shells of rounded ones.
// The shells a file of the format holds: all of them, or, for an exchange file, all but
// the rounded shells' control shells, and for KWF version 1 only the shells its writer
// takes. The count of those it leaves out goes to leftOut.
Picture PictureOf(const znModel& model, bool exchange, bool (*writes)(znShell*) = nullptr,
                  int* leftOut = nullptr) {
    Picture out;
    const double scale = model.Scale();
    std::vector<std::vector<Point>> shellFaces;
    std::vector<std::vector<double>> shellLargest;
    for (const znShell* shell = model.FirstShell(); shell != nullptr; shell = shell->Next()) {
        if (exchange && IsControlShell(*shell)) continue;
        if (writes != nullptr && !writes(const_cast<znShell*>(shell))) {
            if (leftOut != nullptr) ++*leftOut;
            continue;
        }
        const bool rounded = IsRounded(*shell);
        for (const znMatrix& m : Placements(*shell)) {
            std::vector<Point>& faceOrder = shellFaces.emplace_back();
            std::vector<double>& faceLargest = shellLargest.emplace_back();
            std::array<double, 16> numbers{};
            for (int k = 0; k < 16; ++k)
                numbers[static_cast<std::size_t>(k)] = m.Element(k / 4, k % 4);
            out.placements.push_back(numbers);
            ++out.shells;
            out.roundedShells += rounded ? 1 : 0;
            for (const znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next()) {
                out.points.push_back(Placed(m, v->Position(), scale));
                out.ownPoints.push_back({v->Position()[0], v->Position()[1], v->Position()[2]});
                ++out.vertices;
            }
            out.verticesOnSidesOfNoLength += VerticesOnSidesOfNoLength(*shell, m, scale);
            const bool curves = shell->GetCs() != nullptr;
            for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
                out.curvedEdges += IsCurved(*e) ? 1 : 0;
                out.curveEdges += curves ? 1 : 0;
                if (!curves) continue;
                std::array<Point, 2> ends = {
                    Placed(m, e->FirstHalfEdge()->Vertex()->Position(), scale),
                    Placed(m, e->SecondHalfEdge()->Vertex()->Position(), scale)};
                if (ends[1] < ends[0]) std::swap(ends[0], ends[1]);
                out.curveColours.emplace_back(ends, ColourOf(model, *e));
            }
            bool surfaces = false;
            double shellArea = 0.0;
            int shellHoles = 0;
            Point low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            for (const znFace* f = shell->FaceRing(); f != nullptr; f = f->Next()) {
                if (f->OuterLoop() == nullptr) continue;
                ++out.faces;
                if (curves) {
                    ++out.curveFaces;
                    for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next())
                        out.curveLoops.push_back(static_cast<int>(LoopCorners(*l, m, scale).size()));
                }
                // A face without a surface is an opening: no file draws it.
                if (f->Surface() == nullptr) {
                    ++shellHoles;
                    continue;
                }
                surfaces = true;
                const std::vector<Point> outer = LoopCorners(*f->OuterLoop(), m, scale);
                if (outer.empty()) continue;
                Point area = VectorArea(outer);
                int corners = static_cast<int>(outer.size());
                int holes = 0;
                for (const znLoop* l = f->LoopRing(); l != nullptr; l = l->Next()) {
                    if (l == f->OuterLoop()) continue;
                    const std::vector<Point> hole = LoopCorners(*l, m, scale);
                    const Point a = VectorArea(hole);
                    // A hole runs the other way round: its vector area takes its part off.
                    for (int k = 0; k < 3; ++k)
                        area[static_cast<std::size_t>(k)] += a[static_cast<std::size_t>(k)];
                    corners += static_cast<int>(hole.size());
                    ++holes;
                }
                out.triangles += std::max(corners - 2 + 2 * holes, 0);
                double largest = 0.0;
                double perimeter = 0.0;
                for (std::size_t i = 0; i < outer.size(); ++i) {
                    perimeter += Distance(outer[i], outer[(i + 1) % outer.size()]);
                    for (double c : outer[i])
                        largest = std::max(largest, std::fabs(c));
                }
                out.areaSlack += perimeter * largest;
                const double faceArea =
                    0.5 * std::sqrt(area[0] * area[0] + area[1] * area[1] + area[2] * area[2]);
                out.area += faceArea;
                shellArea += faceArea;
                for (const Point& p : outer)
                    for (std::size_t k = 0; k < 3; ++k) {
                        low[k] = std::min(low[k], p[k]);
                        high[k] = std::max(high[k], p[k]);
                    }
                Point c{0, 0, 0};
                for (const Point& p : outer)
                    for (std::size_t k = 0; k < 3; ++k)
                        c[k] += p[k] / static_cast<double>(outer.size());
                faceOrder.push_back(c);
                faceLargest.push_back(largest);
                if (!rounded && outer.size() > 3) {
                    // The points the .wrl family's face mesh adds inside the face, as the
                    // export asks for it: mostly the centre of its corners.
                    znPolygon mesh;
                    try {
                        f->Surface()->FaceTextureMesh(mesh, 1, 1, 1, 1, 4, 1, 0.0);
                    } catch (const znError&) {
                        // A surface the export cannot mesh either: the save is refused.
                    }
                    for (int i = 0; i < mesh.Points().Size(); ++i) {
                        const znVector& q = mesh.Points()[i];
                        bool corner = false;
                        for (const znLoop* l = f->LoopRing(); l != nullptr && !corner; l = l->Next()) {
                            const znHalfEdge* h = l->FirstHalfEdge();
                            do {
                                const znVector v = h->Vertex()->Position();
                                corner = corner || (v[0] == q[0] && v[1] == q[1] && v[2] == q[2]);
                                h = h->Next();
                            } while (h != l->FirstHalfEdge() && !corner);
                        }
                        if (!corner) out.centres.push_back(Placed(m, q, scale));
                    }
                }
            }
            if (!surfaces) continue;
            out.holes += shellHoles;
            const double diagonal = Distance(low, high);
            if (!(shellArea > 1e-9 * diagonal * diagonal)) ++out.shellsWithoutArea;
        }
    }
    for (const Point& p : out.points)
        for (double c : p)
            out.size = std::max(out.size, std::fabs(c));
    std::vector<std::size_t> shellOrder(shellFaces.size());
    for (std::size_t i = 0; i < shellOrder.size(); ++i)
        shellOrder[i] = i;
    std::stable_sort(shellOrder.begin(), shellOrder.end(), [&](std::size_t i, std::size_t j) {
        const std::vector<Point>& a = shellFaces[i];
        const std::vector<Point>& b = shellFaces[j];
        if (a.empty() || b.empty()) return !a.empty() && b.empty();
        return *std::min_element(a.begin(), a.end()) < *std::min_element(b.begin(), b.end());
    });
    for (std::size_t i : shellOrder) {
        out.faceOrder.insert(out.faceOrder.end(), shellFaces[i].begin(), shellFaces[i].end());
        out.faceLargest.insert(out.faceLargest.end(), shellLargest[i].begin(),
                               shellLargest[i].end());
    }
    std::sort(out.placements.begin(), out.placements.end());
    std::sort(out.curveLoops.begin(), out.curveLoops.end());
    std::sort(out.curveColours.begin(), out.curveColours.end());
    return out;
}

// The colours of the curve shells' edges in the order of their ends, as "1 0 0, none".
std::string Colours(const Picture& picture) {
    std::string out;
    for (const auto& [ends, colour] : picture.curveColours)
        out += (out.empty() ? "" : ", ") + colour;
    return out;
}

// Whether two pictures hold the same positions and placements to the last bit: the
// positions as placed, and in their shells' own coordinates, which a placement far out
// may round away.
bool SameBits(const Picture& a, const Picture& b) {
    const auto same = [](std::vector<Point> p, std::vector<Point> q) {
        std::sort(p.begin(), p.end());
        std::sort(q.begin(), q.end());
        return p == q;
    };
    return same(a.points, b.points) && same(a.ownPoints, b.ownPoints) &&
           a.placements == b.placements;
}

// ---- finding points -------------------------------------------------------------------------

// How far a coordinate may lie from the one saved: a double coordinate in the last bits of
// the model's size, a single-precision one in the last bit of a float of the point's
// largest coordinate as well.
struct Tolerance {
    Precision precision;
    double size;
    double At(const Point& p) const {
        const double model = size * (precision == Precision::kExact    ? 8 * DBL_EPSILON
                                     : precision == Precision::kDouble ? 1e-12
                                                                       : 8 * DBL_EPSILON);
        if (precision != Precision::kSingle) return model;
        const double largest = std::max({std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
        return model + largest * FLT_EPSILON;
    }
};

// Points sorted by x, for the points near a given one.
class PointSet {
  public:
    explicit PointSet(std::vector<Point> points) : points_(std::move(points)) {
        std::sort(points_.begin(), points_.end());
    }

    bool Near(const Point& p, double tol) const {
        auto at = std::lower_bound(points_.begin(), points_.end(), Point{p[0] - tol, -HUGE_VAL, -HUGE_VAL});
        for (; at != points_.end() && (*at)[0] <= p[0] + tol; ++at) {
            if (std::fabs((*at)[1] - p[1]) <= tol && std::fabs((*at)[2] - p[2]) <= tol)
                return true;
        }
        return false;
    }

    // The distance to the nearest point; infinity without points.
    double Nearest(const Point& p) const {
        double best = HUGE_VAL;
        const auto at = std::lower_bound(points_.begin(), points_.end(), p);
        for (auto up = at; up != points_.end() && (*up)[0] - p[0] <= best; ++up)
            best = std::min(best, Distance(*up, p));
        for (auto down = at; down != points_.begin();) {
            --down;
            if (p[0] - (*down)[0] > best) break;
            best = std::min(best, Distance(*down, p));
        }
        return best;
    }

    bool Empty() const { return points_.empty(); }

  private:
    std::vector<Point> points_;
};

std::string Number(double v, int digits = 3) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

// ---- one cell -------------------------------------------------------------------------------

struct Cell {
    bool refused = false;
    std::string refusal;
    // What differs, each in a few words; empty for a match.
    std::vector<std::string> faults;
    // The by-design changes the cell showed.
    std::set<Design> shown;
    // Where the saves of the file opened again still differ from the column's settling
    // save on; empty where they settle.
    std::string unsettled;
};

// The corners of each loop, as "4 4 6".
std::string Corners(const std::vector<int>& loops) {
    std::string out;
    for (const int n : loops)
        out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

// Compares the model opened again with the model saved, as the column holds it.
void Compare(const Picture& saved, const Picture& opened, const Column& column, Cell& cell) {
    const std::string ending = column.ending;
    const bool vrml = column.precision == Precision::kSingle && ending != ".kwf";
    if (saved.shells != opened.shells)
        cell.faults.push_back("shells " + std::to_string(saved.shells) + " -> " +
                              std::to_string(opened.shells) + " (faces " +
                              std::to_string(saved.faces) + " -> " +
                              std::to_string(opened.faces) + ", vertices " +
                              std::to_string(saved.vertices) + " -> " +
                              std::to_string(opened.vertices) + ")");
    // A curve shell's faces are the loops its edges close, which no position shows.
    if (column.precision != Precision::kSingle && saved.shells == opened.shells &&
        (saved.faces != opened.faces || saved.vertices != opened.vertices))
        cell.faults.push_back("faces " + std::to_string(saved.faces) + " -> " +
                              std::to_string(opened.faces) + ", vertices " +
                              std::to_string(saved.vertices) + " -> " +
                              std::to_string(opened.vertices));
    if (saved.holes != opened.holes)
        cell.faults.push_back("holes " + std::to_string(saved.holes) + " -> " +
                              std::to_string(opened.holes));
    if (opened.shellsWithoutArea > 0)
        cell.faults.push_back(std::to_string(opened.shellsWithoutArea) +
                              " shells without area opened");
    // The formats built on VRML97 divide the faces of polygon shells, but a wire's loops
    // come back as they were, and its edges and each loop's corners too where no edge is
    // curved (a curved one comes back as straight edges through points on it).
    if (saved.shells == opened.shells &&
        (saved.curveFaces != opened.curveFaces ||
         (saved.curvedEdges == 0 && (saved.curveEdges != opened.curveEdges ||
                                     saved.curveLoops != opened.curveLoops))))
        cell.faults.push_back("curve shells' faces " + std::to_string(saved.curveFaces) +
                              " -> " + std::to_string(opened.curveFaces) + " (" +
                              Corners(saved.curveLoops) + " -> " + Corners(opened.curveLoops) +
                              " corners), edges " + std::to_string(saved.curveEdges) + " -> " +
                              std::to_string(opened.curveEdges));
    // And each of those edges keeps its material, whatever becomes of the loops.
    if (saved.shells == opened.shells && saved.curvedEdges == 0 &&
        saved.curveEdges == opened.curveEdges && Colours(saved) != Colours(opened))
        cell.faults.push_back("curve shells' edge materials " + Colours(saved) + " -> " +
                              Colours(opened));
    const Tolerance tol{column.precision, std::max(saved.size, DBL_MIN)};

    const PointSet after(opened.points);
    int moved = 0;
    double farthest = 0.0;
    for (const Point& p : saved.points) {
        if (after.Near(p, tol.At(p))) continue;
        ++moved;
        farthest = std::max(farthest, after.Nearest(p));
    }
    if (moved > 0)
        cell.faults.push_back(std::to_string(moved) + " of " + std::to_string(saved.points.size()) +
                              " positions moved, by up to " + Number(farthest) + " (model size " +
                              Number(saved.size) + ")");

    // Points the file added: the centres of divided faces, and the tessellation of rounded
    // surfaces, in the formats that make them.
    const PointSet before(saved.points);
    const PointSet centres(saved.centres);
    int extra = 0;
    int centred = 0;
    double extraFarthest = 0.0;
    for (const Point& p : opened.points) {
        if (before.Near(p, tol.At(p))) continue;
        if (vrml && Allows(Design::kCentrePoints, ending) && centres.Near(p, 4 * tol.At(p))) {
            ++centred;
            continue;
        }
        if (vrml && saved.roundedShells > 0 && Allows(Design::kRoundedSurface, ending)) continue;
        if (vrml && saved.curvedEdges > 0 && Allows(Design::kCurvesAsPolylines, ending)) {
            cell.shown.insert(Design::kCurvesAsPolylines);
            continue;
        }
        ++extra;
        extraFarthest = std::max(extraFarthest, before.Nearest(p));
    }
    if (centred > 0) cell.shown.insert(Design::kCentrePoints);
    // Every vertex comes back, each once: two vertices of one position as two, and the
    // faces that meet at a vertex still at one. The .wrl family adds a vertex at the centre
    // of each face it divides about its centre (a face whose corners lie nearly on a line
    // is divided without one), and more for rounded and curved shells.
    const bool addsPoints = vrml && (saved.roundedShells > 0 || saved.curvedEdges > 0);
    int added = 0;
    if (vrml) {
        for (const Point& c : saved.centres)
            added += after.Near(c, 4 * tol.At(c)) ? 1 : 0;
    }
    // But the vertices that sides of no length join come back as one each.
    const int joined =
        vrml && Allows(Design::kSideOfNoLength, ending) ? saved.verticesOnSidesOfNoLength : 0;
    if (!addsPoints && joined > 0 && opened.vertices == saved.vertices - joined + added)
        cell.shown.insert(Design::kSideOfNoLength);
    if (!addsPoints && opened.vertices != saved.vertices - joined + added)
        cell.faults.push_back("vertices " + std::to_string(saved.vertices) + " -> " +
                              std::to_string(opened.vertices) +
                              (added > 0 ? " (" + std::to_string(added) + " face centres)"
                                         : std::string()));
    if (extra > 0)
        cell.faults.push_back(std::to_string(extra) + " extra positions, up to " +
                              Number(extraFarthest) + " from the saved ones");

    // No triangle lost: the tessellated area of a rounded surface is that of the surface,
    // not of its corners, so only models without one are held to their area there.
    const bool tessellated = vrml && (saved.roundedShells > 0 || saved.curvedEdges > 0);
    const double areaTol = 1e-9 * saved.area + (column.precision == Precision::kSingle
                                                     ? 4 * FLT_EPSILON * saved.areaSlack
                                                     : 1e-12 * saved.areaSlack);
    const bool fewerTriangles = opened.triangles < saved.triangles;
    const bool lessArea = !tessellated && opened.area < saved.area - areaTol;
    const bool moreArea = !tessellated && opened.area > saved.area + areaTol;
    if (fewerTriangles || lessArea || moreArea)
        cell.faults.push_back("triangles " + std::to_string(saved.triangles) + " -> " +
                              std::to_string(opened.triangles) + ", area " +
                              Number(saved.area, 7) + " -> " + Number(opened.area, 7));
    // A reader makes a shell's faces in the order of the file, which the writers list in
    // ring order: the faces come back in the order they were saved.
    if (saved.faces == opened.faces && saved.faceOrder.size() == opened.faceOrder.size()) {
        for (std::size_t i = 0; i < saved.faceOrder.size(); ++i) {
            const Point& p = saved.faceOrder[i];
            const Point corner{saved.faceLargest[i], 0.0, 0.0};
            if (Distance(p, opened.faceOrder[i]) > 4 * tol.At(corner)) {
                if (Allows(Design::kFaceOrder, ending))
                    cell.shown.insert(Design::kFaceOrder);
                else
                    cell.faults.push_back("face " + std::to_string(i + 1) + " of " +
                                          std::to_string(saved.faceOrder.size()) +
                                          " comes back out of its place in the order");
                break;
            }
        }
    }
}

// What a save changed of the model it saved, which it must leave as it was to the last bit;
// empty when nothing.
std::string Moved(const Picture& before, const Picture& after) {
    if (before.points.size() != after.points.size() || before.shells != after.shells)
        return "changed the model: shells " + std::to_string(before.shells) + " -> " +
               std::to_string(after.shells);
    int moved = 0;
    double farthest = 0.0;
    for (std::size_t i = 0; i < before.points.size(); ++i) {
        if (before.points[i] == after.points[i]) continue;
        ++moved;
        farthest = std::max(farthest, Distance(before.points[i], after.points[i]));
    }
    if (moved == 0) return "";
    return "moved " + std::to_string(moved) + " of " + std::to_string(before.points.size()) +
           " positions of the model, by up to " + Number(farthest);
}

// Where the bytes of two saves first differ, in words: the line of their text (inflated
// where they are gzip) with what each holds there, or the byte offset where they are no
// text or differ only in their compressed bytes; empty where they are the same.
std::string FirstDifference(const std::string& earlier, const std::string& later) {
    const std::string a = testfiles::Slurp(earlier);
    const std::string b = testfiles::Slurp(later);
    if (a == b) return "";
    const auto offset = [](const std::string& x, const std::string& y) {
        return static_cast<std::size_t>(
            std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), y.size())),
                          y.begin())
                .first -
            x.begin());
    };
    const std::optional<std::string> ta = gzipkit::InflatedFile(earlier);
    const std::optional<std::string> tb = gzipkit::InflatedFile(later);
    const bool text = ta && tb && ta->find('\0') == std::string::npos &&
                      tb->find('\0') == std::string::npos;
    if (!text || *ta == *tb)
        return "differ from byte " + std::to_string(offset(a, b)) + " on (" +
               std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes)";
    const std::size_t at = offset(*ta, *tb);
    const std::size_t start = ta->rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string::npos || at == 0 ? 0 : start + 1;
    const auto line = [&](const std::string& t) {
        const std::size_t end = t.find('\n', from);
        std::string out = t.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (out.size() > 120) out = out.substr(0, 117) + "...";
        return "\"" + out + "\"";
    };
    return "differ at line " +
           std::to_string(1 + std::count(ta->begin(), ta->begin() + static_cast<std::ptrdiff_t>(from), '\n')) +
           ": " + line(*ta) + " -> " + line(*tb);
}

std::string Describe(const Cell& cell) {
    std::string out;
    for (const std::string& f : cell.faults)
        out += (out.empty() ? "" : "; ") + f;
    return out;
}

// ---- the rows -------------------------------------------------------------------------------

enum class Build { kNone, kEmpty, kRoundedCube, kRoundedPrisms, kTriangles, kRoundedGrid };

struct Row {
    std::string name;
    std::string path;  // a file Open reads; empty for a built row
    std::string text;  // the text of a generated row, in the format of textEnding
    Build build = Build::kNone;
    int count = 0;
    // Too slow under the sanitizers: runs in the release build only.
    bool releaseOnly = false;
    std::string textEnding = ".wrl";
    // What the first open must make, where the row says: "shells, holes", or "shells,
    // holes, faces".
    std::string opens = "";
    // Where a built row's model stands: each coordinate times scale, plus offset.
    double offset = 0.0;
    double scale = 1.0;
};

Row FileRow(std::string name, std::string path) {
    return {std::move(name), std::move(path), "", Build::kNone, 0, false};
}

Row TextRow(std::string name, std::string text, std::string ending = ".wrl") {
    return {std::move(name), "", std::move(text), Build::kNone, 0, false, std::move(ending)};
}

Row BuiltRow(std::string name, Build build, int count = 0, bool releaseOnly = false) {
    return {std::move(name), "", "", build, count, releaseOnly};
}

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.name;
}

std::string Shape(const std::string& geometry) {
    return "Shape { geometry " + geometry + " }\n";
}

// A cube of the given side from corner (x, y, z), in faces of four corners.
std::string CubeFaces(double x, double y, double z, double side) {
    std::string points;
    for (int k = 0; k < 8; ++k) {
        char text[128];
        std::snprintf(text, sizeof text, "%.17g %.17g %.17g, ", x + ((k & 1) != 0 ? side : 0),
                      y + ((k & 2) != 0 ? side : 0), z + ((k & 4) != 0 ? side : 0));
        points += text;
    }
    return Shape("IndexedFaceSet { coord Coordinate { point [ " + points +
                 "] } coordIndex [ 0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 "
                 "1 3 7 5 -1 ] }");
}

const char* const kHeader = "#VRML V2.0 utf8\n";
const char* const kSquareLines =
    "IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] } "
    "coordIndex [ 0 1 2 3 0 -1 ] }";

// Three triangles of one shell round the origin, a Shape each, of materials red, blue and
// the same red.
const char* const kRedBlueRed =
    "Shape { appearance Appearance { material DEF Red Material { diffuseColor 1 0 0 } } geometry "
    "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n"
    "Shape { appearance Appearance { material Material { diffuseColor 0 0 1 } } geometry "
    "IndexedFaceSet { coord Coordinate { point [ 0 0 0, 0 1 0, -1 0 0 ] } coordIndex [ 0 1 2 -1 ] } }\n"
    "Shape { appearance Appearance { material USE Red } geometry "
    "IndexedFaceSet { coord Coordinate { point [ 0 0 0, -1 0 0, 0 -1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n";

// A tetrahedron whose corner at the origin has a face of its own on one point: a loop of
// one side of no length, once the read takes away the two vertices the writer inserted
// on it (as a shell that splits edges saves them).
const char* const kFaceOnOnePoint = R"(<?xml version="1.0" encoding="UTF-8" ?>
<KWF3>
	<Shell Id="_S1" Type="SS_POLYGON">
		<XYZ>
			0 0 0, 0 0 0, 0 0 0, 1 0 0, 0 1 0, 0 0 1
		</XYZ>
		<Faces>
			<Face ix="1 0 2"/>
			<Face ix="0 1 3 5 1 2"/>
			<Face ix="1 4 3"/>
			<Face ix="1 5 4"/>
			<Face ix="3 4 5"/>
		</Faces>
		<Vertices>
			<Vtx Tmp="1" ix="0"/>
			<Vtx Tmp="1" ix="2"/>
		</Vertices>
	</Shell>
</KWF3>
)";

// The text with every point of its Coordinate nodes p moved to p * scale + offset along
// each axis.
std::string Moved(const std::string& text, double offset, double scale) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t list = text.find("point [", at);
        if (list == std::string::npos) break;
        const std::size_t end = text.find(']', list);
        out += text.substr(at, list + 7 - at);
        std::istringstream numbers(text.substr(list + 7, end - list - 7));
        std::string word;
        while (numbers >> word) {
            const bool comma = word.back() == ',';
            if (comma) word.pop_back();
            if (word.empty()) {
                out += ",";
                continue;
            }
            char number[64];
            std::snprintf(number, sizeof number, " %.9g%s", std::stod(word) * scale + offset,
                          comma ? "," : "");
            out += number;
        }
        out += " ";
        at = end;
    }
    return out + text.substr(at);
}

// Copies of the unit triangle in one face set, copy k moved by offset(k, axis) along each
// axis.
template <class Offset>
std::string Copies(int copies, Offset offset) {
    std::string points, index;
    for (int k = 0; k < copies; ++k) {
        const double x = offset(k, 0), y = offset(k, 1), z = offset(k, 2);
        char text[256];
        std::snprintf(text, sizeof text, "%.9g %.9g %.9g, %.9g %.9g %.9g, %.9g %.9g %.9g, ", x, y, z,
                      1.0 + x, y, z, x, 1.0 + y, z);
        points += text;
        index += std::to_string(3 * k) + " " + std::to_string(3 * k + 1) + " " +
                 std::to_string(3 * k + 2) + " -1 ";
    }
    return Shape("IndexedFaceSet { coord Coordinate { point [ " + points + "] } coordIndex [ " +
                 index + "] }");
}

// A unit box of twelve triangles, closed.
const std::string kBoxPoints = "0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1";
const char* const kBoxTriangles =
    "0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 0 1 5 -1 0 5 4 -1 2 6 7 -1 2 7 3 -1 0 4 6 -1 "
    "0 6 2 -1 1 3 7 -1 1 7 5 -1";

// The unit box with its y = 0 side of four triangles through a point 9 on its edge along x
// at y = z = 0, the box below that edge, and a wedge along it.
const char* const kThinSideTriangles =
    "0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 2 6 7 -1 2 7 3 -1 0 4 6 -1 0 6 2 -1 1 3 7 -1 1 7 5 -1 "
    "0 1 8 -1 0 8 4 -1 8 5 4 -1 1 5 8 -1";
const std::string kBoxBelowPoints = "0 -1 -1, 1 -1 -1, 0 0 -1, 1 0 -1, 0 -1 0, 1 -1 0, 0 0 0, 1 0 0";
const std::string kWedgePoints =
    "0 0 0, 0 -0.0871557427 0.996194698, 0 -0.5 0.866025404, 1 0 0, 1 -0.0871557427 0.996194698, "
    "1 -0.5 0.866025404";
const char* const kWedgeTriangles = "0 2 1 -1 3 4 5 -1 0 4 3 -1 0 1 4 -1 1 5 4 -1 1 2 5 -1 2 3 5 -1 2 0 3 -1";
// Three faces a thousandth wide and two slivers on one line, in the plane x = 7.086; and
// ten times the size, for 10,000 out, where a float's step is about a thousandth.
const std::string kStripPoints =
    "7.086 -0.096 3.074, 7.086 -0.097 4.017, 7.086 -0.097 3.07, 7.086 -0.097 4.021, "
    "7.086 -0.097 3.065, 7.086 -0.098 4.026, 7.086 -0.098 3.061";
const std::string kWideStripPoints =
    "70.86 -0.96 30.74, 70.86 -0.97 40.17, 70.86 -0.97 30.7, 70.86 -0.97 40.21, "
    "70.86 -0.97 30.65, 70.86 -0.98 40.26, 70.86 -0.98 30.61";
const char* const kStripFaces = "0 1 2 -1 2 3 4 -1 1 3 2 -1 4 5 6 -1 3 5 4 -1";
// A quad 6 long and 0.0015 wide: 10,000 out, a step and a half of a float, so that a
// division about its centre lays its long triangles within a step of its sides.
const std::string kThinQuadPoints = "5 0 0, 5 6 0, 5 6 0.0015, 5 0 0.0015, 5 3 -1";
const char* const kThinQuadFaces = "0 1 2 3 -1 1 0 4 -1";
// The same strip with the corners of triangles beside it set into its long sides: three
// below, and three above at other places along it.
const std::string kThinStripPoints =
    "5 0 0, 5 2 0, 5 4 0, 5 6 0, 5 6 0.0015, 5 5 0.0015, 5 3 0.0015, 5 0 0.0015, "
    "5 1 -1, 5 3 -1, 5 5 -1, 5 1.5 1, 5 4 1, 5 5.5 1";
const char* const kThinStripFaces =
    "0 1 2 3 4 5 6 7 -1 1 0 8 -1 2 1 9 -1 3 2 10 -1 7 6 11 -1 6 5 12 -1 5 4 13 -1";

// The points of a list, each taken through a map.
std::string MappedPoints(const std::string& points, Point (*map)(const Point&)) {
    std::istringstream in(points);
    std::string out, word;
    Point p{};
    std::size_t k = 0;
    while (in >> word) {
        if (word.back() == ',') word.pop_back();
        p[k++] = std::stod(word);
        if (k < 3) continue;
        const Point q = map(p);
        char text[96];
        std::snprintf(text, sizeof text, "%s%.9g %.9g %.9g", out.empty() ? "" : ", ", q[0], q[1], q[2]);
        out += text;
        k = 0;
    }
    return out;
}

// The points of a list moved 10,000 out: (x, y, z) to (10,000 + y, 10,000 + z, x).
std::string TenThousandOut(const std::string& points) {
    return MappedPoints(points, [](const Point& p) { return Point{1e4 + p[1], 1e4 + p[2], p[0]}; });
}

// Four triangles of a real part's flat side, as its exporter wrote them at three decimals:
// strips a thousandth wide, each strip's corners exactly on its neighbour's side, and a
// large triangle whose side holds the corners of the strip beside it. The corners one strip
// over lie within the read's tolerance of that side, but the file joins them to another.
// Two cuts of two parts.
const std::string kSideBySidePoints =
    "6.298 -0.096 6.224, 6.298 -0.097 7.166, 6.298 -0.097 6.219, 6.298 -0.097 7.171, "
    "6.298 -0.097 6.215, 6.298 -0.098 7.175, 6.298 -0.098 6.21, 6.298 -0.098 6.201, "
    "6.298 -0.098 7.185, 6.294 -0.212 8.583";
const char* const kSideBySideFaces = "0 1 2 -1 3 5 4 -1 4 5 6 -1 8 9 7 -1";
const std::string kOtherSideBySidePoints =
    "9.842 -0.096 13.704, 9.842 -0.097 14.647, 9.842 -0.097 13.7, 9.842 -0.097 14.651, "
    "9.842 -0.097 13.695, 9.842 -0.098 14.656, 9.842 -0.098 13.691, 9.842 -0.098 14.665, "
    "9.842 -0.098 13.681, 9.833 -0.386 15.669";
const char* const kOtherSideBySideFaces = "0 1 2 -1 4 5 6 -1 3 5 4 -1 7 9 8 -1";
// Mirrored in the plane the strips lie in, and moved 100 out along every axis.
Point Mirrored(const Point& p) { return Point{-p[0], p[1], -p[2]}; }
Point HundredOut(const Point& p) { return Point{p[0] + 100, p[1] - 100, p[2] + 100}; }

// The rows of PositionRows opened only where they stand.
const std::string_view kThinRows[] = {
    "corners near the sides of other faces",
    "two boxes along an edge, a thin face of one on it",
    "two boxes along an edge, a thin face of one on it, 10,000 out",
    "a box and a wedge along an edge, a thin face of the box on it",
    "a box and a wedge along an edge, a thin face of the box on it, 10,000 out",
    "a strip beside two slivers",
    "a strip beside two slivers, 10,000 out",
    "a thin quad",
    "a thin quad, 10,000 out",
    "a thin strip with corners of other faces in its sides",
    "a thin strip with corners of other faces in its sides, 10,000 out",
    "two boxes along an edge, a face without area of one on it, 10,000 out",
    "strips side by side on a part's flat side",
    "strips side by side on a part's flat side, mirrored",
    "strips side by side on a part's flat side, 100 out",
    "strips side by side on another part's flat side",
    "strips side by side on another part's flat side, mirrored",
    "strips side by side on another part's flat side, 100 out",
};

// Faces whose reading hangs on which corners are one point: cases of models that opened one
// way and whose exports opened another.
std::vector<std::pair<const char*, std::string>> PositionRows() {
    const auto faces = [](const std::string& points, const std::string& index) {
        return Shape("IndexedFaceSet { coord Coordinate { point [ " + points + " ] } coordIndex [ " +
                     index + " ] }");
    };
    return {
        // An apex that is two points of one set, tied by a face on the two on each side.
        {"a tent whose apex is two points",
         faces("0 0 0, 1 0 0, 2 0 0, 2 1 0, 2 2 0, 1 2 0, 0 2 0, 0 1 0, 1 1 0.5, 1 1 0.5",
               "8 0 1 -1 8 1 2 -1 8 2 3 -1 8 3 4 -1 9 4 5 -1 9 5 6 -1 9 6 7 -1 9 7 0 -1 "
               "9 8 4 -1 8 9 0 -1")},
        // A slit 9.8e-4 wide at its mouth, and a fine triangle elsewhere in the level that
        // keeps the merge of the level from reaching across it.
        {"a slit a hair wide beside a fine part of the level",
         faces("0 0 0, 0.5 0 0, 0.5 0.5 0, 0.49951 1 0, 0 1 0, 1 0 0, 1 1 0, 0.50049 1 0, "
               "5 5 0, 5.002 5 0, 5 6 0",
               "0 1 2 3 4 -1 1 5 6 7 2 -1 8 9 10 -1")},
        // Two fans of one set meeting at their ring's corners, their apexes 9.7e-4 apart.
        {"two fans of one set, their apexes a hair apart",
         faces("0 0 0, 1 0 0, 1.002 0 0, 2 0 0, 2 1 0, 2 2 0, 1 2 0, 0 2 0, 0 1 0, 1 1 0.5, "
               "1.00097 1 0.5",
               "9 0 1 -1 9 1 2 -1 9 2 3 -1 9 3 4 -1 9 4 5 -1 10 5 6 -1 10 6 7 -1 10 7 8 -1 "
               "10 8 0 -1")},
        {"a face twice along a side of three",
         faces("0 -1 0, -2 0 -3, 0 0 0, 0 0 1, 2 0 1, -2 0 1",
               "2 4 0 -1 2 4 0 -1 3 4 2 -1 5 3 2 -1 5 2 1 -1")},
        {"an open box and one of its sides again",
        
             faces("0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1",
                   "0 2 3 1 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 1 3 7 5 -1") +
             faces("0 0 0, 0 0 1, 0 1 1, 0 1 0", "0 1 2 3 -1")},
        {"an open box of triangles and one of its sides again",
         faces("0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1",
               "0 2 3 -1 0 3 1 -1 0 1 5 -1 0 5 4 -1 2 6 7 -1 2 7 3 -1 0 4 6 -1 0 6 2 -1 "
               "1 3 7 -1 1 7 5 -1") +
             faces("0 1 0, 0 1 1, 1 1 1, 1 1 0", "0 1 2 -1 0 2 3 -1")},
        // Corners a little off the sides of other faces, which the merge's second pass
        // splits and sews.
        {"corners near the sides of other faces",
         faces("-5.239995 0.199 1.199, -7.919 0.199 1.199, -7.919 0.398999 1.199, "
               "-5.239995 0.398999 1.199, -4.639997 0.2 1.199, -5.239995 0.28 1.199, "
               "-4.039999 0.28 1.199, -5.239995 0.398999 1.078999, -6.629 0.184 1.199, "
               "-6.399 0.2 1.878998, -6.399 0.2 1.199, -6.17 0.184 1.878998, "
               "-6.17 0.184 1.199, -8.159996 0.199 1.199",
               "0 1 2 -1 0 2 3 -1 4 0 5 -1 4 5 6 -1 6 5 7 -1 9 8 10 -1 11 9 10 -1 11 10 12 -1 "
               "13 8 10 -1 4 10 12 -1")},
        // Three Shapes along one side: two flaps on either side of a wall.
        {"two flaps and a wall along one side",
         faces("0 1.43897 1.18504, 0 1.43897 1.30315, 0.413385 1.43897 1.18504, "
               "0.413385 1.43897 1.30315",
               "0 1 2 -1 2 1 3 -1") +
             faces("0 1.43897 1.30315, 0 -1.32874 1.18504, 0 1.43897 1.18504, "
                   "0 -1.44685 1.30315, 0 -1.44685 1.22441",
                   "0 1 2 -1 0 3 1 -1 3 4 1 -1") +
             faces("0 1.43897 1.30315, 0 1.43897 1.18504, -0.413385 1.43897 1.18504, "
                   "-0.413385 1.43897 1.30315",
                   "0 1 2 -1 0 2 3 -1")},
        // Two triangles down to one point from a square above them, meeting there only.
        {"two fans of one piece at one point",
         faces("0 0 -1, 1 1 0, -1 1 0, -1 -1 0, 1 -1 0", "0 1 2 -1 0 3 4 -1 2 1 4 3 -1")},
        // Twelve copies of one triangle in one set, every third turned over.
        {"a stack of triangles, every third turned",
         faces("0 0 0, 1 0 0, 0 1 0",
               "0 2 1 -1 0 1 2 -1 0 1 2 -1 0 2 1 -1 0 1 2 -1 0 1 2 -1 0 2 1 -1 0 1 2 -1 "
               "0 1 2 -1 0 2 1 -1 0 1 2 -1 0 1 2 -1")},
        // Copies of the unit triangle in one set, copy k moved by k * 1e-4 along x, each
        // within the read's reach of the next ten; and copies within 1e-5 of each other.
        {"a walk of copies of a triangle", Copies(200, [](int k, int) { return k * 1e-4; })},
        {"near copies of a triangle",
         Copies(200, [](int k, int axis) { return 1e-5 * std::sin(k * 7.0 + axis * 3.0); })},
        // Two sheets of two triangles each lying back to back, a Shape each, their borders
        // 1.4e-5 apart.
        {"two sheets back to back, their borders a hair apart",
         faces("0 0 0, 1 0 0, 1 1 0, 0 1 0", "0 1 2 -1 0 2 3 -1") +
             faces("0.000014 0 0, 1.000014 0 0, 1.000014 1 0, 0.000014 1 0", "2 1 0 -1 3 2 0 -1")},
        // Faces without area beside a closed box of triangles: through two indices of one
        // position, through one index thrice, along one line.
        {"a box and a triangle through one position twice",
         faces(kBoxPoints + ", 1 0 0", std::string(kBoxTriangles) + " 0 1 8 -1")},
        {"a box and a triangle through one index thrice",
         faces(kBoxPoints + ", 1 0 0", std::string(kBoxTriangles) + " 8 8 8 -1")},
        {"a box and a sliver along one of its sides",
         faces(kBoxPoints + ", 0.5 0 0", std::string(kBoxTriangles) + " 0 8 1 -1")},
        // A polygon with a hole as one loop over a bridge, as files that cannot hold holes
        // write it.
        {"a keyhole face",
         faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0", "0 1 2 3 0 4 5 6 7 4 -1")},
        // Seven triangles of a real part, one of them without area.
        {"slivers of a part beside a triangle without area",
         faces("1.882 1.851 0.586, 1.879 -1.851 0.588, 1.879 1.851 0.588, 1.879 -1.851 0.588, "
               "1.879 1.851 0.588, 1.876 -1.851 0.589, 1.876 1.851 0.589, 1.879 1.856 0.588, "
               "1.876 1.854 0.589",
               "1 0 2 -1 5 4 6 -1 5 3 4 -1 2 0 7 -1 4 7 8 -1 4 2 7 -1 6 4 8 -1")},
        // Four triangles in one plane of two materials, three along one side, turned: the
        // export's points are the turned ones rounded to floats.
        {"faces in one plane round one side under a turned group",
         "Transform { rotation 1 0 0 0.5 children [ "
         "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } "
         "geometry IndexedFaceSet { coord Coordinate { point [ -0.680998 -0.888 -0.62, "
         "-0.705999 -0.92 -0.62, -0.579999 -1.003998 -0.62, -0.56 -0.968999 -0.62 ] } "
         "coordIndex [ 0 1 2 -1 0 2 3 -1 ] solid FALSE } } "
         "Shape { appearance Appearance { material Material { diffuseColor 0 1 0 } } "
         "geometry IndexedFaceSet { coord Coordinate { point [ -0.507 -1.039999 -0.62, "
         "-0.579999 -1.003998 -0.62, -0.56 -0.968999 -0.62, -0.705999 -0.92 -0.62 ] } "
         "coordIndex [ 0 1 2 -1 2 1 3 -1 ] solid FALSE } } ] }\n"},
        // A longer walk than the one above: somewhere along it two copies gather alone.
        {"a walk of 2,000 copies of a triangle", Copies(2000, [](int k, int axis) {
             return axis == 0 ? k * 1e-4 : 0.0;
         })},
        // Two copies of one triangle, and of a sheet of two, each in one set.
        {"two copies of a triangle", faces("0 0 0, 1 0 0, 0 1 0", "0 1 2 -1 0 1 2 -1")},
        {"two copies of a sheet",
         faces("0 0 0, 1 0 0, 1 1 0, 0 1 0", "0 1 2 -1 0 2 3 -1 0 1 2 -1 0 2 3 -1")},
        // Two closed boxes along one edge, a thin triangle of the one on that edge: 1.2e-7
        // high on a side of 1, and 4e-3 high once moved 10,000 out, where a float's step is
        // about 1e-3.
        {"two boxes along an edge, a thin face of one on it",
         faces(kBoxPoints + ", 0.5 0 1.2e-07", kThinSideTriangles) + faces(kBoxBelowPoints, kBoxTriangles)},
        {"two boxes along an edge, a thin face of one on it, 10,000 out",
         faces(TenThousandOut(kBoxPoints + ", 0.5 0 0.004"), kThinSideTriangles) +
             faces(TenThousandOut(kBoxBelowPoints), kBoxTriangles)},
        // The same box and a wedge whose faces on the edge stand at 95 and 120 degrees.
        {"a box and a wedge along an edge, a thin face of the box on it",
         faces(kBoxPoints + ", 0.5 0 2e-07", kThinSideTriangles) + faces(kWedgePoints, kWedgeTriangles)},
        {"a box and a wedge along an edge, a thin face of the box on it, 10,000 out",
         faces(TenThousandOut(kBoxPoints + ", 0.5 0 0.006"), kThinSideTriangles) +
             faces(TenThousandOut(kWedgePoints), kWedgeTriangles)},
        // A strip a thousandth wide beside two slivers on one line, and one ten times the
        // size moved 10,000 out.
        {"a strip beside two slivers", faces(kStripPoints, kStripFaces)},
        {"a strip beside two slivers, 10,000 out", faces(TenThousandOut(kWideStripPoints), kStripFaces)},
        // A thin face whose division about its centre makes needles far out: alone, and
        // with other faces' corners in its sides.
        {"a thin quad", faces(kThinQuadPoints, kThinQuadFaces)},
        {"a thin quad, 10,000 out", faces(TenThousandOut(kThinQuadPoints), kThinQuadFaces)},
        {"a thin strip with corners of other faces in its sides", faces(kThinStripPoints, kThinStripFaces)},
        {"a thin strip with corners of other faces in its sides, 10,000 out",
         faces(TenThousandOut(kThinStripPoints), kThinStripFaces)},
        // The same boxes with the thin face a thousandth high 10,000 out, where that is a
        // float's step: the triangle on the edge has no area, and its corner lies on the
        // edge, which three faces run once it has gone.
        {"two boxes along an edge, a face without area of one on it, 10,000 out",
         faces(TenThousandOut(kBoxPoints + ", 0.5 0 0.001"), kThinSideTriangles) +
             faces(TenThousandOut(kBoxBelowPoints), kBoxTriangles)},
        {"strips side by side on a part's flat side", faces(kSideBySidePoints, kSideBySideFaces)},
        {"strips side by side on a part's flat side, mirrored",
         faces(MappedPoints(kSideBySidePoints, Mirrored), kSideBySideFaces)},
        {"strips side by side on a part's flat side, 100 out",
         faces(MappedPoints(kSideBySidePoints, HundredOut), kSideBySideFaces)},
        {"strips side by side on another part's flat side", faces(kOtherSideBySidePoints, kOtherSideBySideFaces)},
        {"strips side by side on another part's flat side, mirrored",
         faces(MappedPoints(kOtherSideBySidePoints, Mirrored), kOtherSideBySideFaces)},
        {"strips side by side on another part's flat side, 100 out",
         faces(MappedPoints(kOtherSideBySidePoints, HundredOut), kOtherSideBySideFaces)},
        // A keyhole whose hole other faces meet.
        {"a keyhole and a tube down from its hole",
         faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 1 1 -2, 1 3 -2, 3 3 -2, 3 1 -2",
               "0 1 2 3 0 4 5 6 7 4 -1 5 4 8 9 -1 6 5 9 10 -1 7 6 10 11 -1 4 7 11 8 -1")},
        {"a keyhole and a pyramid over its hole",
         faces("0 0 0, 4 0 0, 4 4 0, 0 4 0, 1 1 0, 1 3 0, 3 3 0, 3 1 0, 2 2 -2",
               "0 1 2 3 0 4 5 6 7 4 -1 5 4 8 -1 6 5 8 -1 7 6 8 -1 4 7 8 -1")},
        // A side of float noise whose join lays one triangle along a line and leaves another
        // with two places.
        {"faces a join lays on one line",
         faces("0 0 0, 1 0 0, 0.5 0 0, 0.5 0.0000001 0, 0.5 0 1, 0 0 1", "0 1 3 -1 3 2 4 -1 0 2 4 5 -1")},
        // Two bodies of five-cornered walls, a U of three walls and a tube of four, which
        // share a wall: the same five corners in the same turn, each of a Shape, some
        // corners on other faces' sides. Each body keeps its own wall.
        {"two bodies whose walls lie on one another",
         faces("-1.125 0.02 0.105, -1.285 0.02 -0.125, -1.155 0.02 -0.125, -1.025 0.02 0.045, "
               "-1.125 1.27 0.085, -1.285 1.27 -0.145, -1.155 1.27 -0.145, -1.025 1.27 0.025, "
               "-1.205 0.02 -0.01, -1.22 0.02 -0.125, -1.09 0.02 -0.04",
               "8 0 4 5 1 -1 9 1 5 6 2 -1 10 2 6 7 3 -1") +
             faces("-1.285 0.02 -0.905, -1.155 0.02 -0.905, -1.155 0.02 -0.125, -1.285 0.02 -0.125, "
                   "-1.285 1.27 -0.925, -1.155 1.27 -0.925, -1.155 1.27 -0.145, -1.285 1.27 -0.145, "
                   "-1.22 0.02 -0.905, -1.285 0.02 -0.515, -1.155 0.02 -0.515, -1.22 0.02 -0.125",
                   "11 3 7 6 2 -1 10 2 6 5 1 -1 8 1 5 4 0 -1 9 0 4 7 3 -1")},
    };
}

// A cube a million out along x whose y = 0 side has a triangle 1e-4 high on its edge at
// y = z = 0: a float's step there is 0.0625 along x, but 1e-4 is many steps along z, and
// the triangle has area.
const char* const kThinFaceFarAlongX =
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 1000000 0 0, 1000001 0 0, "
    "1000000 1 0, 1000001 1 0, 1000000 0 1, 1000001 0 1, 1000000 1 1, 1000001 1 1, "
    "1000000.5 0 0.0001 ] } coordIndex [ 0 2 3 -1 0 3 1 -1 4 5 7 -1 4 7 6 -1 2 6 7 -1 "
    "2 7 3 -1 0 4 6 -1 0 6 2 -1 1 3 7 -1 1 7 5 -1 0 1 8 -1 0 8 4 -1 8 5 4 -1 1 5 8 -1 ] } }\n";

// Open line sets on sides of a cube, whose wire's faces are the loops that the order of
// the sides round each corner closes: the merge of a level's sets joins them at the
// corners they share, each set's sides together in their own order. The export wrote a
// set for each edge in the order of the edge ring, which the merge joined in another order
// round the corners, and the wire opened again with other faces.
std::vector<std::pair<const char*, std::string>> WireRows() {
    const auto lines = [](const char* colour, const char* points) {
        const std::string look =
            colour == nullptr ? ""
                              : std::string("appearance Appearance { material Material { "
                                            "diffuseColor ") +
                                    colour + " } } ";
        return "Shape { " + look + "geometry IndexedLineSet { coord Coordinate { point [ " +
               points + " ] } coordIndex [ 0 1 3 2 -1 ] } }\n";
    };
    const char* const right = "1 1 1, 1 -1 1, 1 1 -1, 1 -1 -1";
    const char* const left = "-1 -1 1, -1 1 1, -1 -1 -1, -1 1 -1";
    const char* const top = "-1 1 1, 1 1 1, -1 1 -1, 1 1 -1";
    return {
        {"three open line sets on three sides of a cube",
         lines(nullptr, right) + lines(nullptr, left) + lines(nullptr, top)},
        // A fourth across two diagonals of the back: corners of three edges and of four,
        // the edges at each of four materials.
        {"four open line sets of four materials, corners of three edges and four",
         lines("1 0 0", right) + lines("0 1 0", left) + lines("0 0 1", top) +
             lines(nullptr, "-1 1 -1, 1 -1 -1, 1 1 -1, -1 -1 -1")},
    };
}

// ---- shells a read builds out of the file's order, in a turned group -----------------------

// An arch: a tube of six sides up from a hexagon of radius 0.5 (a corner at angle turn) at
// z = 0 to height, over to a copy of the hexagon 0.2 aside along x and y at twice the
// height, and down to the copy without that step at z = 0 again, which lies so that its
// corner opposite the first is the first hexagon's first corner. The tube's two openings
// touch at that corner: one opening through one vertex twice, which the one-pass builder
// does not take, so a read builds the shell of its faces' pieces sewn together. The faces
// run in the order of the tube's rings, from the face first on: which piece the sewing
// keeps, and so where the head of the model's ring of shells comes to stand, follows from
// that order and the places of the sides.
struct Arch {
    std::vector<Point> points;
    std::vector<std::array<int, 4>> faces;
};

Arch MakeArch(double height, double turn, int first) {
    const auto round = [](double v) { return std::round(v * 1e5) / 1e5; };
    const auto hexagon = [&](double x, double y, double z) {
        std::vector<Point> ring;
        for (int k = 0; k < 6; ++k) {
            const double angle = turn + std::numbers::pi * k / 3.0;
            ring.push_back({round(x + 0.5 * std::cos(angle)), round(y + 0.5 * std::sin(angle)), z});
        }
        return ring;
    };
    const std::vector<Point> base = hexagon(0.0, 0.0, 0.0);
    std::vector<Point> far, over, up = base;
    for (const Point& p : base) {
        far.push_back(
            {round(p[0] + base[0][0] - base[3][0]), round(p[1] + base[0][1] - base[3][1]), 0.0});
        over.push_back({round(far.back()[0] + 0.2), round(far.back()[1] + 0.2), 2.0 * height});
    }
    for (Point& p : up)
        p[2] = height;
    const std::vector<Point>* rings[] = {&base, &up, &over, &far};
    Arch arch;
    std::map<Point, int> numbers;
    const auto number = [&](const Point& p) {
        const auto [at, made] = numbers.try_emplace(p, static_cast<int>(arch.points.size()));
        if (made) arch.points.push_back(p);
        return at->second;
    };
    for (int r = 0; r < 3; ++r) {
        const std::vector<Point>& a = *rings[r];
        const std::vector<Point>& b = *rings[r + 1];
        for (std::size_t k = 0; k < 6; ++k)
            arch.faces.push_back(
                {number(a[k]), number(a[(k + 1) % 6]), number(b[(k + 1) % 6]), number(b[k])});
    }
    std::rotate(arch.faces.begin(), arch.faces.begin() + first, arch.faces.end());
    return arch;
}

// The arch moved along x, or mirrored below itself (z to -3 - z, each face turned over).
Arch Aside(Arch arch, double dx) {
    for (Point& p : arch.points)
        p[0] += dx;
    return arch;
}

Arch Mirrored(Arch arch) {
    for (Point& p : arch.points)
        p[2] = -3.0 - p[2];
    for (std::array<int, 4>& f : arch.faces)
        std::reverse(f.begin(), f.end());
    return arch;
}

std::string ArchShape(const Arch& arch) {
    std::string points, index;
    for (const Point& p : arch.points) {
        char text[96];
        std::snprintf(text, sizeof text, "%s%.9g %.9g %.9g", points.empty() ? "" : ", ", p[0], p[1],
                      p[2]);
        points += text;
    }
    for (const std::array<int, 4>& f : arch.faces)
        index += std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) +
                 " " + std::to_string(f[3]) + " -1 ";
    return Shape("IndexedFaceSet { coord Coordinate { point [ " + points + " ] } coordIndex [ " +
                 index + "] }");
}

// A group turned about z holding a triangle, two arches each with its mirror, and another
// triangle, as a real scene's group held a shell and its mirror, each a shell a read sews:
// each arch's read left the head of the ring of shells on the shell before it, the shells
// read after it went in before it, and a .kw3 file (the first arch) or a .kwf file (the
// second, but for a million away) opened and saved again listed its shells in another
// order at every save. At the origin, a million away and a thousandth of the size.
std::vector<Row> TurnedGroupRows() {
    const Arch first = MakeArch(0.1, 0.0, 4);
    const Arch second = Aside(MakeArch(0.25, 0.3, 3), 6.0);
    const auto triangle = [](const char* points) {
        return Shape(std::string("IndexedFaceSet { coord Coordinate { point [ ") + points +
                     " ] } coordIndex [ 0 1 2 -1 ] }");
    };
    const std::string body =
        "Transform { rotation 0 0 1 0.5 children [\n" + triangle("15 0 0, 16 0 0, 15 1 0") +
        ArchShape(first) + ArchShape(Mirrored(first)) + ArchShape(second) +
        ArchShape(Mirrored(second)) + triangle("0 15 0, 1 15 0, 0 16 0") + "] }\n";
    const std::string name = "generated/arches a read sews of their pieces in a turned group";
    std::vector<Row> rows = {
        TextRow(name, kHeader + body),
        TextRow(name + ", a million away", kHeader + Moved(body, 1e6, 1.0)),
        TextRow(name + ", a thousandth of its size", kHeader + Moved(body, 0.0, 1e-3)),
    };
    for (Row& row : rows)
        row.opens = "6 shells, 6 holes";
    return rows;
}

// Copies of the jittered rounded prism, each in a group of its own, the first at the origin
// and each next 2 along x, and each point of each moved again by up to 1e-5 by a generator
// seeded with the copy's number: every copy's corners fall anew where the read's joins
// must close them, and a corner of the 18th lies on a patch's border side a few millionths
// from its end as the scene's did.
std::string JitteredPrismCopies(int count) {
    const std::string scene =
        testfiles::Slurp(QORTEX_SOURCE_DIR "/tests/formats/scenes/jittered_rounded_prism.wrl");
    const std::string_view place = "Transform\n{";
    const std::string_view points = "point [";
    std::string out = kHeader;
    // Missing, the row opens no shape and fails as such.
    if (scene.rfind(kHeader, 0) != 0) return out;
    for (int c = 0; c < count; ++c) {
        std::uint64_t state = static_cast<std::uint64_t>(c) + 1;
        const auto jitter = [&] {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return (2.0 * static_cast<double>(state >> 11) * 0x1p-53 - 1.0) * 1e-5;
        };
        std::string copy = scene.substr(std::string_view(kHeader).size());
        copy.insert(copy.find(place) + place.size(), " translation " + std::to_string(2 * c) + " 0 0");
        std::size_t at = 0;
        for (std::size_t open; (open = copy.find(points, at)) != std::string::npos;) {
            const std::size_t close = copy.find(']', open);
            out.append(copy, at, open + points.size() - at);
            std::string numbers = copy.substr(open + points.size(), close - open - points.size());
            std::replace(numbers.begin(), numbers.end(), ',', ' ');
            std::istringstream in(numbers);
            in.imbue(std::locale::classic());
            std::vector<double> values;
            for (double v = 0.0; in >> v;)
                values.push_back(v);
            for (std::size_t i = 0; i < values.size(); ++i) {
                char text[32];
                std::snprintf(text, sizeof text, "%.17g", values[i] + jitter());
                out += i == 0 ? "" : i % 3 == 0 ? ", " : " ";
                out += text;
            }
            out += "]";
            at = close + 1;
        }
        out.append(copy, at);
    }
    return out;
}

std::vector<Row> GeneratedRows() {
    std::vector<Row> rows;
    auto text = [&](const char* name, const std::string& body) {
        rows.push_back(TextRow(std::string("generated/") + name, kHeader + body));
    };
    // A terrain at map coordinates: the floats of the file, about 0.25 apart there.
    text("map coordinates",
         Shape("IndexedFaceSet { coord Coordinate { point [ 500000 4000000 10.5, "
               "500001.5 4000000 10.25, 500001.5 4000001.5 11.75, 500000 4000001.5 10.75, "
               "500003 4000000.5 9.5, 500003 4000002 12 ] } "
               "coordIndex [ 0 1 2 -1 0 2 3 -1 1 4 5 -1 1 5 2 -1 ] }"));
    text("cube at 1e6", CubeFaces(1e6, 0, 0, 1));
    text("turned group around a moved cube",
         "Transform { rotation 0 0 1 0.123456789 children Transform { translation 1000 0 0 "
         "children " + CubeFaces(0, 0, 0, 1) + " } }\n");
    text("three nested groups with rotation and scale",
         "Transform { translation 3 -2 0.25 rotation 0.267 0.535 0.802 0.7853981634 "
         "scale 1.2345678 1.2345678 1.2345678 children Transform { rotation 1 0 0 -0.3333333333 "
         "scale 0.91234567 1.1 1.3 children Transform { translation 10 20 -30 "
         "rotation 0 1 0 2.5123456789 scale 0.7654321 0.7654321 0.7654321 "
         "children " + CubeFaces(-0.5, -0.5, -0.5, 1) + " } } }\n");
    text("sheared group",
         "Transform { translation 1 -5.218e-5 0.0008564 rotation -0.5756 -0.154 0.8031 -0.105 "
         "scale 1.006 0.9937 1 scaleOrientation -0.2002 -0.07792 0.9767 -0.7586 children " +
             CubeFaces(-5, -5, -5, 10) + " }\n");
    text("line sets only", Shape(kSquareLines));
    text("line sets beside faces",
         Shape(kSquareLines) +
             Shape("IndexedFaceSet { coord Coordinate { point [ 0 0 1, 1 0 1, 0 1 1 ] } "
                   "coordIndex [ 0 1 2 -1 ] }"));
    rows.push_back(TextRow("generated/a face on one point", kFaceOnOnePoint, ".kw3"));
    rows.push_back(BuiltRow("generated/no shape", Build::kEmpty));
    rows.push_back(TextRow("generated/20 copies of a rounded prism, every point moved by up to 2e-5",
                           JitteredPrismCopies(20)));
    rows.back().opens = "20 shells, 0 holes, 3840 faces";
    rows.push_back(BuiltRow("generated/rounded cube", Build::kRoundedCube));
    // Many rounded shells, each beside its control shell.
    rows.push_back(BuiltRow("generated/25 rounded prisms", Build::kRoundedPrisms, 25));
    // Past the VRML97 read's 20,000 groups: the export writes two for each shell. Shells of
    // one triangle, not rounded, for as many groups in a model a fiftieth of the size: 10,000
    // rounded prisms took minutes and gigabytes here (zn_bench_valence round-trips them).
    // The read of 20,000 groups alone takes minutes under the sanitizers.
    rows.push_back(BuiltRow("generated/10,000 triangles", Build::kTriangles, 10000, true));
    // A rounded grid of materials, a texture and round factors: at the origin, 10,000 out
    // along each axis and a thousandth of its size.
    const std::string grid = "generated/a rounded grid of materials, a texture and round factors";
    for (const auto& [where, offset, scale] :
         {std::tuple{"", 0.0, 1.0}, std::tuple{", 10,000 out", 1e4, 1.0},
          std::tuple{", a thousandth of its size", 0.0, 1e-3}}) {
        rows.push_back(BuiltRow(grid + where, Build::kRoundedGrid));
        rows.back().offset = offset;
        rows.back().scale = scale;
    }
    // What a face set holds that a Shape per face can say only by positions: each opened at
    // the origin, a million away and a thousandth of its size, where the same faces must
    // open again as they opened.
    // What some of them must open as wherever they stand, besides opening again as they
    // opened: the faces without area gone and the box closed, the keyhole's outline and
    // hole two openings, every copy a shell with its opening.
    const std::pair<const char*, const char*> opensAs[] = {
        {"a box and a triangle through one position twice", "1 shells, 0 holes"},
        {"a box and a triangle through one index thrice", "1 shells, 0 holes"},
        {"a box and a sliver along one of its sides", "1 shells, 0 holes"},
        {"a keyhole face", "1 shells, 2 holes"},
        {"a walk of 2,000 copies of a triangle", "2000 shells, 2000 holes"},
        {"two copies of a triangle", "2 shells, 2 holes"},
        {"two copies of a sheet", "2 shells, 2 holes"},
        {"two boxes along an edge, a thin face of one on it", "2 shells, 0 holes"},
        {"two boxes along an edge, a thin face of one on it, 10,000 out", "2 shells, 0 holes"},
        {"a box and a wedge along an edge, a thin face of the box on it", "2 shells, 0 holes"},
        {"a box and a wedge along an edge, a thin face of the box on it, 10,000 out",
         "2 shells, 0 holes"},
        {"a strip beside two slivers", "1 shells, 1 holes"},
        {"a strip beside two slivers, 10,000 out", "1 shells, 1 holes"},
        {"a thin quad", "1 shells, 1 holes"},
        {"a thin quad, 10,000 out", "1 shells, 1 holes"},
        {"a thin strip with corners of other faces in its sides", "1 shells, 1 holes"},
        {"a thin strip with corners of other faces in its sides, 10,000 out", "1 shells, 1 holes"},
        {"two boxes along an edge, a face without area of one on it, 10,000 out", "2 shells, 0 holes"},
        {"strips side by side on a part's flat side", "1 shells, 1 holes"},
        {"strips side by side on a part's flat side, mirrored", "1 shells, 1 holes"},
        {"strips side by side on a part's flat side, 100 out", "1 shells, 1 holes"},
        {"strips side by side on another part's flat side", "1 shells, 1 holes"},
        {"strips side by side on another part's flat side, mirrored", "1 shells, 1 holes"},
        {"strips side by side on another part's flat side, 100 out", "1 shells, 1 holes"},
        {"a keyhole and a tube down from its hole", "1 shells, 2 holes"},
        {"a keyhole and a pyramid over its hole", "1 shells, 1 holes"},
        {"faces a join lays on one line", "1 shells, 1 holes, 2 faces"},
        {"two bodies whose walls lie on one another", "2 shells, 3 holes"},
    };
    for (const auto& [name, body] : PositionRows()) {
        const std::size_t first = rows.size();
        text(name, body);
        // The corners a hair off other faces' sides: a million away they lie within a
        // float's step of each other, and a thousandth of the size the whole model lies
        // within the read's tolerance, and the joins leave faces that touch themselves. So
        // do the thin faces of the rows made thin beside the float steps where they stand:
        // a million out they have no area, and a thousandth of the size they lie within
        // the tolerance.
        if (std::find(std::begin(kThinRows), std::end(kThinRows), std::string_view(name)) ==
            std::end(kThinRows)) {
            text((std::string(name) + ", a million away").c_str(), Moved(body, 1e6, 1.0));
            text((std::string(name) + ", a thousandth of its size").c_str(), Moved(body, 0.0, 1e-3));
        }
        for (const auto& [which, opens] : opensAs) {
            if (std::string_view(which) != name) continue;
            for (std::size_t i = first; i < rows.size(); ++i)
                rows[i].opens = opens;
        }
        // Each row of the long walk took 200 s and more of a shard under the sanitizers;
        // VrmlTest.CopiesOfATriangleStayApartAndUnturned reads the same walk there.
        if (std::string_view(name) == "a walk of 2,000 copies of a triangle") {
            for (std::size_t i = first; i < rows.size(); ++i)
                rows[i].releaseOnly = true;
        }
    }
    // Two triangles side by side, each a Shape, turned about z and moved 100 out: what the
    // tolerance joins of them, and what their saves join, hangs on how far apart their
    // corners and sides lie, never on the turn or the place.
    {
        const std::array<double, 9> first = {0, 0, 0, 1, 0, 0, 0.5, -1, 0};
        const struct {
            const char* what;
            std::array<double, 9> second;
            const char* opens;
        } pairs[] = {
            {"a gap of 0.0012", {0, 0.0012, 0, 0.5, 1, 0, 1, 0.0012, 0}, "2 shells, 2 holes"},
            {"corners 0.00127 apart", {0.0009, 0.0009, 0, 0.5009, 1, 0, 1.0009, 0.0009, 0}, "2 shells, 2 holes"},
            {"a crack 0.0012 along a side and 0.0005 off it", {0.0012, 0.0005, 0, 0.5, 1, 0, 1, 0.0005, 0},
             "1 shells, 1 holes"},
            {"a copy 0.00113 along its side", {0.00113, 0, 0, 1.00113, 0, 0, 0.50113, -1, 0}, "1 shells, 1 holes"},
        };
        for (const auto& pair : pairs) {
            for (const int degrees : {0, 20, 30, 45, 90}) {
                for (const double out : {0.0, 100.0}) {
                    const double a = degrees * std::numbers::pi / 180.0;
                    const auto triangle = [&](const std::array<double, 9>& p) {
                        std::string points;
                        for (int k = 0; k < 3; ++k) {
                            char text[96];
                            std::snprintf(text, sizeof text, "%.9g %.9g %.9g, ",
                                          p[3 * k] * std::cos(a) - p[3 * k + 1] * std::sin(a) + out,
                                          p[3 * k] * std::sin(a) + p[3 * k + 1] * std::cos(a) - out,
                                          p[3 * k + 2] + out);
                            points += text;
                        }
                        return Shape("IndexedFaceSet { solid FALSE coord Coordinate { point [ " + points +
                                     "] } coordIndex [ 0 1 2 -1 ] }");
                    };
                    const std::string name = std::string("two triangles, ") + pair.what + ", turned " +
                                             std::to_string(degrees) + " degrees" + (out > 0.0 ? ", 100 out" : "");
                    text(name.c_str(), triangle(first) + triangle(pair.second));
                    rows.back().opens = pair.opens;
                }
            }
        }
    }
    // Copies of a triangle in one set, each shifted along its own side from the last by more
    // than the read's reach: the corners of each cut the others' sides into parts that three
    // faces and more run. By exact position the faces make one piece, and they open as one;
    // turned and written to nine digits, as one again from every save.
    {
        const struct {
            const char* what;
            int copies;
            double step, degrees;
            const char* opens;
        } shifted[] = {
            {"5 copies of a triangle, each 0.1 along its side from the last", 5, 0.1, 0, "1 shells, 1 holes"},
            {"30 copies of a triangle, each 0.01 along its side from the last", 30, 0.01, 0, "1 shells, 1 holes"},
            {"60 copies of a triangle, each 0.0011 along its side from the last", 60, 0.0011, 0,
             "1 shells, 4 holes"},
            {"5 copies of a triangle, each 0.1 along its side from the last, turned 30 degrees", 5, 0.1, 30,
             "1 shells, 1 holes"},
        };
        for (const auto& row : shifted) {
            text(row.what, Shape(vrmlkit::ShiftedCopies(row.copies, row.step, row.degrees)));
            rows.back().opens = row.opens;
            // Its saves opened again took 50 s of a shard under the sanitizers, which read
            // the same copies in VrmlTest.CopiesShiftedAlongTheirOwnSideOpenAsOnePiece.
            rows.back().releaseOnly = row.copies > 30;
        }
    }
    // Far out already, where a million more or a thousandth of the size would leave the thin
    // face without area.
    rows.push_back(TextRow("generated/a cube a million out along x with a thin face on a side",
                           kHeader + std::string(kThinFaceFarAlongX)));
    rows.back().opens = "1 shells, 0 holes, 14 faces";
    // A wire's faces, which no position shows, each at the origin, a million away and a
    // thousandth of its size.
    for (const auto& [name, body] : WireRows()) {
        text(name, body);
        text((std::string(name) + ", a million away").c_str(), Moved(body, 1e6, 1.0));
        text((std::string(name) + ", a thousandth of its size").c_str(), Moved(body, 0.0, 1e-3));
    }

    // .kw3 keeps what it holds: a wire's faces whatever its materials, and a transform in
    // the fewest digits that give its matrix back.
    const std::string cubeCorners =
        "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, 0 1 1, 1 1 1 ] }";
    const auto cubeLines = [&](const char* colour, const char* runs) {
        const std::string look = colour == nullptr
                                     ? ""
                                     : std::string(
                                           "appearance Appearance { material Material { "
                                           "diffuseColor ") +
                                           colour + " } } ";
        return "Shape { " + look + "geometry IndexedLineSet { " + cubeCorners + " coordIndex [ " +
               runs + " ] } }\n";
    };
    text("a line set of a cube's six loops with a material",
         cubeLines("1 0 0",
                   "0 2 3 1 0 -1 4 5 7 6 4 -1 0 1 5 4 0 -1 2 6 7 3 2 -1 0 4 6 2 0 -1 "
                   "1 3 7 5 1 -1"));
    text("line sets of a cube's loops, two with a material, two with another, two with none",
         cubeLines("1 0 0", "0 2 3 1 0 -1 4 5 7 6 4 -1") +
             cubeLines("0 0 1", "0 1 5 4 0 -1 2 6 7 3 2 -1") +
             cubeLines(nullptr, "0 4 6 2 0 -1 1 3 7 5 1 -1"));
    text("a line set of a cube's twelve edges with a material",
         cubeLines("1 0 0", "0 1 3 2 0 4 5 7 6 4 -1 1 5 -1 3 7 -1 2 6 -1"));
    text("a line set of a tree with a material",
         cubeLines("0 1 0", "0 1 -1 0 2 -1 0 4 -1 1 3 7 -1"));
    text("a cube turned by 0.5",
         "Transform { rotation 0 0 1 0.5 children " + CubeFaces(0, 0, 0, 1) + " }\n");
    // A unit cube a scale places far out, which the exports built on VRML97 move to its
    // place while they write it: the inverse of the placement took the translation's row
    // for a pivot and refused the scale over the translation as singular.
    for (const char* placement :
         {"translation 100000 0 0 scale 2 2 2", "translation 100000 0 0 scale 2 1 1",
          "translation 1000000 0 0 scale 0.5 0.5 0.5"}) {
        text((std::string("a cube under ") + placement).c_str(),
             "Transform { " + std::string(placement) + " children " + CubeFaces(0, 0, 0, 1) +
                 " }\n");
        rows.back().opens = "1 shells, 0 holes, 6 faces";
    }
    rows.push_back(TextRow("generated/a group sheared by 1e-6 in a double-precision file",
                           R"(<?xml version="1.0" encoding="UTF-8" ?>
<KWF3 precision="double">
	<Group x-axis="0.955336 0.29552 0" y-axis="-0.295521 0.955336 0" z-axis="0 0 1">
		<Shell Type="SS_POLYGON">
			<XYZ>0 0 0, 1 0 0, 0 1 0, 0 0 1</XYZ>
			<Faces><Face ix="0 2 1"/><Face ix="0 1 3"/><Face ix="0 3 2"/><Face ix="1 2 3"/></Faces>
		</Shell>
	</Group>
</KWF3>
)",
                           ".kw3"));
    return rows;
}

bool IsModelFile(const fs::path& path) {
    std::string name = path.filename().string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* ending : {".wrl", ".wrz", ".wrl.gz", ".kwf", ".kw3", ".dmd"}) {
        const std::string_view e(ending);
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            return true;
    }
    return false;
}

// What some of the scenes users met must open as, besides opening again as they opened:
// never with more openings than their faces have by exact position, and closed where the
// file's points close them but for a few millionths.
const std::pair<std::string_view, const char*> kScenesOpenAs[] = {
    // An LED part's cut of 105 triangles, 1 piece with 2 openings by exact position, with
    // the two borders of a narrow notch 8e-4 apart a few sides from the notch's tip.
    {"tests/formats/scenes/led_notch.wrl", "1 shells, 2 holes, 107 faces"},
    // The foot of an LED part's wall and the inner ring of its flange, 2 pieces with 2
    // openings by exact position, whose borders run side by side with each one's corners
    // within the tolerance of the other's sides: closed from where the borders meet, they
    // open as one piece with one opening, never as stretches closed with open ends.
    {"tests/formats/scenes/led_ring_crack.wrl", "1 shells, 1 holes, 77 faces"},
    // A rounded prism saved as .wrl with every point moved by up to 1e-5: a corner lies
    // 6.4e-6 from the end of a patch's border side, within a float's step of its line.
    {"tests/formats/scenes/jittered_rounded_prism.wrl", "1 shells, 0 holes, 192 faces"},
    // A cut of a dial panel's brick: sides that three faces run, and corners of the faces
    // round them a thousandth off their sides. The weld leaves one of the three alone on
    // such a side, and its shell, saved as a group of its own, opened again with the side
    // open to the corner beside it and one opening fewer.
    {"tests/formats/scenes/brick_crowded_sides.wrl", "2 shells, 3 holes, 53 faces"},
    // Another cut of the brick: a corner a thousandth off a side that three faces run, which
    // the first read sets in as the read of its save, finding the side open, does.
    {"tests/formats/scenes/brick_corner_beside_crowded_side.wrl", "3 shells, 3 holes, 18 faces"},
    // A long triangle of the same brick with corners of four small ones set into its long
    // side: turned with its group and rounded to floats, its division held needles the
    // read leaves out, and only a fan from its far corner, late in its outline, has none.
    // Divided, the triangle beside the needles took their corners, and the file opened
    // again saved other faces.
    {"tests/formats/scenes/brick_long_side.wrl", "2 shells, 2 holes, 7 faces"},
    // Two parts of a display module meeting at a slit 1e-5 wide: 1 piece with 2 openings by
    // exact position. The corner at the slit's end lies on a side of the face beside it,
    // which the export fanned from another corner, and the file opened again closed the
    // slit.
    {"tests/formats/scenes/corner_beside_corner.wrl", "1 shells, 2 holes, 8 faces"},
    // Two Shapes of a toroid part, 1 piece with 1 opening by exact position: a corner of
    // one lies 1e-6 off a corner of the other, which the read joins, and another corner
    // lies off a side that three faces run. Passed over wherever any join had moved a
    // position, the corner went into the side only when the save was opened again.
    {"tests/formats/scenes/toroid_join_beside_crowded_side.wrl", "1 shells, 0 holes, 5 faces"},
    // The whole panel (kReleaseOnlyScenes).
    {"tests/formats/scenes/dial_panel.wrl.gz", "449 shells, 834 holes"},
};

// Scenes too large for the sanitizers: a whole dial panel of 52,000 faces takes 30 s in the
// release build, its gzip forms saved once (RoundTrips), and many times that under the
// sanitizers. A long triangle of its brick, turned with its group, had a needle in its
// division that the read left out, so that its .wrl saved other faces at every save; the
// row of the triangle cut out with the faces beside it (brick_long_side.wrl) runs in both.
const std::string_view kReleaseOnlyScenes[] = {"tests/formats/scenes/dial_panel.wrl.gz"};

// The files of the project's fuzz corpora and failures and of the tests' data folders, by
// their paths in the checkout; the assimp models first.
std::vector<Row> FileRows() {
    std::vector<Row> rows;
    for (const char* model : {"Wuson.wrl", "MotionCaptureROM.WRL"})
        rows.push_back(FileRow(std::string("assimp/WRL/") + model,
                               std::string("/usr/share/assimp/models/WRL/") + model));
    const fs::path root(QORTEX_SOURCE_DIR);
    std::vector<std::string> found;
    for (const char* folder : {"fuzz", "tests"}) {
        std::error_code error;
        for (fs::recursive_directory_iterator it(root / folder, error), end; it != end && !error;
             it.increment(error)) {
            if (it->is_regular_file() && IsModelFile(it->path()))
                found.push_back(fs::relative(it->path(), root).string());
        }
    }
    std::sort(found.begin(), found.end());
    for (const std::string& f : found) {
        rows.push_back(FileRow(f, (root / f).string()));
        for (const auto& [scene, opens] : kScenesOpenAs) {
            if (f == scene) rows.back().opens = opens;
        }
        rows.back().releaseOnly = std::find(std::begin(kReleaseOnlyScenes), std::end(kReleaseOnlyScenes),
                                            std::string_view(f)) != std::end(kReleaseOnlyScenes);
    }
    // Files kept outside the checkout, for a look at models no test was tuned to.
    if (const char* extra = std::getenv("QORTEX_ROUNDTRIP_FILES"); extra != nullptr && *extra) {
        std::vector<std::string> more;
        std::error_code error;
        for (fs::recursive_directory_iterator it(extra, error), end; it != end && !error;
             it.increment(error)) {
            if (it->is_regular_file() && IsModelFile(it->path()))
                more.push_back(it->path().string());
        }
        std::sort(more.begin(), more.end());
        for (const std::string& f : more)
            rows.push_back(FileRow("extra/" + fs::relative(f, extra).string(), f));
    }
    return rows;
}

// Small shells far out: a cube (and a triangle) from a hundred-thousandth to one across, at
// the origin, ten thousand and a million out (along x, y and z alike), square to the axes
// and turned; placed by their positions, in a double-precision .kw3 file, or by a
// Transform over positions about its origin. Floats of positions as placed set the corners
// of the small ones on one another: the .wrl saves of a centimetre cube a million out
// opened as 8 triangles on 6 vertices, of a triangle a hundred-thousandth across as
// nothing, and of a thousandth cube ten thousand out not at all, every one of those saves
// answering success.
std::vector<Row> FarRows() {
    // A turn about (1, 1, 1) by half a radian, as a Transform gives it.
    const double angle = 0.5;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c, u = 1.0 / std::sqrt(3.0);
    const auto turned = [&](const Point& p) {
        const double dot = (p[0] + p[1] + p[2]) * u;
        const Point cross{u * (p[2] - p[1]), u * (p[0] - p[2]), u * (p[1] - p[0])};
        Point out;
        for (std::size_t k = 0; k < 3; ++k)
            out[k] = p[k] * c + cross[k] * s + u * dot * t;
        return out;
    };
    const auto number = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    struct Solid {
        const char* name;
        std::vector<Point> corners;
        const char* faces;  // index runs, each ended by -1
        const char* opens;
    };
    const std::vector<Solid> solids = {
        {"cube",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}},
         "0 2 3 1 -1 4 5 7 6 -1 0 1 5 4 -1 2 6 7 3 -1 0 4 6 2 -1 1 3 7 5 -1",
         "1 shells, 0 holes, 6 faces"},
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "0 1 2 -1", "1 shells, 1 holes, 2 faces"},
    };
    std::vector<Row> rows;
    for (const Solid& solid : solids) {
        for (const double size : {1e-5, 1e-3, 1e-2, 1.0}) {
            if (std::string_view(solid.name) == "triangle" && size > 1e-5) continue;
            for (const double distance : {0.0, 1e4, 1e6}) {
                for (const bool turn : {false, true}) {
                    const std::string name = std::string("generated/far: a ") + solid.name + " " +
                                             Number(size) + " across, " + Number(distance) +
                                             " out" + (turn ? ", turned" : "");
                    const Point at{distance, distance, distance};
                    // By its positions, in double precision.
                    std::string points;
                    for (const Point& corner : solid.corners) {
                        Point p{corner[0] * size, corner[1] * size, corner[2] * size};
                        if (turn) p = turned(p);
                        points += (points.empty() ? "" : ", ") + number(at[0] + p[0]) + " " +
                                  number(at[1] + p[1]) + " " + number(at[2] + p[2]);
                    }
                    std::string faces;
                    std::istringstream runs(solid.faces);
                    std::string run;
                    for (std::string index; runs >> index;) {
                        if (index != "-1") {
                            run += (run.empty() ? "" : " ") + index;
                            continue;
                        }
                        faces += "<Face ix=\"" + run + "\"/>";
                        run.clear();
                    }
                    rows.push_back(TextRow(name + ", by its positions",
                                           "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
                                           "<KWF3 precision=\"double\">\n<Shell Type=\"SS_POLYGON\">"
                                           "<XYZ>" + points + "</XYZ><Faces>" + faces +
                                               "</Faces></Shell>\n</KWF3>\n",
                                           ".kw3"));
                    rows.back().opens = solid.opens;
                    if (distance == 0.0) continue;
                    // By a Transform, its positions about the origin.
                    std::string local;
                    for (const Point& corner : solid.corners)
                        local += number(corner[0] * size) + " " + number(corner[1] * size) + " " +
                                 number(corner[2] * size) + ", ";
                    rows.push_back(TextRow(
                        name + ", by a Transform",
                        std::string(kHeader) + "Transform { translation " + number(distance) + " " +
                            number(distance) + " " + number(distance) +
                            (turn ? " rotation 1 1 1 0.5" : "") + " children " +
                            Shape("IndexedFaceSet { coord Coordinate { point [ " + local +
                                  "] } coordIndex [ " + solid.faces + " ] }") +
                            " }\n"));
                    rows.back().opens = solid.opens;
                }
            }
        }
    }
    return rows;
}

std::vector<Row> AllRows() {
    std::vector<Row> rows = FileRows();
    for (Row& r : GeneratedRows())
        rows.push_back(std::move(r));
    for (Row& r : TurnedGroupRows())
        rows.push_back(std::move(r));
    for (Row& r : FarRows())
        rows.push_back(std::move(r));
    return rows;
}

std::string TestName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return name + "_" + std::to_string(info.index);
}

// ---- the fixture ----------------------------------------------------------------------------

class RoundTripTest : public kw3kit::Kwf3Test {
  protected:
    static int Open(const std::string& path, std::string* reason) {
        return cmdkit::OpenModel(path, reason);
    }
    static int Save(const std::string& path, std::string* reason, int* leftOut) {
        return cmdkit::SaveModel(path, reason, leftOut);
    }

    static void Fresh() {
        hcMCmdInitModel fresh;
        fresh.Init();
        ASSERT_EQ(fresh.Execute(), 0);
    }

    // Rounded prisms of 1 x 1 x 2 side by side, each a polygon shell marked {0, -1} with
    // its rounded partner, made in one step.
    static void RoundedPrisms(int count) {
        std::vector<znShell*> shells;
        const int side = static_cast<int>(std::ceil(std::sqrt(count)));
        for (int i = 0; i < count; ++i) {
            roundtest::Mesh prism = roundtest::Cube();
            for (znVector& p : prism.points)
                p = znVector(p[0] * 0.5 + 3.0 * (i % side), p[1] * 0.5 + 3.0 * (i / side), p[2]);
            shells.push_back(Build(prism));
        }
        InStep([&] {
            for (znShell* shell : shells) {
                const std::int32_t values[2] = {0, -1};
                znAtDataPtr value(new znAtInt(ktModelingCommand::kPairShell));
                value->SetValues(values, 2);
                shell->SetAttr(value.Get(), 0);
            }
        });
        cmdkit::BareCommand command;
        command.Init();
        const ktElemList selection(shells.begin(), shells.end());
        command.SetSelection(&selection);
        command.OpenHistoryStep();
        command.MakePairShells(1);
        command.UnlinkPairShells();
        command.CloseHistoryStep();
    }

    // Shells of one triangle side by side, a unit apart.
    static void Triangles(int count) {
        const int side = static_cast<int>(std::ceil(std::sqrt(count)));
        for (int i = 0; i < count; ++i) {
            const double x = 2.0 * (i % side), y = 2.0 * (i / side);
            Build(roundtest::Mesh{{znVector(x, y, 0), znVector(x + 1, y, 0), znVector(x, y + 1, 0)},
                                  {{0, 1, 2}}});
        }
    }

    // A 9 x 9 grid of unit quads whose heights wave, its faces red and blue in turn and
    // every third of them textured, some edges sharp and some vertices half rounded,
    // rounded by Round Shell; each coordinate times scale, plus offset. Where the corners
    // of its border meet, its rounded surface meshes in pieces that meet on one point.
    static void RoundedGrid(double offset, double scale) {
        roundtest::Mesh grid = roundtest::Grid(9, 9);
        for (znVector& p : grid.points) {
            const double height = 0.3 * std::sin(1.3 * p[0]) * std::cos(0.7 * p[1]);
            p = znVector(p[0] * scale + offset, p[1] * scale + offset, height * scale + offset);
        }
        znShell* shell = Build(grid);
        InStep([&] {
            const auto material = [](const char* name, const znVector& diffuse) {
                const znVector grey(0.5, 0.5, 0.5), black(0, 0, 0);
                return Scene()->SetMaterial(
                    Model(), znMaterial(name, 0.25, &diffuse, &grey, 0.3, &black, 0.125), 0);
            };
            const int materials[2] = {material("Red", znVector(1, 0, 0)),
                                      material("Blue", znVector(0, 0, 1))};
            const std::string url = std::string("tex/brick.png") + '\0';
            const int texture = Scene()->SetTexture(
                Model(), znTexture("Brick", 257, 3, url.data(), static_cast<int>(url.size()), 1.0),
                0);
            int i = 0;
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next(), ++i) {
                Scene()->SetMaterialIndex(f, materials[i % 2]);
                if (i % 3 == 0) Scene()->SetTextureIndex(f, texture, 0);
            }
            i = 0;
            for (znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next(), ++i)
                if (i % 5 == 0) ShapeOps().SetEdgeRoundFactor(e->Curve(), 0.0);
            i = 0;
            for (znVertex* v = shell->VertexRing(); v != nullptr; v = v->Next(), ++i)
                if (i % 7 == 0) ShapeOps().SetVertexRoundFactor(v->Point(), 0.5);
        });
        hcMCmdRoundShell round;
        round.Init();
        const ktElemList selection{shell};
        round.SetSelection(&selection);
        ASSERT_EQ(round.Execute(), 0);
    }

    // Makes the row's model the current one; false, with why, when the row has none.
    bool Load(const Row& row, std::string* why) {
        if (!row.text.empty()) {
            const std::string path = File("row" + row.textEnding);
            testfiles::Spit(path, row.text);
            if (Open(path, why) != 0) return false;
        } else if (!row.path.empty()) {
            if (Open(row.path, why) != 0) return false;
        } else {
            Fresh();
            if (row.build == Build::kRoundedCube) RoundedCube();
            if (row.build == Build::kRoundedPrisms) RoundedPrisms(row.count);
            if (row.build == Build::kTriangles) Triangles(row.count);
            if (row.build == Build::kRoundedGrid) RoundedGrid(row.offset, row.scale);
        }
        return true;
    }

    // The model opened from a save (the current one) saved again, and where the column's
    // first save divides faces, opened and saved once more: from the column's settling save
    // on, a save gives the bytes of the one before. Saves that differ there are a fault of
    // the cell, named by where they first differ.
    void SavesAgain(const Column& column, const std::string& first, const std::string& stem,
                    Cell& cell) {
        std::vector<std::string> saves{first};
        for (int n = 2; n <= column.settles + 1; ++n) {
            std::string reason;
            if (n > 2 && Open(saves.back(), &reason) != 0) {
                cell.faults.push_back("save " + std::to_string(n - 1) +
                                      " answered success, Open refuses it: " + reason);
                break;
            }
            const std::string path = File(stem + ".save" + std::to_string(n) + column.ending);
            int named = 0;
            if (Save(path, &reason, &named) != 0 || !reason.empty()) {
                cell.faults.push_back("save " + std::to_string(n) + ", of the file opened again, "
                                      "refused: " + reason);
                break;
            }
            saves.push_back(path);
            // Equal bytes open as equal models, which save as those bytes again.
            const std::string differ = FirstDifference(saves[saves.size() - 2], path);
            if (differ.empty()) break;
            if (n > column.settles)
                cell.unsettled = "saves " + std::to_string(n - 1) + " and " + std::to_string(n) +
                                 " " + differ;
        }
        std::error_code ignored;
        for (std::size_t k = 1; k < saves.size(); ++k)
            fs::remove(saves[k], ignored);
    }

    // Saves the row's model under every Save As name, then opens each file again. A save
    // must leave the model as it was; one that does not is a fault of its cell, and the
    // row is loaded again for the next save, so that each saves the model as opened. With
    // savesAgain, each file opened is saved again until its bytes settle (SavesAgain).
    std::vector<Cell> RoundTrips(const Row& row, const std::string& stem, bool savesAgain = true) {
        struct Saved {
            Picture picture;
            std::string path;
            bool wholeShown = false;  // the file holds fewer shells than the model
            int leftOut = 0;          // shells the format cannot hold
            // For a .kw3 file in double precision, the model saved in single precision.
            std::string single;
        };
        std::vector<Cell> cells(std::size(kColumns));
        std::vector<Saved> saved(std::size(kColumns));
        const Picture model = PictureOf(*Model(), false);
        for (std::size_t i = 0; i < std::size(kColumns); ++i) {
            const Column& column = kColumns[i];
            Cell& cell = cells[i];
            saved[i].picture =
                PictureOf(*Model(), column.exchange, column.writes, &saved[i].leftOut);
            saved[i].wholeShown = saved[i].picture.shells != model.shells && saved[i].leftOut == 0;
            const std::string path = File(stem + column.ending);
            std::error_code ignored;
            fs::remove(path, ignored);
            std::string reason;
            int named = 0;
            const int status = Save(path, &reason, &named);
            const bool written = fs::exists(path);
            if (saved[i].leftOut > 0) {
                cell.shown.insert(Design::kShellsNamed);
                if (status == 0 && named != saved[i].leftOut)
                    cell.faults.push_back("the save left " + std::to_string(saved[i].leftOut) +
                                          " shells out and named " + std::to_string(named));
            }
            if (const std::string moved = Moved(model, PictureOf(*Model(), false)); !moved.empty()) {
                cell.faults.push_back("the save " + moved);
                std::string why;
                EXPECT_TRUE(Load(row, &why)) << why;
            }
            if (status != 0 || !reason.empty()) {
                cell.refused = true;
                cell.refusal = reason;
                if (reason.empty() || !refusal::InWords(reason))
                    cell.faults.push_back("save failed (" + std::to_string(status) +
                                          ") without words: \"" + reason + "\"");
                if (written) cell.faults.push_back("a refused save left a file");
                if (saved[i].picture.shells == 0 && column.exchange)
                    cell.shown.insert(Design::kNoShapeRefused);
                // A save is refused where the format holds none of the model's shells (no
                // shape, or only shells it names as left out), and where kRefused says so.
                if (saved[i].picture.shells > 0 && !Refusable(row.name, column.ending))
                    cell.faults.push_back("refused a model the format holds: " + reason);
            } else if (!written) {
                cell.faults.push_back("the save answered success and wrote nothing");
            } else {
                saved[i].path = path;
                // Of a model whose curves the picture does not hold (their end tangents
                // decide the precision too), only the rest could be judged.
                const std::optional<std::string> text = gzipkit::InflatedFile(path);
                if (std::string_view(column.ending) == ".kw3" &&
                    saved[i].picture.curvedEdges == 0 && text &&
                    text->find("<KWF3 precision=\"double\"") != std::string::npos) {
                    saved[i].single = File(stem + ".single.kw3");
                    try {
                        znFileKWF3::Write(Model()->GetShells(), saved[i].single.c_str(), 1,
                                          znFileKWF3::kSinglePrecision);
                    } catch (const znError&) {
                        saved[i].single.clear();
                    }
                }
            }
        }
        for (std::size_t i = 0; i < std::size(kColumns); ++i) {
            if (saved[i].path.empty()) continue;
            Cell& cell = cells[i];
            std::string reason;
            if (Open(saved[i].path, &reason) != 0) {
                cell.faults.push_back("the save answered success, Open refuses the file: " +
                                      reason);
            } else {
                const Picture opened = PictureOf(*Model(), false);
                Compare(saved[i].picture, opened, kColumns[i], cell);
                if (saved[i].wholeShown && saved[i].picture.shells == opened.shells)
                    cell.shown.insert(Design::kRoundedSurface);
                // A row too large for the sanitizers saves its gzip forms once: their text
                // is the .wrl's, whose saves settle or not alike, and each save of its
                // tessellation opened again takes a minute.
                const std::string_view ending = kColumns[i].ending;
                const bool gzipOfWrl = ending == ".wrz" || ending == ".wrl.gz";
                if (savesAgain && !(row.releaseOnly && gzipOfWrl))
                    SavesAgain(kColumns[i], saved[i].path, stem, cell);
            }
            if (!saved[i].single.empty() && Open(saved[i].single, &reason) == 0 &&
                SameBits(saved[i].picture, PictureOf(*Model(), false)))
                cell.faults.push_back(
                    "written in double precision, where single precision gives back every "
                    "position and placement bit for bit");
            std::error_code ignored;
            fs::remove(saved[i].path, ignored);
            if (!saved[i].single.empty()) fs::remove(saved[i].single, ignored);
        }
        return cells;
    }
};

class RoundTripTableTest : public RoundTripTest, public ::testing::WithParamInterface<Row> {};

TEST_P(RoundTripTableTest, EveryFormatGivesTheModelBackOrRefusesInWords) {
    const Row& row = GetParam();
#ifdef QORTEX_SANITIZED
    if (row.releaseOnly) GTEST_SKIP() << row.name << ": runs in the release build only";
#endif
    if (!row.path.empty() && !fs::exists(row.path))
        GTEST_SKIP() << row.name << ": not installed (package assimp-testmodels)";
    std::string why;
    if (!Load(row, &why)) {
        // A file may be refused for what it is; a model made for the table must open.
        if (!row.text.empty()) FAIL() << row.name << ": Open refuses it: " << why;
        GTEST_SKIP() << row.name << " is not a row: Open refuses it: " << why;
    }
    if (Model()->FirstShell() == nullptr && row.build != Build::kEmpty)
        GTEST_SKIP() << row.name << " is not a row: it opens with no shape";

    const bool noShape = Model()->FirstShell() == nullptr;
    const Picture opened = PictureOf(*Model(), false);
    {
        // A digest of the positions, to tell a change of how a file opens at a glance.
        std::vector<Point> sorted = opened.points;
        std::sort(sorted.begin(), sorted.end());
        std::uint64_t digest = 1469598103934665603ull;
        for (const Point& p : sorted)
            for (const double c : p) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &c, sizeof bits);
                digest = (digest ^ bits) * 1099511628211ull;
            }
        std::printf("[ opened   ] %s: %d shells, %d faces, %d vertices, %d triangles, "
                    "%d holes, %d shells without area, positions %016llx\n",
                    row.name.c_str(), opened.shells, opened.faces, opened.vertices,
                    opened.triangles, opened.holes, opened.shellsWithoutArea,
                    static_cast<unsigned long long>(digest));
    }
    // A face without area is no face of the model: no shell of them opens.
    EXPECT_EQ(opened.shellsWithoutArea, 0) << row.name;
    if (!row.opens.empty()) {
        std::string opens =
            std::to_string(opened.shells) + " shells, " + std::to_string(opened.holes) + " holes";
        if (row.opens.find("faces") != std::string::npos)
            opens += ", " + std::to_string(opened.faces) + " faces";
        EXPECT_EQ(opens, row.opens) << row.name;
    }
    const std::vector<Cell> cells = RoundTrips(row, "cell");
    int matched = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Column& column = kColumns[i];
        const Cell& cell = cells[i];
        if (!cell.unsettled.empty())
            ADD_FAILURE() << row.name << " as " << column.ending << ": " << cell.unsettled;
        const std::string what = Describe(cell);
        if (cell.faults.empty()) {
            ++matched;
            if (cell.refused)
                std::printf("[ refused  ] %s as %s: %s\n", row.name.c_str(), column.ending,
                            cell.refusal.c_str());
            if (noShape && column.exchange) {
                EXPECT_TRUE(cell.refused && Allows(Design::kNoShapeRefused, column.ending))
                    << column.ending << ": a model with no shape is not refused";
            }
            continue;
        }
        if (const Refused* known = ReopensOtherwise(row.name, column.ending)) {
            std::printf("[ known    ] %s as %s: a fault not mended yet (%s): %s\n",
                        row.name.c_str(), column.ending, known->reason, what.c_str());
            continue;
        }
        ADD_FAILURE() << row.name << " as " << column.ending << ": " << what;
    }
    std::printf("[ row      ] %s: %d of %zu formats match or refuse in words\n", row.name.c_str(),
                matched, std::size(kColumns));
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundTripTableTest, ::testing::ValuesIn(AllRows()), TestName);

// Each refusal listed in kRefused happens, in words and leaving no file; one that no longer
// happens goes off the list.
TEST_F(RoundTripTest, EveryListedRefusalHappens) {
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(std::string(r.row) + ": " + r.reason);
        const Row row = FileRow(r.row, std::string(QORTEX_SOURCE_DIR) + "/" + r.row);
        std::string why;
        ASSERT_TRUE(Load(row, &why)) << why;
        std::istringstream endings(r.formats);
        for (std::string ending; endings >> ending;) {
            const std::string path = File("listed" + ending);
            std::string reason;
            int named = 0;
            EXPECT_NE(Save(path, &reason, &named), 0) << ending;
            EXPECT_TRUE(refusal::InWords(reason)) << ending << ": " << reason;
            EXPECT_FALSE(fs::exists(path)) << ending;
        }
    }
}

// Each change listed in kByDesign happens, in a model that shows it; a change that no
// longer happens goes off the list.
TEST_F(RoundTripTest, WhatAFormatChangesByDesignHappens) {
    struct Case {
        Design change;
        Row row;
    };
    const std::vector<Case> cases = {
        {Design::kCentrePoints, TextRow("cube", kHeader + CubeFaces(0, 0, 0, 1))},
        {Design::kRoundedSurface, BuiltRow("rounded cube", Build::kRoundedCube)},
        {Design::kCurvesAsPolylines,
         FileRow("arches", QORTEX_SOURCE_DIR "/tests/ZnBase0/history/files/arches.dmd")},
        {Design::kNoShapeRefused, BuiltRow("no shape", Build::kEmpty)},
        {Design::kFaceOrder, TextRow("three faces of one shell in red, blue and red",
                                     std::string(kHeader) + kRedBlueRed)},
        {Design::kShellsNamed,
         FileRow("curve shells", QORTEX_SOURCE_DIR "/fuzz/kw3_corpus/curve_shells.kw3")},
        {Design::kSideOfNoLength,
         FileRow("side of no length",
                 QORTEX_SOURCE_DIR "/tests/formats/scenes/side_of_no_length.kw3")},
    };
    for (const ByDesign& d : kByDesign) {
        const auto c = std::find_if(cases.begin(), cases.end(),
                                    [&](const Case& k) { return k.change == d.change; });
        ASSERT_NE(c, cases.end()) << d.reason;
        std::string why;
        ASSERT_TRUE(Load(c->row, &why)) << why;
        const std::vector<Cell> cells = RoundTrips(c->row, "design", false);
        bool anywhere = false;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Column& column = kColumns[i];
            const Cell& cell = cells[i];
            SCOPED_TRACE(std::string(d.reason) + ", " + c->row.name + " as " + column.ending);
            const bool shown = cell.shown.count(d.change) != 0;
            anywhere = anywhere || shown;
            if (!Allows(d.change, column.ending)) {
                EXPECT_FALSE(shown);
                continue;
            }
            EXPECT_TRUE(cell.faults.empty()) << Describe(cell);
            EXPECT_TRUE(shown);
        }
        EXPECT_TRUE(anywhere) << "no format shows it: take it off kByDesign";
    }
}

}  // namespace
