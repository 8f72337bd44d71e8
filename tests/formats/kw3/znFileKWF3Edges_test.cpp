// KWF3 edges, vertices, rounding data and link positions of surface shells: what the
// writer leaves out and what it writes, how a read puts each factor back on the element
// it belongs to (also on an edge that reads back running the other way), the vertices
// the writer inserted taken out again, and the input a reader must refuse.
#include <gtest/gtest.h>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "ExchangeDump.h"
#include "Kwf3Kit.h"
#include "Kwf3ShellKit.h"
#include "RemeshMeshes.h"
#include "znAtData.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3.h"
#include "znGroup.h"
#include "znGrpOp.h"
#include "znHalfEdge.h"
#include "znKWF3Document.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShape.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znTextCodec.h"
#include "znVertex.h"

namespace {

using kw3kit::AttributesOf;

class KWF3EdgesTest : public kw3kit::Kwf3FileTest {};

// The cube of Kwf3ShellKit.h with points after its corners (its extra points).
kw3kit::ShellText CubeWith(const std::vector<znVector>& extra) {
    kw3kit::ShellText cube = kw3kit::HandCube();
    cube.points.insert(cube.points.end(), extra.begin(), extra.end());
    return cube;
}

// The cube with a vertex 8 at (0.5, 0, 0) on its edge from 0 to 4, as a writer that split
// that edge gives it.
kw3kit::ShellText SplitCube() {
    kw3kit::ShellText cube = CubeWith({znVector(0.5, 0, 0)});
    cube.faces[2] = {{0, 8, 4, 5, 1}};
    cube.faces[4] = {{0, 2, 6, 4, 8}};
    return cube;
}

std::string Document(const kw3kit::ShellText& shell, const std::string& type,
                     const std::string& parts, bool doublePrecision = true) {
    return kw3kit::DocumentText(kw3kit::ShellElement(shell, "Type=\"" + type + "\"", "", parts),
                                doublePrecision ? "precision=\"double\"" : "");
}

bool Contains(const std::vector<std::string>& all, const std::string& part) {
    for (const std::string& s : all) {
        if (s.find(part) != std::string::npos) return true;
    }
    return false;
}

// A link position goes out on every element that has one, link or no link, and is read
// only where the element's references give it a link: a document without links brings
// none back. What it holds is three numbers; the ones missing read 0.
TEST_F(KWF3EdgesTest, LinkPositionsAreWrittenButReadOnlyForALinkedElement) {
    znShell* cube = Build(roundtest::Cube());
    InStep([&] {
        znGroup* group = zn_World->GroupOps()->CreateGroup();
        zn_World->GroupOps()->AddShell(group, cube);
        Scene()->SetLinkPos(group, znVector(1, 2, 3));
        Scene()->SetLinkPos(cube, znVector(4, 5, 6));
        Scene()->SetLinkPos(cube->FaceRing(), znVector(7, 8, 0.1234567));
        // An edge and a vertex written for their factors; those that carry nothing else
        // stay out whatever their position.
        Scene()->SetLinkPos(cube->EdgeRing(), znVector(-1, 0, 0));
        zn_World->SurfaceShapeOps()->SetEdgeRoundFactor(cube->EdgeRing()->Curve(), 0.5);
        Scene()->SetLinkPos(cube->EdgeRing()->Next(), znVector(-2, 0, 0));
        Scene()->SetLinkPos(cube->VertexRing(), znVector(-3, 0, 0));
        zn_World->SurfaceShapeOps()->SetVertexRoundFactor(cube->VertexRing()->Point(), 0.5);
        Scene()->SetLinkPos(cube->VertexRing()->Next(), znVector(-4, 0, 0));
    });
    const std::string text = WriteText(Model());
    EXPECT_TRUE(Contains(kw3kit::ElementAttributes(text, u"Group"), "linkPos=\"1 2 3\""));
    EXPECT_TRUE(Contains(kw3kit::ElementAttributes(text, u"Shell"), "linkPos=\"4 5 6\""));
    EXPECT_TRUE(Contains(kw3kit::ElementAttributes(text, u"Face"), "linkPos=\"7 8 0.123457\""));
    const std::vector<std::string> edges = kw3kit::ElementAttributes(text, u"Edge");
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_NE(edges[0].find("linkPos=\"-1 0 0\""), std::string::npos) << edges[0];
    const std::vector<std::string> vertices = kw3kit::ElementAttributes(text, u"Vtx");
    ASSERT_EQ(vertices.size(), 1u);
    EXPECT_NE(vertices[0].find("linkPos=\"-3 0 0\""), std::string::npos) << vertices[0];
    EXPECT_TRUE(Contains(kw3kit::ElementAttributes(WriteText(Model(), 1), u"Face"),
                         "linkPos=\"7 8 0.1234567\""));

    const std::string read = exchange::Dump(*ReadText(text));
    EXPECT_EQ(read.find("LnkPos"), std::string::npos) << read;

    const auto document = znKWF3::Document::Parse("<E linkPos=\"0.5 2\"/>");
    znFileKWF3Read reader;
    InStep([&] { reader.ReadLinkPos(document->Dom()->getDocumentElement(), cube); });
    znVector position;
    ASSERT_EQ(Scene()->GetLinkPos(cube, &position), 1);
    EXPECT_EQ(kw3kit::Number(position[0]) + " " + kw3kit::Number(position[1]) + " " +
                  kw3kit::Number(position[2]),
              "0.5 2 0");
}

// The edge of the model between the vertices at a and b, either way; null when none.
znEdge* EdgeBetween(const znModel* model, const znVector& a, const znVector& b) {
    for (const znShell* s = model->FirstShell(); s != nullptr; s = s->Next()) {
        for (znEdge* e = s->EdgeRing(); e != nullptr; e = e->Next()) {
            const znVector& p = e->FirstHalfEdge()->Vertex()->Position();
            const znVector& q = e->SecondHalfEdge()->Vertex()->Position();
            if (((p - a).IsZero(1e-12) != 0 && (q - b).IsZero(1e-12) != 0) ||
                ((p - b).IsZero(1e-12) != 0 && (q - a).IsZero(1e-12) != 0))
                return e;
        }
    }
    return nullptr;
}

std::string Text(const znVector& v) {
    return kw3kit::Number(v[0]) + " " + kw3kit::Number(v[1]) + " " + kw3kit::Number(v[2]);
}

// The half-edge round factor as text, "-" when absent.
std::string HalfEdgeFactor(const znHalfEdge* h) {
    const znAtDataPtr value = h->GetAttr("H@RndFact");
    if (!value || value->Count() != 1) return "-";
    return Text(static_cast<const znVector*>(value->Data())[0]);
}

// An Edge names its first ix vertex where its curve and SRnd begin; the builder decides
// which way the edge runs. The same edge written from either end reads back with each
// half-edge factor at its own vertex and the Bezier along the edge, so both texts give
// one model (one of them reads against the edge's direction, whichever that is).
TEST_F(KWF3EdgesTest, AnEdgeReadRunningTheOtherWayKeepsItsFactorsAndItsShape) {
    // From (0, 0, 0) to (1, 0, 0) the tangents are (2, 0, 1) and (1, 0, -2): control points
    // (0, 0, 0), (2/3, 0, 1/3), (2/3, 0, 2/3), (1, 0, 0). From the other end they are
    // (-1, 0, 2) and (-2, 0, -1).
    const std::string texts[] = {
        Document(CubeWith({{2, 0, 1}, {1, 0, -2}}), "SS_GREGORY",
                 "<Edges><Edge ix=\"0 4\" vec=\"8 9\" SRnd=\"0.25 0.5 0.75\" "
                 "ERnd=\"0.5 0.25 0\"/></Edges>"),
        Document(CubeWith({{-1, 0, 2}, {-2, 0, -1}}), "SS_GREGORY",
                 "<Edges><Edge ix=\"4 0\" vec=\"8 9\" SRnd=\"0.5 0.25 0\" "
                 "ERnd=\"0.25 0.5 0.75\"/></Edges>"),
    };
    const znVector origin(0, 0, 0);
    std::vector<std::string> dumps;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        znModel* model = ReadText(text);
        znEdge* edge = EdgeBetween(model, origin, znVector(1, 0, 0));
        ASSERT_NE(edge, nullptr);
        const bool fromOrigin = (edge->FirstHalfEdge()->Vertex()->Position() - origin).IsZero(0.0);
        const znHalfEdge* atOrigin = fromOrigin ? edge->FirstHalfEdge() : edge->SecondHalfEdge();
        const znHalfEdge* atEnd = fromOrigin ? edge->SecondHalfEdge() : edge->FirstHalfEdge();
        EXPECT_EQ(HalfEdgeFactor(atOrigin), "0.25 0.5 0.75");
        EXPECT_EQ(HalfEdgeFactor(atEnd), "0.5 0.25 0");
        // A quarter of the way along the edge: B(1/4) from the origin, B(3/4) from the
        // other end.
        znVector quarter;
        edge->Curve()->Evaluate(0.25, &quarter, nullptr, nullptr);
        EXPECT_EQ(Text(quarter), fromOrigin ? Text(znVector(25.0 / 64, 0, 15.0 / 64))
                                            : Text(znVector(51.0 / 64, 0, 21.0 / 64)));
        dumps.push_back(exchange::Dump(*model, exchange::DoublePrecision()));
        EXPECT_EQ(topo::CheckStructure(*model), "");
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_NE(dumps[0].find("bezier"), std::string::npos) << dumps[0];
}

// Edges and vertices that name what the shell does not have are refused with a format
// error and everything as it was, read into the model and into no model; never a read
// outside a list. The rest reads as the format says: a temporary vertex named twice goes
// once, a half-edge factor of two numbers takes 0 for the third.
TEST_F(KWF3EdgesTest, BadEdgesAndVerticesAreRefusedOrReadAsTheFormatSays) {
    Build(roundtest::Cube());
    const kw3kit::ShellText gregory = CubeWith({{0, 0, 1}, {0, 0, -1}});
    struct Case {
        const char* name;
        std::string text;
        const std::type_info* error;  // null: read, giving the counts and factors below
        const char* read = "";
    };
    const Case cases[] = {
        {"an ix beyond the points",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 99\" WRnd=\"0.5\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"an ix among the extra points",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 8\" WRnd=\"0.5\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"a negative ix",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"-1 0\" WRnd=\"0.5\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"an ix pair no edge joins",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 7\" WRnd=\"0.5\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"a vec beyond the extra points",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 4\" vec=\"8 10\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"a vec naming a vertex point",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 4\" vec=\"7 9\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"a vec of one index",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 4\" vec=\"8\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"a CvCmp",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 4\"><CvCmp/></Edge></Edges>"),
         &typeid(znErrNoModule)},
        {"WRnd nan",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 4\" WRnd=\"nan\"/></Edges>"),
         &typeid(znErrInvFormat)},
        {"a Vtx ix beyond the vertex points",
         Document(gregory, "SS_GREGORY", "<Vertices><Vtx ix=\"8\" VRnd=\"0.5\"/></Vertices>"),
         &typeid(znErrInvFormat)},
        {"a Vtx ix negative",
         Document(gregory, "SS_GREGORY", "<Vertices><Vtx ix=\"-1\" VRnd=\"0.5\"/></Vertices>"),
         &typeid(znErrInvFormat)},
        {"a temporary vertex that is a corner, after one that is not",
         Document(SplitCube(), "SS_POLYGON",
                  "<Vertices><Vtx ix=\"8\" Tmp=\"1\"/><Vtx ix=\"3\" Tmp=\"1\"/></Vertices>"),
         &typeid(znErrInvFormat)},
        {"a temporary vertex beyond the points",
         Document(SplitCube(), "SS_POLYGON",
                  "<Vertices><Vtx ix=\"8\" Tmp=\"1\"/><Vtx ix=\"9\" Tmp=\"1\"/></Vertices>"),
         &typeid(znErrInvFormat)},
        {"a temporary vertex named twice",
         Document(SplitCube(), "SS_POLYGON",
                  "<Vertices><Vtx ix=\"8\" Tmp=\"1\"/><Vtx ix=\"8\" Tmp=\"1\"/></Vertices>"),
         nullptr, "V 8 E 12 F 6"},
        {"SRnd of two numbers",
         Document(gregory, "SS_GREGORY", "<Edges><Edge ix=\"0 4\" SRnd=\"0.25 0.5\"/></Edges>"),
         nullptr, "V 8 E 12 F 6 H 0.25 0.5 0"},
    };
    for (znModel* target : {Model(), static_cast<znModel*>(nullptr)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (target == nullptr ? " (no target)" : ""));
            const std::string path = File("bad.kw3");
            testfiles::Spit(path, c.text);
            if (c.error != nullptr) {
                const std::string before = State();
                try {
                    znFileKWF3::Read(target, path.c_str(), 0, nullptr, nullptr, nullptr);
                    ADD_FAILURE() << "no error";
                } catch (const znError& e) {
                    EXPECT_EQ(typeid(e), *c.error) << e.Name();
                }
                EXPECT_EQ(State(), before);
                continue;
            }
            if (target != nullptr) continue;
            znModel* model = ReadText(c.text);
            const znShell* shell = model->FirstShell();
            ASSERT_NE(shell, nullptr);
            std::string read = "V " + std::to_string(remeshkit::CountsOf(shell).vertices) + " E " +
                               std::to_string(remeshkit::CountsOf(shell).edges) + " F " +
                               std::to_string(remeshkit::CountsOf(shell).faces);
            for (const znEdge* e = shell->EdgeRing(); e != nullptr; e = e->Next()) {
                for (const znHalfEdge* h : {e->FirstHalfEdge(), e->SecondHalfEdge()}) {
                    if (HalfEdgeFactor(h) != "-") read += " H " + HalfEdgeFactor(h);
                }
            }
            EXPECT_EQ(read, c.read);
            EXPECT_EQ(topo::CheckStructure(*model), "");
        }
    }
}

