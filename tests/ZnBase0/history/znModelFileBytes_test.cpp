// The bytes a native model file is written with. The writer's working copy and its element
// table are built for speed, and none of that may show in a file: every model here, in
// every encoding, must come out exactly as the files the writer has always made. The
// expected files are kept as their length and 64-bit FNV-1a digest; a mismatch reports the
// figures the file came out with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../topology/GeomKit.h"
#include "EulerSteps.h"
#include "HoledCube.h"
#include "RealWorld.h"
#include "TopologyWorld.h"
#include "znAtValues.h"
#include "znBasic0.h"
#include "znEdge.h"
#include "znFace.h"
#include "znGroup.h"
#include "znHalfEdge.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znModelFile.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace {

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

template <class Value, class T>
znAtDataPtr Attr(const char* name, T value) {
    znAtDataPtr v(new Value(name));
    v->SetValues(&value, 1);
    return v;
}

// Two shells in nested groups under matrices, free, shared and reversed geometry, values of
// every recorded class and one travelling by its registered type, a tolerance and a scale.
void Furnished(znModel* m) {
    m->SetTolerance(2.5e-4);
    m->SetScale(2.0);
    const topo::Cube c = topo::MakeCube(m);
    const topo::HoledCube h = topo::MakeHoledCube(m);
    znGroup* outer = Basic0().Gengrp(m);
    znGroup* inner = Basic0().Gengrp(m);
    Basic0().Addgrp(outer, inner);
    Basic0().Addshl(inner, c.shell);
    znMatrix turn;
    turn.Rotate(znVector(0, 0, 1), 0.5);
    turn.Translate(znVector(1, 2, 3));
    Basic0().Trsgrp(inner, turn);
    Basic0().Setat(inner, Attr<znAtInt>("G$Name", 3).Get());

    znPoint* shared = geomtest::NewPoint(true, 5.0);
    znPoint* sharing = geomtest::NewPoint(false);
    Basic0().Mpt(shared, m);
    Basic0().Mpt(sharing, m);
    Basic0().Cpt(shared, sharing);
    znCurve* a = geomtest::NewCurve(true);
    znCurve* b = geomtest::NewCurve(false);
    Basic0().Mcv(a, m);
    Basic0().Mcv(b, m);
    Basic0().Ccv(a, b, 1);
    const std::vector<znEdge*> edges = topo::EdgesOf(h.shell);
    Basic0().Tcv3(edges[0], a);
    Basic0().Tcv3(edges[1], b);
    znSurface* s = geomtest::NewSurface(false);
    Basic0().Msf(s, m);
    Basic0().Tsf3(h.top, s);

    Basic0().Setat(m, Attr<znAtInt>("M$Name", 1).Get());
    Basic0().Setat(h.shell, Attr<znAtInt>("S$Name", 2).Get());
    Basic0().Setat(h.top, Attr<znAtInt>("F@Name", 3).Get());
    Basic0().Setat(h.bottom, Attr<znAtReal>("F#Note", 0.25).Get());
    for (znVertex* v : topo::VerticesOf(h.shell))
        Basic0().Setat(v, Attr<znAtInt>("V$Colour", v->Id()).Get());
    for (znEdge* e : topo::EdgesOf(c.shell))
        Basic0().Setat(e->SecondHalfEdge(), Attr<znAtInt>("H@Side", e->Id()).Get());
}

// A closed grid shell of about a thousand faces: its table outgrows the inline slots.
void Grid(znModel* m) {
    const topo::Lamina lamina = topo::MakeLamina(m, 40);
    for (int i = 0; i < 25; ++i)
        topo::Extrude(lamina.made);
    int n = 0;
    for (znFace* f : topo::FacesOf(lamina.shell)) {
        if (++n % 7 == 0) Basic0().Setat(f, Attr<znAtInt>("F@Name", n).Get());
    }
}

// Three steps, the last one undone: the history sections hold a redo node.
void Steps(znModel* m) {
    const std::vector<std::function<void()>> steps = {
        [&] { topo::MakeCube(m); },
        [&] { topo::MakeHoledCube(m); },
        [&] {
            znGroup* g = Basic0().Gengrp(m);
            Basic0().Addshl(g, m->FirstShell());
            Basic0().Setat(m->FirstShell(), Attr<znAtInt>("S$Name", 9).Get());
        },
    };
    for (const auto& step : steps) {
        topo::OpenStep(m);
        step();
        topo::CloseStep(m);
    }
    topo::UndoStep(m);
}

struct Case {
    const char* what;
    int history;  // a history is kept and written
    bool shells;  // only the first shell is written
    std::function<void(znModel*)> build;
    Written expected[3];  // text, binary big-endian, binary little-endian
};

class ModelFileBytesTest : public RealWorldTest {
  protected:
    void SetUp() override {
        RealWorldTest::SetUp();
        for (const char* name : {"F@Name", "V$Colour", "H@Side", "M$Name", "S$Name", "G$Name"})
            zn_World->RegisterAttrType(znAtDataPtr(new znAtInt(name)).Get());
        zn_World->RegisterAttrType(znAtDataPtr(new znAtReal("F#Note")).Get());
    }
    void TearDown() override {
        for (znModel* m : made_)
            Basic0().DeleteModel(m);
        zn_World->SetCurrentModel(model_);
        std::remove(path_.c_str());
        RealWorldTest::TearDown();
    }

    znModel* NewModel(int history) {
        znModel* m = Basic0().CreateModel(history);
        made_.push_back(m);
        Basic0().SetCurrentModel(m);
        return m;
    }

    const std::string path_ = "/tmp/qortex_bytes_" + std::to_string(getpid()) + ".dmd";
    std::vector<znModel*> made_;
};

TEST_F(ModelFileBytesTest, EveryEncodingWritesTheBytesItAlwaysHas) {
    const Case cases[] = {
        {"furnished model",
         0,
         false,
         Furnished,
         {{4266, 0x7143195c55dd3456ull},
          {4356, 0xee2c241f8dc61ee3ull},
          {4356, 0xc02f13035e9bd249ull}}},
        {"first shell of the furnished model",
         0,
         true,
         Furnished,
         {{2753, 0x66124fad6ed9e6acull},
          {2900, 0xa8e8ac53c28c6131ull},
          {2900, 0x5d44ee0cb526089full}}},
        {"grid shell",
         0,
         false,
         Grid,
         {{129397, 0x8cabd5d89404bf7full},
          {119404, 0x294f5f21a817c0efull},
          {119404, 0x00c4bbb277756913ull}}},
        {"history with a redo step",
         1,
         false,
         Steps,
         {{4216, 0x375b86e8bbc393f9ull},
          {5268, 0x2cb2e1d2d0c4873aull},
          {5268, 0xd3c2a6938c0985f8ull}}},
    };
    const struct {
        int text;
        int order;
    } encodings[] = {{1, 0}, {0, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        znModel* m = NewModel(c.history);
        c.build(m);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(e);
            if (c.shells) {
                znArray<znShell*> first;
                first.Append(m->FirstShell());
                znModelFile::WriteModelsFile(first, path_.c_str(), encodings[e].text,
                                             encodings[e].order);
            } else {
                znModelFile::WriteModelFile(m, path_.c_str(), encodings[e].text, encodings[e].order,
                                            c.history);
            }
            EXPECT_EQ(Fingerprint(path_), c.expected[e]);
        }
    }
}

}  // namespace
