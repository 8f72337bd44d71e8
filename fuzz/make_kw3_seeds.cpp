// Writes seeds of the KWF3 fuzz target with the KWF3 writer itself, as plain files: a
// named cube with its settings, a frame whose top and bottom have holes, a Zentrac shell
// and a Gregory shell in double precision at scale 2, a shell named in Japanese (declared
// Shift_JIS) with texture coordinates and faces without a surface around one vertex, a
// shell whose edges the writer has to split (its inserted vertices marked temporary), a
// cube with edge, half-edge, vertex and shell round factors beside its rounded partner
// with Bezier edges, curve shells (a polyline chain, a Bezier loop, a lone vertex), and a
// cube in a group with all five scene tables (removed entries, names in Japanese,
// embedded images and a link string as Binary payloads, references from the shell, the
// group, an edge and a vertex), a cube with two textures laid on with corner coordinates,
// a texture transform and a projection, and a cube with curve and surface components
// (written by hand: the writer of this level cannot write them).
// Usage: zn_fuzz_make_kw3_seeds <output directory>
// The checked-in corpus also keeps files this program does not write (an empty document,
// groups written by hand).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "CurveShellKit.h"
#include "XmlEnvironment.h"
#include "XmlPlatform.h"
#include "znArray.h"
#include "znEdge.h"
#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHalfEdge.h"
#include "znHstOp.h"
#include "znLibProvider0.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znOp0Registry.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

using Faces = std::vector<std::vector<int>>;

// A shell of the current model from corner positions and loops, counter-clockwise seen
// from outside; inside the open step.
znShell* Generate(const std::vector<znVector>& points, const Faces& faces) {
    znPolygon set;
    for (const znVector& p : points)
        set.Points().Append(p);
    for (const std::vector<int>& face : faces) {
        for (const int i : face)
            set.PointRuns().Append(i);
        set.PointRuns().Append(-1);
    }
    const znArray<znSs*> made =
        zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, 0, znIndexOut::None());
    return made.Size() > 0 ? made[0]->Shell() : nullptr;
}

// The cube [0, 1]^3 moved by offset.
znShell* Cube(const znVector& offset) {
    std::vector<znVector> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(znVector((i >> 2) & 1, (i >> 1) & 1, i & 1) + offset);
    return Generate(
        points,
        {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}});
}

// Builds shells into a model with a history, in one step, and writes them all.
int WriteSeed(const std::string& path, int doublePrecision, double scale,
              const std::function<void(znModel*)>& build) {
    znModel* model = zn_World->Euler()->CreateModel(1);
    zn_World->Euler()->SetCurrentModel(model);
    int failures = 0;
    try {
        zn_World->HistoryOps()->Open(model, 0);
        build(model);
        zn_World->HistoryOps()->Close(model);
        if (scale != 1.0) model->SetScale(scale);
        znFileKWF3::Write(model->GetShells(), path.c_str(), 1, doublePrecision);
    } catch (const znError& e) {
        std::fprintf(stderr, "%s: %s %s:%d\n", path.c_str(), e.Name() ? e.Name() : "?", e.File(),
                     e.Line());
        ++failures;
    }
    zn_World->Euler()->SetCurrentModel(nullptr);
    zn_World->Euler()->DeleteModel(model, nullptr);
    return failures;
}

int WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) != 0 || !written ? 1 : 0;
}

// Curve and surface components, which the writer of this level cannot write: a cube
// whose faces carry surface components of each form and whose edges carry curve
// components, written by hand.
int WriteComponentsSeed(const std::string& path) {
    std::string text = "<KWF3><Shell Type=\"SS_GREGORY\"><XYZ>";
    for (int i = 0; i < 8; ++i)
        text += std::to_string((i >> 2) & 1) + " " + std::to_string((i >> 1) & 1) + " " +
                std::to_string(i & 1) + ",\n";
    text += "0.5 0 0.2, 0 0 1, 1 0 0</XYZ><Faces>"
            "<Face ix=\"0 1 3 2\"><SfCmp P=\"0\" dPdu=\"9\" dPdv=\"10\"/></Face>"
            "<Face ix=\"4 6 7 5\"><SfCmp u=\"0.5\" v=\"0.25 0.75\"/></Face>"
            "<Face ix=\"0 4 5 1\"><SfCmp P=\"0 4\" dPdu=\"10 10\" dPdv=\"9\"/></Face>"
            "<Face ix=\"2 3 7 6\"><SfCmp P=\"2 3 7 6\" dPduv=\"8 8 8 8\"/></Face>"
            "<Face ix=\"0 2 6 4\"/><Face ix=\"1 5 7 3\"/></Faces>"
            "<Edges><Edge ix=\"0 4\"><CvCmp P=\"8\" t=\"0.5\" dPdt=\"10 10 10\"/></Edge>"
            "<Edge ix=\"1 5\"><CvCmp/></Edge></Edges></Shell></KWF3>\n";
    return WriteText(path, text);
}