// Tmp marks a vertex the writer inserted whatever its value: the vertex goes, and what
// else its Vtx says does not count.
TEST_F(KWF3EdgesTest, ATemporaryVertexGoesWithWhateverItsVtxSays) {
    znModel* model = ReadText(Document(SplitCube(), "SS_POLYGON",
                                       "<Vertices><Vtx ix=\"8\" Tmp=\"0\" VRnd=\"0.25\" "
                                       "Id=\"inserted\" linkPos=\"1 2 3\"/></Vertices>"));
    ASSERT_NE(model->FirstShell(), nullptr);
    EXPECT_EQ(remeshkit::CountsOf(model->FirstShell()), (remeshkit::Counts{8, 12, 6}));
    EXPECT_EQ(exchange::Dump(*model),
              exchange::Dump(*ReadText(Document(kw3kit::HandCube(), "SS_POLYGON", ""))));
}

// The children of the first Shell element in order: each by its name, a group of edges
// or vertices with the ix of its members.
std::vector<std::string> ShellChildren(const std::string& text) {
    const auto document = znKWF3::Document::Parse(text);
    std::vector<std::string> out;
    for (const xercesc::DOMElement* child =
             znKWF3::FirstChildElement(kw3kit::ShellElements(*document)[0]);
         child != nullptr; child = znKWF3::NextSiblingElement(child)) {
        std::string line = znUtf16ToUtf8(child->getTagName());
        if (line == "Edges" || line == "Vertices") {
            for (const xercesc::DOMElement* member = znKWF3::FirstChildElement(child);
                 member != nullptr; member = znKWF3::NextSiblingElement(member)) {
                if (znKWF3::FindAttribute(member, u"ix") != nullptr)
                    line += " [" + kw3kit::Utf8(member, u"ix") + "]";
            }
        }
        out.push_back(line);
    }
    return out;
}

