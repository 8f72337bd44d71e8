// The bytes a native model file is written with. The writer's working copy and its element
// table are built for speed, and none of that may show in a file: every model here, in
// every encoding, must come out exactly as the files the writer has always made. The
// expected files are kept as their length and 64-bit FNV-1a digest; a mismatch reports the
// figures the file came out with.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ModelFileScenes.h"
#include "PolygonMeshes.h"
#include "znEdge.h"
#include "znFace.h"
#include "znHalfEdge.h"
#include "znLoop.h"
#include "znShell.h"
#include "znVertex.h"
#include "znEuler.h"
#include "znGroup.h"
#include "znMatrix.h"
#include "znModelFile.h"
#include "znPolygon.h"
#include "znSsOp.h"

namespace {

using filescenes::IntValue;
using topo::Basic0;

struct Written {
    std::size_t length;
    std::uint64_t digest;
    bool operator==(const Written&) const = default;
};

Written Fingerprint(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return {bytes.size(), h};
}

std::ostream& operator<<(std::ostream& os, const Written& w) {
    char digest[24];
    std::snprintf(digest, sizeof digest, "0x%016llx", static_cast<unsigned long long>(w.digest));
    return os << "{" << w.length << ", " << digest << "ull}";
}

// A closed grid shell of about a thousand faces: its table outgrows the inline slots.
void Grid(znModel* m) {
    const topo::Lamina lamina = topo::MakeLamina(m, 40);
    for (int i = 0; i < 25; ++i)
        topo::Extrude(lamina.made);
    int n = 0;
    for (znFace* f : topo::FacesOf(lamina.shell)) {
        if (++n % 7 == 0) Basic0().Setat(f, IntValue("F@Name", n).Get());
    }
}

// A set built as the exchange readers build one: a wide fan is one shell round a single
// hub, a book as many shells as pages, all on one spine. Saving them kills faces whose
// loops run round hundreds of half-edges, and reading them makes such faces again.
void Generated(const znPolygon& set) {
    znArray<znPoint*> points;
    if (zn_World->Euler()->BuildFromPolygonSetRecorded(set, 0, &points).Size() == 0)
        zn_World->SurfaceShapeOps()->GenerateSsFromPolygons(set, 0.0, 0, znIndexOut::Into(points));
}

struct Case {
    std::string what;
    int history;  // a history is kept and written
    bool shells;  // only the first shell is written
    std::function<void(znModel*)> build;
};

// Every content of the round trips, a saved history with a redo step, the first shell of
// two, and a table past the inline slots.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const filescenes::Scene& scene : filescenes::Scenes())
        cases.push_back({scene.what, 0, false, scene.build});
    cases.push_back({"history with a redo step", 1, false, [](znModel* m) {
                         filescenes::BuildSteps(m);
                         topo::UndoStep(m);
                     }});
    cases.push_back({"first of two shells", 0, true, filescenes::Scenes()[2].build});
    cases.push_back({"grid shell", 0, false, Grid});
    cases.push_back({"fan of 300 triangles round one hub", 0, false,
                     [](znModel*) { Generated(topo::WideFan(300)); }});
    cases.push_back({"fan of 200 triangles in two bands", 0, false,
                     [](znModel*) { Generated(topo::WideFan(100, 2, -1, 7)); }});
    cases.push_back({"fan of 300 triangles named from the hub", 0, false,
                     [](znModel*) { Generated(topo::HubFan(300)); }});
    cases.push_back({"book of 60 pages on one spine", 0, false,
                     [](znModel*) { Generated(topo::Book(60)); }});
    // One record far longer than the runs in which the writer hands bytes to the stream.
    cases.push_back({"a value of 40,000 numbers", 0, false, [](znModel* m) {
                         const topo::HoledCube h = topo::MakeHoledCube(m);
                         std::vector<int> numbers(40000);
                         for (std::size_t i = 0; i < numbers.size(); ++i)
                             numbers[i] = static_cast<int>(i * 7919 % 100003) - 50000;
                         znAtDataPtr v(new znAtInt("F@Name"));
                         v->SetValues(numbers.data(), static_cast<int>(numbers.size()));
                         Basic0().Setat(h.top, v.Get());
                     }});
    return cases;
}

