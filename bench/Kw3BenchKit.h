// What the KWF3 benchmarks share: scratch files, the shell operations that time the
// kernel's part of a read, and the pieces of the baseline that a bare Xerces DOM parse of
// a file's bytes is walked with (numbers turned into numbers, BASE64 payloads into
// bytes).
#pragma once

#include <benchmark/benchmark.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "BenchSupport.h"
#include "znAtData.h"
#include "RoundBenchKit.h"
#include "XmlEnvironment.h"
#include "znBasic.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znEuler.h"
#include "znEuler0.h"
#include "znFace.h"
#include "znLoop.h"
#include "znHalfEdge.h"
#include "znLibProvider0.h"
#include "znModel.h"
#include "znModuleAccess.h"
#include "znOp0Registry.h"
#include "znPoint.h"
#include "znPolygon.h"
#include "znSceneAttrModule.h"
#include "znSceneRecord.h"
#include "znShell.h"
#include "znSsOp.h"
#include "znSsOp0.h"
#include "znVertex.h"
#include "znWorld.h"

namespace bench {

// Time inside the kernel's calls. The builder, called once per shell, is timed on the
// thread's processor clock like the read around it, so that the two can be subtracted on a
// loaded machine. The edge reading makes hundreds of thousands of small calls, and the
// processor clock costs a system call each: those are timed on the monotonic clock.
struct KernelClock {
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    template <class Clock, class Work>
    static auto Timed(double& seconds, Clock clock, Work&& work) {
        struct Stop {
            double& seconds;
            Clock clock;
            double start = clock();
            ~Stop() { seconds += clock() - start; }
        } stop{seconds, clock};
        return work();
    }
    template <class Work>
    static auto Build(Work&& work) {
        return Timed(build, ThreadSeconds, std::forward<Work>(work));
    }
    template <class Work>
    static auto Edges(Work&& work) {
        return Timed(edges, Now, std::forward<Work>(work));
    }
    template <class Work>
    static auto Faces(Work&& work) {
        return Timed(faces, Now, std::forward<Work>(work));
    }
    // The polygon-set builder (and the merge of built shells); the edge reading's calls: finding each edge between its two
    // vertices, storing its factor, tying its curve; the face attribute pass's calls:
    // finding each face through its vertices, storing its references and its corners'
    // coordinates (attribute stores the builder makes count as building).
    static inline double build = 0.0;
    static inline double edges = 0.0;
    static inline double faces = 0.0;
    static inline bool building = false;
};

// The level-0 shell operations and Euler module with those calls timed wherever they are
// called from: the kernel's part of a read, measured inside the read.
class TimedSsOp : public znSsOp0 {
  public:
    znArray<znSs*> GenerateSsFromPolygons(const znPolygon& polygons, double tolerance, int kind,
                                          znIndexOut indexOut) override {
        KernelClock::building = true;
        struct Built {
            ~Built() { KernelClock::building = false; }
        } built;
        return KernelClock::Build([&] {
            return znSsOp0::GenerateSsFromPolygons(polygons, tolerance, kind, indexOut);
        });
    }
    znArray<znSurface*> CollectCommonFaces(znPoint* a, znPoint* b) override {
        return KernelClock::Faces([&] { return znSsOp0::CollectCommonFaces(a, b); });
    }
    // The VRML97 import merges the shells it builds: shell building too.
    znArray<znSs*> MergeShells(const znArray<znSs*>& shapes, double tolerance,
                               int secondPass) override {
        return KernelClock::Build(
            [&] { return znSsOp0::MergeShells(shapes, tolerance, secondPass); });
    }
    znArray<znCurve*> GetEdgesBetween(znPoint* a, znPoint* b) override {
        return KernelClock::Edges([&] { return znSsOp0::GetEdgesBetween(a, b); });
    }
    void SetEdgeRoundFactor(znCurve* edge, double factor) override {
        KernelClock::Edges([&] { znSsOp0::SetEdgeRoundFactor(edge, factor); });
    }
};

class TimedEuler : public znEuler0 {
  public:
    znAtDataPtr SetAttribute(znElem* elem, znAtData* value) override {
        if (KernelClock::building) return znEuler0::SetAttribute(elem, value);
        return KernelClock::Faces([&] { return znEuler0::SetAttribute(elem, value); });
    }
    znCurve TieCurve(znEdge* edge, znCurve* curve) override {
        return KernelClock::Edges([&] { return znEuler0::TieCurve(edge, curve); });
    }
};

class TimingRegistry : public znOp0Registry {
  public:
    znSsOp* CreateSsOp(int level) override { return level == 0 ? new TimedSsOp() : nullptr; }
    znEuler* CreateEuler(int level) override { return level == 0 ? new TimedEuler() : nullptr; }
};

inline std::string Kw3ScratchPath(const char* what) {
    return "/tmp/qortex_kw3_bench_" + std::to_string(::getpid()) + "_" + what + ".kw3";
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Seconds of the thread's processor time the work takes.
double Timed(const auto& work) {
    const double start = ThreadSeconds();
    work();
    return ThreadSeconds() - start;
}

inline bool Separates(char16_t c) {
    return c == u' ' || c == u',' || c == u'\n' || c == u'\r' || c == u'\t';
}

// Every number of a text, converted after narrowing; returns their sum so that nothing is
// thrown away.
template <class T>
T NumbersOf(const char16_t* text) {
    T sum = 0;
    char token[64];
    const char16_t* p = text;
    while (*p != u'\0') {
        while (*p != u'\0' && Separates(*p))
            ++p;
        int n = 0;
        while (*p != u'\0' && !Separates(*p) && n < 63)
            token[n++] = static_cast<char>(*p++);
        if (n == 0) break;
        T value = 0;
        std::from_chars(token, token + n, value);
        sum += value;
    }
    return sum;
}

// The bytes of a BASE64 text, anything outside the alphabet skipped; returns their sum.
inline std::uint64_t Base64Of(const char16_t* text) {
    static const auto values = [] {
        std::array<std::uint8_t, 128> v{};
        v.fill(255);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
        v['='] = 0;
        return v;
    }();
    std::uint64_t sum = 0;
    std::uint32_t group = 0;
    int n = 0;
    for (const char16_t* p = text; *p != u'\0'; ++p) {
        const std::uint8_t v = *p < 128 ? values[*p] : 255;
        if (v == 255) continue;
        group = group << 6 | v;
        if (++n == 4) {
            sum += (group >> 16) + ((group >> 8) & 255) + (group & 255);
            group = 0;
            n = 0;
        }
    }
    return sum;
}

// ---- the baseline ---------------------------------------------------------------------

// Walks the elements below node: the text of each XYZ and UV, the ix and tx of each Face,
// the indices and factors of each Edge and Vtx.
inline void Walk(const xercesc::DOMNode* node, double& points, long long& indices) {
    for (const xercesc::DOMNode* child = node->getFirstChild(); child != nullptr;
         child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
        const auto* element = static_cast<const xercesc::DOMElement*>(child);
        const std::u16string_view name = element->getTagName();
        if (name == u"XYZ") {
            if (const xercesc::DOMNode* text = element->getFirstChild())
                points += NumbersOf<double>(text->getNodeValue());
        } else if (name == u"UV") {
            if (const xercesc::DOMNode* text = element->getFirstChild())
                points += NumbersOf<double>(text->getNodeValue());
        } else if (name == u"Face") {
            indices += NumbersOf<long long>(element->getAttribute(u"ix"));
            indices += NumbersOf<long long>(element->getAttribute(u"tx"));
        } else if (name == u"Edge" || name == u"Vtx") {
            indices += NumbersOf<long long>(element->getAttribute(u"ix"));
            indices += NumbersOf<long long>(element->getAttribute(u"vec"));
            for (const char16_t* factor : {u"WRnd", u"SRnd", u"ERnd", u"VRnd"})
                points += NumbersOf<double>(element->getAttribute(factor));
        } else {
            Walk(element, points, indices);
        }
    }
}

inline double TimedBaseline(const std::string& bytes) {
    double points = 0.0;
    long long indices = 0;
    const double seconds = Timed([&] {
        xercesc::XercesDOMParser parser;
        const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()),
                                                bytes.size(), "torus");
        parser.parse(source);
        Walk(parser.getDocument(), points, indices);
    });
    benchmark::DoNotOptimize(points);
    benchmark::DoNotOptimize(indices);
    return seconds;
}