// The XYZ index a writer gives a corner of the cube [-1, 1]^3: by x, then y, then z.
int CornerIndex(const znVertex* v) {
    const znVector& p = v->Position();
    return (p[0] > 0 ? 4 : 0) + (p[1] > 0 ? 2 : 0) + (p[2] > 0 ? 1 : 0);
}

// The ix of a surface shell's edge: from its lower point to its higher.
std::string IxOf(const znEdge* e) {
    const int a = CornerIndex(e->FirstHalfEdge()->Vertex());
    const int b = CornerIndex(e->SecondHalfEdge()->Vertex());
    return std::to_string(std::min(a, b)) + " " + std::to_string(std::max(a, b));
}

// Edges and vertices go into groups by the material and link they refer to (an index
// past the model's table refers to nothing); a group moves to the end of the Shell each
// time it takes a member, so the groups stand in the order of their last members.
TEST_F(KWF3EdgesTest, EdgesAndVerticesGroupByMaterialAndLink) {
    znShell* cube = Build(roundtest::Cube());
    std::vector<znEdge*> edges;
    for (znEdge* e = cube->EdgeRing(); e != nullptr; e = e->Next())
        edges.push_back(e);
    std::vector<znVertex*> vertices;
    for (znVertex* v = cube->VertexRing(); v != nullptr; v = v->Next())
        vertices.push_back(v);
    InStep([&] {
        const znVector grey(0.5, 0.5, 0.5);
        for (const char* name : {"red", "blue"})
            Scene()->SetMaterial(Model(), znMaterial(name, 0.2, &grey, &grey, 0.2, &grey, 0.0), 0);
        Scene()->SetLink(Model(), znXmlLink("home", 0, "a.html", "", 6, 0), 0);
        Scene()->SetMaterialIndex(edges[0], 1);
        Scene()->SetMaterialIndex(edges[1], 2);
        Scene()->SetMaterialIndex(edges[2], 1);
        Scene()->SetLinkIndex(edges[3], 1);
        Scene()->SetMaterialIndex(edges[4], 3);  // past the table
        Scene()->SetLinkIndex(vertices[0], 1);
        Scene()->SetMaterialIndex(vertices[1], 2);
        Scene()->SetLinkIndex(vertices[2], 1);
        Scene()->SetLinkIndex(vertices[3], 2);  // past the table
    });
    const std::vector<std::string> expected = {
        "XYZ",
        "Faces",
        "Edges [" + IxOf(edges[1]) + "]",
        "Edges [" + IxOf(edges[0]) + "] [" + IxOf(edges[2]) + "]",
        "Edges [" + IxOf(edges[3]) + "]",
        "Vertices [" + std::to_string(CornerIndex(vertices[1])) + "]",
        "Vertices [" + std::to_string(CornerIndex(vertices[0])) + "] [" +
            std::to_string(CornerIndex(vertices[2])) + "]",
    };
    EXPECT_EQ(ShellChildren(WriteText(Model())), expected);
}