// A square frame of height 1, [0, 3]^2 with the hole [1, 2]^2, whose top and bottom are
// faces with a hole: given as the text a file would hold, read, and written again.
int WriteFrameSeed(const std::string& path) {
    const double xy[8][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {2, 1}, {2, 2}, {1, 2}};
    std::string text = "<KWF3><Shell Type=\"SS_POLYGON\" Id=\"frame\"><XYZ>";
    for (int z = 0; z < 2; ++z)
        for (const auto& p : xy)
            text += std::to_string(static_cast<int>(p[0])) + " " +
                    std::to_string(static_cast<int>(p[1])) + " " + std::to_string(z) + "\n";
    text += "</XYZ><Faces><Face ix=\"8 9 10 11 -1 12 15 14 13\"/><Face ix=\"0 3 2 1 -1 4 5 6 7\"/>";
    for (int a = 0; a < 4; ++a) {
        const int b = (a + 1) % 4;
        text += "<Face ix=\"" + std::to_string(a) + " " + std::to_string(b) + " " +
                std::to_string(b + 8) + " " + std::to_string(a + 8) + "\"/>";
        text += "<Face ix=\"" + std::to_string(b + 4) + " " + std::to_string(a + 4) + " " +
                std::to_string(a + 12) + " " + std::to_string(b + 12) + "\"/>";
    }
    text += "</Faces></Shell></KWF3>\n";
    if (WriteText(path, text) != 0) return 1;
    try {
        znModel* model = znFileKWF3::Read(nullptr, path.c_str(), 0, nullptr, nullptr, nullptr);
        znFileKWF3::Write(model->GetShells(), path.c_str(), 1, 0);
        zn_World->Euler()->DeleteModel(model, nullptr);
    } catch (const znError& e) {
        std::fprintf(stderr, "%s: %s %s:%d\n", path.c_str(), e.Name() ? e.Name() : "?", e.File(),
                     e.Line());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    if (znWorld::Initialize(zn_LibProvider0, zn_Op0Registry) != 0) return 1;
    int failures = 0;
    {
        const XmlPlatformUse library;
        if (znInstallSceneAttrModule(zn_World) == nullptr) return 1;
        auto* environment = new XmlEnvironment();
        if (zn_World->RegisterModule(environment) != 0) return 1;
        environment->SetEncoding("Shift_JIS");
        const std::string dir = argv[1];
        znSsOp& ops = *zn_World->SurfaceShapeOps();

        failures += WriteSeed(dir + "/cube.kw3", 0, 1.0, [](znModel*) {
            znShell* cube = Cube(znVector(0, 0, 0));
            Scene()->SetUserID(cube, "cube");
            Scene()->SetCreaseAngle(cube, 0.5);
            Scene()->SetTessMode(cube, 2, 4, 0.01);
        });
        failures += WriteSeed(dir + "/zentrac_gregory_double.kw3", 1, 2.0, [&](znModel*) {
            znShell* zentrac = Cube(znVector(0, 0, 0));
            ops.SetShellRoundFactor(zentrac->SurfaceSet(), 0.4, 1);
            Scene()->SetVisibilityOff(zentrac, 1);
            znShell* gregory = Cube(znVector(2, 0, 0.1234567));
            ops.SetShellRoundFactor(gregory->SurfaceSet(), -0.25, 0);
            ops.RoundShell(gregory->SurfaceSet());
        });
        failures += WriteSeed(dir + "/japanese_textured.kw3", 0, 1.0, [](znModel* model) {
            // "立方体"
            const std::vector<znVector> octahedron = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
            znShell* shell = Generate(octahedron, {{0, 2, 4},
                                                   {2, 1, 4},
                                                   {1, 3, 4},
                                                   {3, 0, 4},
                                                   {2, 0, 5},
                                                   {1, 2, 5},
                                                   {3, 1, 5},
                                                   {0, 3, 5}});
            Scene()->SetUserID(shell, "\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93");
            std::vector<znFace*> faces;
            for (znFace* f = shell->FaceRing(); f != nullptr; f = f->Next())
                faces.push_back(f);
            const znTexture texture("wood", 0x100, 0, "wood.png", -1, 1.0);
            const int index = Scene()->SetTexture(model, texture, 0);
            Scene()->SetTextureIndex(faces[0], index, 0);
            znHalfEdge* h = faces[0]->OuterLoop()->FirstHalfEdge();
            const double uv[3][2] = {{0, 0}, {1, 0}, {0.5, 1}};
            for (const auto& c : uv) {
                Scene()->SetTexCoord(h, znVector(c[0], c[1], 0.0));
                h = h->Next();
            }
            // Two faces opposite at the top vertex lose their surfaces: the border passes
            // that vertex twice, and the file carries the faces.
            zn_World->Euler()->DetachSurface(faces[faces.size() - 1]);
            zn_World->Euler()->DetachSurface(faces[faces.size() - 3]);
        });
        failures += WriteSeed(dir + "/split_edges.kw3", 0, 1.0, [](znModel*) {
            znShell* closed = Cube(znVector(0, 0, 0));
            znHalfEdge* h = closed->FaceRing()->OuterLoop()->FirstHalfEdge();
            zn_World->Euler()->Mef(h, h, nullptr);
            znShell* twice = Cube(znVector(2, 0, 0));
            h = twice->FaceRing()->OuterLoop()->FirstHalfEdge();
            zn_World->Euler()->Mef(h, h->Next(), nullptr);
        });
        failures += WriteSeed(dir + "/round_factors.kw3", 0, 1.0, [&](znModel*) {
            znShell* cube = Cube(znVector(0, 0, 0));
            znEdge* e = cube->EdgeRing();
            ops.SetShellRoundFactor(cube->SurfaceSet(), 0.3, 0);
            ops.SetEdgeRoundFactor(e->Curve(), 0.0);
            ops.SetEdgeRoundFactor(e->Next()->Curve(), 0.5);
            ops.SetHalfEdgeRoundFactor(e->Next()->Next()->Curve(), 1, znVector(0.1, 0.8, 0.1));
            ops.SetHalfEdgeRoundFactor(e->Next()->Next()->Curve(), 2, znVector(0.2, 0.6, 0.2));
            ops.SetVertexRoundFactor(cube->VertexRing()->Point(), 0.25);
            // Its rounded partner, no longer linked: a Gregory shell with Bezier edges.
            znSs* copy = ops.CopyShell(cube->SurfaceSet());
            ops.RoundShell(copy);
            ops.LinkRoundShell(cube->SurfaceSet(), copy);
            ops.UnlinkRoundShell(cube->SurfaceSet());
        });
        failures += WriteSeed(dir + "/curve_shells.kw3", 0, 1.0, [](znModel*) {
            curvekit::SquareCurveShell(0, {0, 1, 2, 3, -1});
            curvekit::ArchEdges(curvekit::SquareCurveShell(1, {0, 1, 2, 0, -1}), 0.5, 0.0);
            znPoint at;
            at.SetPosition(znVector(2, 2, 2), 0.0);
            zn_World->Euler()->MakeCs(0, &at);
        });
        failures += WriteFrameSeed(dir + "/frame.kw3");
        failures += WriteComponentsSeed(dir + "/components.kw3");
        failures += WriteSeed(dir + "/textured_mapping.kw3", 0, 1.0, [](znModel* model) {
            znShell* cube = Cube(znVector(0, 0, 0));
            const znVector red(1, 0, 0);
            const znVector black(0, 0, 0);
            const int steel =
                Scene()->SetMaterial(model, znMaterial("steel", 0.2, &red, &black, 0.2, &black, 0), 0);
            const int wood =
                Scene()->SetTexture(model, znTexture("wood", 0x100, 0, "wood.png", -1, 1.0), 0);
            const int stone =
                Scene()->SetTexture(model, znTexture("stone", 0x100, 0, "stone.png", -1, 1.0), 0);
            std::vector<znFace*> faces;
            for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next())
                faces.push_back(f);
            // Three faces with coordinates at their corners, one of them each-face with a
            // transform of its own; two with a projection; one bare of texture.
            for (std::size_t k = 0; k < 3; ++k) {
                Scene()->SetMaterialIndex(faces[k], steel);
                Scene()->SetTextureIndex(faces[k], wood, k == 2 ? 1 : 0);
                const double uv[4][2] = {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};
                znHalfEdge* h = faces[k]->OuterLoop()->FirstHalfEdge();
                for (const auto& c : uv) {
                    Scene()->SetTexCoord(h, znVector(c[0] + 0.5 * static_cast<double>(k & 1),
                                                    c[1], 0.0));
                    h = h->Next();
                }
            }
            znMatrix own;
            own.Translate(znVector(-0.5, -0.5, 0));
            own.Scale3(2, 0.5, 1);
            own.Rotate(znVector(0, 0, 1), -0.75);
            own.Translate(znVector(0.5, 0.5, 0));
            own.Translate(znVector(0.1, 0.2, 0));
            const znVector centre(0.5, 0.5, 0);
            Scene()->SetTextureTransform(faces[2], own, &centre);
            znMatrix cylinder;
            cylinder.Rotate(znVector(1, 0, 0), 0.5);
            cylinder.Translate(znVector(0.5, 0.5, 0));
            cylinder.SetKind(3);
            for (std::size_t k = 3; k < 5; ++k) {
                Scene()->SetTextureIndex(faces[k], stone, 0);
                Scene()->SetTextureProjection(faces[k], cylinder);
            }
        });
        failures += WriteSeed(dir + "/tables.kw3", 0, 1.0, [](znModel* model) {
            znShell* cube = Cube(znVector(0, 0, 0));
            const znVector red(1, 0, 0);
            const znVector black(0, 0, 0);
            // "鋼"
            Scene()->SetMaterial(model, znMaterial("\xE9\x8B\xBC", 0.5, &red, &black, 0.2, &black, 0.1),
                                0);
            Scene()->SetMaterial(model, znMaterial("gone", 0.2, &red, &black, 0.2, &black, 0.0), 0);
            Scene()->SetMaterial(model, znMaterial(nullptr, 0.2, &red, &red, 0.2, &black, 0.0), 0);
            Scene()->RemoveMaterial(model, 2);
            const unsigned char image[] = {'B', 'M', 0, 1, 2, 3, 250, 251, 252};
            Scene()->SetTexture(model, znTexture("wood", 0x2103, 1, "img/wood.bmp", -1, 0.5), 0);
            Scene()->SetTexture(model, znTexture("bmp", 3, 2, image, 9, 1.0), 0);
            const std::string note("two\nlines\0", 11);
            Scene()->SetLink(model, znXmlLink("help", 3, "http://host/help", note.data(), -1, 11), 0);
            Scene()->SetLink(model, znXmlLink(nullptr, 2, "page.html", nullptr, -1, 0), 0);
            znCamera camera;
            camera.SetName("front");
            camera.position = znVector(0, -5, 1);
            Scene()->SetCamera(model, camera, 0);
            Scene()->SetCamera(model, znCamera(), 0);
            Scene()->SetCamera(model, znCamera(), 0);
            Scene()->RemoveCamera(model, 2);
            Scene()->SetCurrentCamera(model, 3);
            const znVector at(1, 2, 3);
            const znVector axis(0, 1, 0);
            Scene()->SetLight(model, znLight("sun", 0x100, nullptr, &axis, 0.5, 0.1, nullptr, 0.8,
                                            nullptr, 100, 1.5, 0.75), 0);
            Scene()->SetLight(model, znLight("spot", 0x102, &at, &axis, 1, 0, nullptr, 1, nullptr,
                                            50, 0.5, 0.25), 0);
            Scene()->SetLinkIndex(cube, 1);
            Scene()->SetLinkPos(cube, znVector(0.5, 0.5, 1));
            znGroup* group = zn_World->GroupOps()->CreateGroup();
            zn_World->GroupOps()->AddShell(group, cube);
            Scene()->SetLinkIndex(group, 2);
            Scene()->SetMaterialIndex(cube->EdgeRing(), 3);
            Scene()->SetLinkIndex(cube->VertexRing(), 1);
            for (znFace* f = cube->FaceRing(); f != nullptr; f = f->Next()) {
                Scene()->SetMaterialIndex(f, 1);
                Scene()->SetTextureIndex(f, 2, 0);
            }
        });
    }
    znWorld::Release();
    return failures == 0 ? 0 : 1;
}