// Per case, the files in text, binary big-endian and binary little-endian.
const Written kExpected[][3] = {
    {{348, 0x2f238d78d7353189ull}, {348, 0x997f9263dfbfd293ull}, {348, 0x7dd74974803c72d7ull}},
    {{801, 0x53dae0f23797db52ull}, {960, 0x8baea8dc09eeb4ecull}, {960, 0xcc44155ff29920faull}},
    {{1972, 0x7e4f685913c0f8b7ull}, {2388, 0x9eb5e57b69c9e976ull}, {2388, 0xd44c2c96d427136eull}},
    // The groups' frames as the model holds them, not the inverses of their inverses.
    {{2826, 0xeb10981c4400b3bcull}, {2816, 0x068118ee626cfd88ull}, {2816, 0x7320c6a9f52d0530ull}},
    {{2318, 0xb118e737c04de4acull}, {2408, 0x49d57174656e429dull}, {2408, 0xc3d5edbdc1a581ffull}},
    {{3101, 0xc2601680db82cda1ull}, {3580, 0x53d9c009deeaf541ull}, {3580, 0x35e9342719327043ull}},
    {{1487, 0xed3bfae726a7ba1cull}, {1792, 0xb246577f7f4626f2ull}, {1792, 0xc0c50b7e84710f98ull}},
    {{4242, 0xb91a6a59443dff64ull}, {5296, 0x1a001459a705729bull}, {5296, 0x5986d66abfd34517ull}},
    {{1519, 0x7eb72af7bb602a1eull}, {1776, 0xfe24338ef5559dd1ull}, {1776, 0xce0142fc29356fbbull}},
    {{129423, 0x453d29cde6509a50ull},
     {119432, 0x15250d045a6b9f4eull},
     {119432, 0xad5607723bf70894ull}},
    {{148870, 0xa35de0e2bdb76f8eull},
     {131392, 0x3d5cc4627f7e9afeull},
     {131392, 0x12d5b95356765788ull}},
    {{124419, 0x4dbf8d202adeaf77ull},
     {115676, 0xf91d9fb205dd12b7ull},
     {115676, 0x07c773d1c0e6ade7ull}},
    {{134310, 0xe712a5ccd86ad8b8ull},
     {117092, 0x61a5f1498b79f143ull},
     {117092, 0xd095be113600d741ull}},
    {{47871, 0x598dae3e60372315ull}, {44516, 0x02d2ed9cfead5ff4ull}, {44516, 0xab151d34fcc8be5cull}},
    {{252609, 0xa8ff2e5b1e1975bbull},
     {161812, 0xf0bd6269dfd3d404ull},
     {161812, 0xfbac08e90dd8aa58ull}},
};

using ModelFileBytesTest = filescenes::ModelFileTest;

TEST_F(ModelFileBytesTest, EveryEncodingWritesTheBytesItAlwaysHas) {
    const struct {
        int text;
        int order;
    } encodings[] = {{1, 0}, {0, 0}, {0, 1}};
    const std::vector<Case> cases = Cases();
    ASSERT_EQ(cases.size(), std::size(kExpected));
    const std::string path = NewPath();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        znModel* m = NewModel(c.history);
        c.build(m);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(e);
            if (c.shells) {
                znArray<znShell*> first;
                first.Append(m->FirstShell());
                znModelFile::WriteModelsFile(first, path.c_str(), encodings[e].text,
                                             encodings[e].order);
            } else {
                znModelFile::WriteModelFile(m, path.c_str(), encodings[e].text, encodings[e].order,
                                            c.history);
            }
            EXPECT_EQ(Fingerprint(path), kExpected[i][e]);
        }
    }
}

// A file read back and written again comes out as it was: the faces the read makes round
// a hub or a spine take the ids, loops and half-edge orders the model had.
TEST_F(ModelFileBytesTest, WideFansAndBooksReadBackToTheSameBytes) {
    const std::vector<Case> cases = Cases();
    const std::string path = NewPath();
    const std::string again = NewPath();
    for (const Case& c : cases) {
        if (c.what.rfind("fan", 0) != 0 && c.what.rfind("book", 0) != 0) continue;
        SCOPED_TRACE(c.what);
        znModel* m = NewModel(0);
        c.build(m);
        for (const int text : {1, 0}) {
            SCOPED_TRACE(text);
            znModelFile::WriteModelFile(m, path.c_str(), text, 0, 0);
            znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            ASSERT_NE(read, nullptr);
            made_.push_back(read);
            znModelFile::WriteModelFile(read, again.c_str(), text, 0, 0);
            EXPECT_EQ(Fingerprint(again), Fingerprint(path));
            topo::Basic0().SetCurrentModel(m);
        }
    }
}