enum class TorusKind { kPolygon, kRounded, kTextured };

// The start-up world (with the scene attributes and the XML environment) and one model
// holding the torus: a polygon shell; rounded, a Gregory shell with a factor on every
// edge and a Bezier arch on every tenth; textured, a polygon shell with a texture,
// corner coordinates and two materials.
class TorusWorld {
  public:
    TorusWorld(TorusKind kind, int aroundTube, int aroundRing) {
        const bool rounded = kind == TorusKind::kRounded;
        KeepHeap();
        static TimingRegistry registry;
        znWorld::Initialize(zn_LibProvider0, &registry);
        znInstallSceneAttrModule(zn_World);
        auto* environment = new XmlEnvironment();
        zn_World->RegisterModule(environment);
        environment->SetEncoding("Shift_JIS");
        torus_ = TorusGrid(aroundTube, aroundRing);
        model_ = zn_World->Euler()->CreateModel(0);
        zn_World->Euler()->SetCurrentModel(model_);
        znArray<znPoint*> points;
        zn_World->Basic()->BuildFromPolygonSet(torus_, rounded ? 1 : 0, &points, model_);
        if (rounded) Round();
        if (kind == TorusKind::kTextured) Texture(aroundTube * aroundRing);
    }
    ~TorusWorld() {
        zn_World->Euler()->SetCurrentModel(nullptr);
        zn_World->Euler()->DeleteModel(model_, nullptr);
        znWorld::Release();
    }
    TorusWorld(const TorusWorld&) = delete;
    TorusWorld& operator=(const TorusWorld&) = delete;