// The shells of a model by their shape kind: polygon first, then rounded.
std::vector<znShell*> ByKind(const znModel* model) {
    std::vector<znShell*> shells = cmdkit::Shells(model);
    std::sort(shells.begin(), shells.end(), [](const znShell* a, const znShell* b) {
        return a->Shape()->ShapeKind() < b->Shape()->ShapeKind();
    });
    return shells;
}

// What rounding reads travels: a box given edge, half-edge, vertex and shell factors reads
// back with the same factors and rounds to the same Gregory shell, to single-precision
// accuracy, and to 1e-12 in double precision.
TEST_F(KWF3EdgesTest, ABoxReadBackRoundsToTheSameGregoryShell) {
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    znModel* original = Model();
    for (const int precision : {0, 1}) {
        SCOPED_TRACE(precision);
        znShell* box = Build(roundtest::Cube());
        InStep([&] {
            ops.SetShellRoundFactor(box->SurfaceSet(), 0.3, 0);
            znEdge* e = box->EdgeRing();
            ops.SetEdgeRoundFactor(e->Curve(), 0.0);
            ops.SetEdgeRoundFactor(e->Next()->Curve(), 0.5);
            ops.SetHalfEdgeRoundFactor(e->Next()->Next()->Curve(), 1, znVector(0.1, 0.8, 0.1));
            ops.SetHalfEdgeRoundFactor(e->Next()->Next()->Curve(), 2, znVector(0.2, 0.6, 0.2));
            ops.SetVertexRoundFactor(box->VertexRing()->Point(), 0.25);
        });
        const std::string text = WriteText(Model(), precision);
        const exchange::DumpOptions dump =
            precision == 0 ? exchange::SinglePrecision() : exchange::DoublePrecision();
        znModel* read = ReadText(text);
        const std::string factors = exchange::Dump(*Model(), dump);
        EXPECT_EQ(exchange::Dump(*read, dump), factors);
        for (const char* name : {"S@RndFact", "E@RndFact", "H@RndFact", "V@RndFact"})
            EXPECT_NE(factors.find(name), std::string::npos) << name;

        InStep([&] { ops.RoundShell(box->SurfaceSet()); });
        zn_World->Euler()->SetCurrentModel(read);
        InStep([&] { ops.RoundShell(read->FirstShell()->SurfaceSet()); });
        zn_World->Euler()->SetCurrentModel(original);
        EXPECT_LE(exchange::GeometryDistance(*box, *read->FirstShell()),
                  precision == 0 ? 1e-6 : 1e-12);
        EXPECT_EQ(read->FirstShell()->SurfaceSet()->ShapeKind(), 1);
        InStep([&] { zn_World->Euler()->KillShell(box); });
    }
}