// Temporary attributes never reach a file, whichever topology elements carry them: a model
// with them on every kind of element writes as the same model without them. Their carriers
// take another route through the writer than the elements without temporaries.
TEST_F(ModelFileBytesTest, TemporariesOnTopologyLeaveTheBytesAsTheyAre) {
    const auto mark = [](znElem* e, const char* name) {
        e->SetAttr(IntValue(name, e->Id()).Get(), znElem::kAttrDirect | znElem::kAttrNoHook);
    };
    const auto withTemporaries = [&](znModel* m) {
        filescenes::Scenes()[5].build(m);
        Grid(m);
        int n = 0;
        for (znShell* s : topo::ShellsOf(m)) {
            for (znFace* f : topo::FacesOf(s)) {
                if (++n % 3 != 0) continue;
                mark(f, "F%Seen");
                for (znLoop* l : topo::LoopsOf(f)) {
                    mark(l, "L%Seen");
                    mark(topo::HalfEdgesOf(l).back(), "H%Seen");
                }
            }
            for (znEdge* e : topo::EdgesOf(s))
                if (e->Id() % 4 == 0) mark(e, "E%Seen");
            for (znVertex* v : topo::VerticesOf(s))
                if (v->Id() % 5 == 0) mark(v, "V%Seen");
        }
    };
    const auto without = [](znModel* m) {
        filescenes::Scenes()[5].build(m);
        Grid(m);
    };
    const std::string plainPath = NewPath();
    const std::string markedPath = NewPath();
    znModel* plain = NewModel(0);
    without(plain);
    znModel* marked = NewModel(0);
    withTemporaries(marked);
    for (const int text : {1, 0}) {
        SCOPED_TRACE(text);
        znModelFile::WriteModelFile(plain, plainPath.c_str(), text, 0, 0);
        znModelFile::WriteModelFile(marked, markedPath.c_str(), text, 0, 0);
        EXPECT_EQ(Fingerprint(markedPath), Fingerprint(plainPath));
        znArray<znShell*> last;
        last.Append(topo::ShellsOf(plain).back());
        znModelFile::WriteModelsFile(last, plainPath.c_str(), text, 0);
        last[0] = topo::ShellsOf(marked).back();
        znModelFile::WriteModelsFile(last, markedPath.c_str(), text, 0);
        EXPECT_EQ(Fingerprint(markedPath), Fingerprint(plainPath));
    }
}

// Every number of every group's frame, bit for bit, in ring order.
std::vector<std::uint64_t> FrameBits(const znModel& m) {
    std::vector<std::uint64_t> bits;
    for (const znGroup* g = m.FirstGroup(); g != nullptr; g = g->Next()) {
        const znMatrix* f = g->Transform();
        bits.push_back(f != nullptr ? 1 : 0);
        for (int i = 0; f != nullptr && i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                bits.push_back(std::bit_cast<std::uint64_t>(f->Element(i, j)));
        }
        if (g->Next() == m.FirstGroup()) break;
    }
    return bits;
}

// A group's frame comes back to the last bit from the native file and from the undo of its
// group's deletion. The file is written from the records that take a copy of the model
// apart, in their inverse form: the record that composes a group's stored inverse writes
// the frame it took away, not the inverse of that inverse, off in its last bits. (The text
// encoding holds 16 digits, which is not every double: the binary ones are checked. The
// stored inverse of a frame composed of several is the read's own inverse of the frame,
// as the file holds one matrix per group.)
TEST_F(ModelFileBytesTest, AGroupsFrameComesBackToTheLastBit) {
    struct Frame {
        const char* what;
        std::function<znMatrix()> make;
    };
    const Frame frames[] = {
        {"turned and moved", [] { return filescenes::Placement(1); }},
        {"sheared and scaled",
         [] {
             znMatrix m;
             m.Rotate(znVector(0.6, 0.0, 0.8), -0.7586);
             m.Scale3(1.006, 0.9937, 1.0);
             m.Rotate(znVector(0.6, 0.0, 0.8), 0.7586);
             m.Rotate(znVector(0.0, 0.0, 1.0), -0.105);
             m.Translate(znVector(1, -5.218e-5, 0.0008564));
             return m;
         }},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        znModel* m = NewModel(1);
        topo::OpenStep(m);
        const topo::Cube c = topo::MakeCube(m);
        znGroup* outer = topo::Basic0().Gengrp(m);
        znGroup* inner = topo::Basic0().Gengrp(m);
        topo::Basic0().Addgrp(outer, inner);
        topo::Basic0().Addshl(inner, c.shell);
        topo::Basic0().Trsgrp(inner, frame.make());
        topo::Basic0().Trsgrp(outer, filescenes::Placement(-4));
        // A frame composed of two.
        topo::Basic0().Trsgrp(outer, frame.make());
        topo::CloseStep(m);
        const std::vector<std::uint64_t> bits = FrameBits(*m);
        ASSERT_EQ(bits.size(), 2u * 17u);

        for (const int order : {0, 1}) {
            SCOPED_TRACE(order);
            const std::string path = NewPath();
            znModelFile::WriteModelFile(m, path.c_str(), 0, order, 0);
            znModel* read = znModelFile::ReadModelFile(path.c_str(), nullptr, nullptr);
            ASSERT_NE(read, nullptr);
            made_.push_back(read);
            EXPECT_TRUE(FrameBits(*read) == bits);
            topo::Basic0().SetCurrentModel(m);
        }

        topo::OpenStep(m);
        topo::Basic0().DeleteWithLinks(outer);
        topo::CloseStep(m);
        topo::UndoStep(m);
        EXPECT_TRUE(FrameBits(*m) == bits) << "the undo of the group's deletion";
    }
}

}  // namespace