    znModel* Model() const { return model_; }
    const znPolygon& Torus() const { return torus_; }

  private:
    void Round() {
        znSsOp& ops = *zn_World->SurfaceShapeOps();
        int n = 0;
        for (znEdge* e = model_->FirstShell()->EdgeRing(); e != nullptr; e = e->Next(), ++n) {
            ops.SetEdgeRoundFactor(e->Curve(), 0.5);
            if (n % 10 != 0) continue;
            const znVector p0 = e->FirstHalfEdge()->Vertex()->Position();
            const znVector p3 = e->SecondHalfEdge()->Vertex()->Position();
            const znVector bulge = (p3 - p0) * 0.25 + znVector(0.0, 0.0, 0.01);
            const znVector controls[4] = {p0, p0 + bulge, p3 - bulge, p3};
            znCurve arch;
            arch.SetBezier(controls, model_->Tolerance());
            zn_World->Euler()->TieCurve(e, &arch);
        }
    }


    void Texture(int faces) {
        znSceneAttrModule& scene = *Scene();
        const znVector grey(0.5, 0.5, 0.5);
        const znVector black(0, 0, 0);
        const int materials[2] = {
            scene.SetMaterial(model_, znMaterial("grey", 0.2, &grey, &black, 0.2, &black, 0), 0),
            scene.SetMaterial(model_, znMaterial("dark", 0.2, &black, &black, 0.2, &black, 0), 0)};
        const int texture =
            scene.SetTexture(model_, znTexture("grain", 0x100, 0, "grain.png", -1, 1.0), 0);
        int n = 0;
        for (znFace* f = model_->FirstShell()->FaceRing(); f != nullptr; f = f->Next(), ++n) {
            scene.SetMaterialIndex(f, materials[n < faces / 2 ? 0 : 1]);
            scene.SetTextureIndex(f, texture, 0);
            znHalfEdge* first = f->OuterLoop()->FirstHalfEdge();
            znHalfEdge* h = first;
            do {
                // A coordinate of the corner's vertex: the same at every corner there.
                const znVector& p = h->Vertex()->Position();
                scene.SetTexCoord(h, znVector(0.1 * p[0] + 0.5, 0.1 * p[1] + 0.05 * p[2], 0.0));
                h = h->Next();
            } while (h != first);
        }
    }

    znPolygon torus_;
    znModel* model_ = nullptr;
};

}  // namespace bench