// Of a rounded pair the writer writes the rounded shell too, as its Gregory shell with
// its Bezier edges; when the shell factor is in the one-value form, as the control mesh
// it rounds from, which reads back as a second control mesh.
TEST_F(KWF3EdgesTest, ARoundedPartnerGoesOutAsGregoryShellOrAsItsControlMesh) {
    znSsOp& ops = *zn_World->SurfaceShapeOps();
    for (const int single : {0, 1}) {
        for (const int precision : {0, 1}) {
            SCOPED_TRACE(std::to_string(single) + " " + std::to_string(precision));
            // A pair as the rounding commands leave it: the box and its rounded copy, no
            // longer linked.
            znShell* box = Build(roundtest::Cube());
            std::vector<znShell*> pair;
            InStep([&] {
                ops.SetShellRoundFactor(box->SurfaceSet(), 0.3, single);
                znSs* copy = ops.CopyShell(box->SurfaceSet());
                ops.SetShellRoundFactor(copy, 0.3, single);
                ops.RoundShell(copy);
                ops.LinkRoundShell(box->SurfaceSet(), copy);
                ops.UnlinkRoundShell(box->SurfaceSet());
                pair = {box, copy->Shell()};
            });
            const std::string text = WriteText(Model(), precision);
            const std::vector<std::string> types = kw3kit::ElementAttributes(text, u"Shell");
            ASSERT_EQ(types.size(), 2u);
            const std::string type = single != 0 ? "SS_ZENTRAC" : "SS_GREGORY";
            EXPECT_TRUE(Contains(types, "Type=\"" + type + "\"")) << text;
            EXPECT_EQ(kw3kit::ElementAttributes(text, u"Edge").size(), single != 0 ? 0u : 12u);

            const std::vector<znShell*> read = ByKind(ReadText(text));
            ASSERT_EQ(read.size(), 2u);
            const double tolerance = precision == 0 ? 1e-6 : 1e-12;
            EXPECT_LE(exchange::GeometryDistance(*read[0], *pair[0]), tolerance);
            if (single != 0) {
                EXPECT_EQ(read[1]->Shape()->ShapeKind(), 0);
                EXPECT_LE(exchange::GeometryDistance(*read[1], *pair[0]), tolerance);
            } else {
                EXPECT_EQ(read[1]->Shape()->ShapeKind(), 1);
                EXPECT_LE(exchange::GeometryDistance(*read[1], *pair[1]), tolerance);
            }
            InStep([&] {
                for (znShell* s : pair)
                    zn_World->Euler()->KillShell(s);
            });
        }
    }
}

}  // namespace
