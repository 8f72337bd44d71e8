#include "ExchangeDump.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "znAtData.h"
#include "znAtValues.h"
#include "znCurve.h"
#include "znEdge.h"
#include "znFace.h"
#include "znGroup.h"
#include "znGrpHash.h"
#include "znHalfEdge.h"
#include "znKWF3Numbers.h"
#include "znLoop.h"
#include "znMatrix.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znShape.h"
#include "znShell.h"
#include "znVertex.h"
#include "znWorld.h"

namespace exchange {

namespace {

// The attributes a file carries, by the kind of element that carries them.
constexpr const char* kShellAttrs[] = {"S@RndFact", "S@CrsAng", "S@TsMode", "_!VisOff",
                                       "_@UserID",  "_@MtlIdx", "_@LnkIdx", "_@LnkPos"};
constexpr const char* kVertexAttrs[] = {"V@RndFact", "_@UserID", "_@MtlIdx",
                                        "_@LnkIdx",  "_@LnkPos", "_!VisOff"};
constexpr const char* kEdgeAttrs[] = {"E@RndFact", "_@UserID", "_@MtlIdx",
                                      "_@LnkIdx",  "_@LnkPos", "_!VisOff"};
constexpr const char* kHalfEdgeAttrs[] = {"H@RndFact", "H@TxtCrd"};
constexpr const char* kFaceAttrs[] = {"_@MtlIdx", "F@TxtIdx", "F@TxtTrs", "F@TxtPrj",
                                      "_@LnkIdx", "_@LnkPos", "_@UserID", "_!VisOff"};
constexpr const char* kGroupAttrs[] = {"_@UserID", "_!VisOff", "_@LnkIdx", "_@LnkPos"};

class Dumper {
  public:
    explicit Dumper(const DumpOptions& options) : o_(options) {}

    double Round(double v) const {
        if (o_.grid > 0.0) v = std::round(v / o_.grid) * o_.grid;
        return v == 0.0 ? 0.0 : v;  // no "-0"
    }

    std::string Real(double v) const {
        char text[64];
        if (o_.asSingleFile)
            znKWF3::FormatDouble(text, Round(v), false);
        else
            std::snprintf(text, sizeof text, "%.*g", o_.digits, Round(v));
        return text;
    }

    // The number as printed, read back.
    double Printed(double v) const {
        const std::string text = Real(v);
        double out = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), out);
        return out;
    }

    std::string Vector(const znVector& v) const {
        return "(" + Real(v[0]) + " " + Real(v[1]) + " " + Real(v[2]) + ")";
    }

    std::string Matrix(const znMatrix& m) const {
        std::string out = "[";
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                out += (i + j > 0 ? " " : "") + Real(m.Element(i, j));
        }
        return out + " kind " + std::to_string(m.Kind()) + "]";
    }

    static std::string Text(const void* bytes, int length) {
        const auto* text = static_cast<const char*>(bytes);
        std::size_t n = 0;
        while (n < static_cast<std::size_t>(std::max(length, 0)) && text[n] != '\0')
            ++n;
        return "\"" + std::string(text, n) + "\"";
    }

    // A byte array by its length and a hash of all its bytes, zeros and what follows them
    // included.
    static std::string Bytes(const znArray<unsigned char>& bytes) {
        std::uint32_t hash = 2166136261u;
        for (int i = 0; i < bytes.Size(); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        char text[48];
        std::snprintf(text, sizeof text, "<%d bytes %08x>", bytes.Size(), hash);
        return text;
    }

    // The values of an attribute, each by format, separated by blanks.
    template <class T, class Format>
    static std::string Join(const znAtData& value, Format format) {
        const auto* v = static_cast<const T*>(value.Data());
        std::string out;
        for (int i = 0; i < value.Count(); ++i)
            out += (i ? " " : "") + format(v[i]);
        return out;
    }

    // The values of a type with handlers of its own (the scene attributes), by the plain
    // type it keeps them in.
    std::string HandlerValue(const znAtData& value) const {
        if (dynamic_cast<const znAtBytes*>(&value) != nullptr)
            return Text(value.Data(), value.Count());
        if (dynamic_cast<const znAtInt*>(&value) != nullptr)
            return Join<std::int32_t>(value, [](std::int32_t v) { return std::to_string(v); });
        if (dynamic_cast<const znAtReal*>(&value) != nullptr)
            return Join<double>(value, [this](double v) { return Real(v); });
        if (dynamic_cast<const znAtVector*>(&value) != nullptr)
            return Join<znVector>(value, [this](const znVector& v) { return Vector(v); });
        if (dynamic_cast<const znAtMatrix*>(&value) != nullptr)
            return Join<znMatrix>(value, [this](const znMatrix& m) { return Matrix(m); });
        return "(" + std::to_string(value.Count()) + " values)";
    }

    std::string Value(const znAtData& value) const {
        switch (value.ValueType()) {
            case 0:
                return Text(value.Data(), value.Count());
            case 1:
                return Join<std::int32_t>(value, [](std::int32_t v) { return std::to_string(v); });
            case 2:
                return Join<double>(value, [this](double v) { return Real(v); });
            case 3:
            case 8:
            case 9:
                return Join<znVector>(value, [this](const znVector& v) { return Vector(v); });
            case 4:
            case 10:
                return Join<znMatrix>(value, [this](const znMatrix& m) { return Matrix(m); });
            default:
                return HandlerValue(value);
        }
    }

    template <std::size_t N>
    std::string Attributes(const znElem& e, const char* const (&names)[N]) const {
        std::string out;
        for (const char* name : names) {
            const znAtDataPtr value = e.GetAttr(name);
            if (value) out += std::string(" ") + name + "=" + Value(*value);
        }
        return out;
    }

    std::string Corner(const znHalfEdge& h) const {
        return Vector(h.Vertex()->Position()) + Attributes(h, kHalfEdgeAttrs);
    }

    // The corners of a loop from its smallest corner on.
    std::string Loop(const znLoop& loop) const {
        std::vector<const znHalfEdge*> corners;
        const znHalfEdge* first = loop.FirstHalfEdge();
        if (first == nullptr) return "()";
        const znHalfEdge* h = first;
        do {
            corners.push_back(h);
            h = h->Next();
        } while (h != first && corners.size() < (std::size_t{1} << 24));
        // By the printed numbers: corners that print the same start a loop alike.
        auto key = [this](const znHalfEdge* c) {
            const znVector& p = c->Vertex()->Position();
            return std::array<double, 3>{Printed(p[0]), Printed(p[1]), Printed(p[2])};
        };
        const auto smallest = std::min_element(
            corners.begin(), corners.end(),
            [&](const znHalfEdge* a, const znHalfEdge* b) { return key(a) < key(b); });
        std::rotate(corners.begin(), smallest, corners.end());
        std::string out;
        for (const znHalfEdge* c : corners)
            out += Corner(*c);
        return out;
    }

    std::string Face(const znFace& face) const {
        std::string out = "  face";
        if (face.Surface() == nullptr) out += " NG";
        out += Attributes(face, kFaceAttrs);
        out += " outer " + (face.OuterLoop() != nullptr ? Loop(*face.OuterLoop()) : "()");
        std::vector<std::string> holes;
        for (const znLoop* loop = face.LoopRing(); loop != nullptr; loop = loop->Next()) {
            if (loop != face.OuterLoop()) holes.push_back(Loop(*loop));
        }
        std::sort(holes.begin(), holes.end());
        for (const std::string& hole : holes)
            out += " hole " + hole;
        return out + "\n";
    }

    std::string Edge(const znEdge& edge) const {
        const znHalfEdge* a = edge.FirstHalfEdge();
        const znHalfEdge* b = edge.SecondHalfEdge();
        std::vector<std::string> ends;
        for (const znHalfEdge* h : {a, b}) {
            if (h != nullptr) ends.push_back(Corner(*h));
        }
        std::sort(ends.begin(), ends.end());
        std::string out = "  edge";
        for (const std::string& end : ends)
            out += " " + end;
        return out + Attributes(edge, kEdgeAttrs) + Curve(edge) + "\n";
    }

    // The curve of an edge that has one of its own: a Bezier by its end tangents, as a
    // file carries them, taken from whichever end of the edge prints first, so that an
    // edge that reads back running the other way dumps the same. A straight edge, owned
    // or not, shows nothing.
    std::string Curve(const znEdge& edge) const {
        const znCurve* curve = edge.Curve();
        if (curve == nullptr || curve->IsOwned() || curve->Data() == nullptr) return "";
        const int curveClass = curve->DataClass();
        if (curveClass == 1) return "";
        if (curveClass != 2) return " class " + std::to_string(curveClass);
        znVector start;
        znVector end;
        znVector t0;
        znVector t1;
        curve->StartPoint(&start);
        curve->EndPoint(&end);
        curve->StartTangent(&t0);
        curve->EndTangent(&t1);
        if (Vector(end) < Vector(start)) return " bezier " + Vector(-t1) + " " + Vector(-t0);
        return " bezier " + Vector(t0) + " " + Vector(t1);
    }

    std::string Shell(const znShell& shell) const {
        const znShapeElem* shape = shell.Shape();
        std::string out = "shell";
        if (shape == nullptr)
            out += " none";
        else
            out += std::string(shell.SurfaceSet() != nullptr ? " SS " : " CS ") +
                   std::to_string(shape->ShapeKind());
        out += Attributes(shell, kShellAttrs) + "\n";
        std::vector<std::string> lines;
        for (const znVertex* v = shell.VertexRing(); v != nullptr; v = v->Next())
            lines.push_back("  vertex " + Vector(v->Position()) + Attributes(*v, kVertexAttrs) +
                            "\n");
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            out += line;
        lines.clear();
        for (const znEdge* e = shell.EdgeRing(); e != nullptr; e = e->Next())
            lines.push_back(Edge(*e));
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            out += line;
        lines.clear();
        for (const znFace* f = shell.FaceRing(); f != nullptr; f = f->Next())
            lines.push_back(Face(*f));
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            out += line;
        return out;
    }

    std::string Group(const znGroup& group, const std::map<const znShell*, int>& numbers,
                      const std::string& indent) const {
        std::string out = indent + "group";
        if (group.Transform() != nullptr) out += " transform " + Matrix(*group.Transform());
        out += Attributes(group, kGroupAttrs) + "\n";
        std::vector<std::string> parts;
        const znArray<znShell*> shells = group.GetShells();
        for (int i = 0; i < shells.Size(); ++i) {
            const auto found = numbers.find(shells[i]);
            parts.push_back(indent + "  shell #" +
                            (found != numbers.end() ? std::to_string(found->second) : "?") + "\n");
        }
        const znArray<znGroup*> children = group.GetChildGroups();
        for (int i = 0; i < children.Size(); ++i)
            parts.push_back(Group(*children[i], numbers, indent + "  "));
        std::sort(parts.begin(), parts.end());
        for (const std::string& part : parts)
            out += part;
        return out;
    }

    std::string Tables(const znModel& model) const {
        const auto* scene = zn_World != nullptr
                                ? dynamic_cast<const znSceneAttrModule*>(zn_World->Module(0))
                                : nullptr;
        if (scene == nullptr) return {};
        std::string out;
        auto head = [](const char* kind, int i, const znSceneRecordHead& r) {
            std::string line = std::string(kind) + " " + std::to_string(i);
            if (r.FreeNext() != 0) return line + " removed\n";
            return line +
                   " name=" + (r.Name() != nullptr ? "\"" + std::string(r.Name()) + "\"" : "-");
        };
        for (int i = 1, n = scene->GetMaterialCount(&model, nullptr); i <= n; ++i) {
            const znMaterial m = scene->GetMaterial(&model, i);
            std::string line = head("material", i, m);
            if (m.FreeNext() == 0)
                line += " ambient " + Real(m.ambientIntensity) + " diffuse " +
                        Vector(m.diffuseColor) + " emissive " + Vector(m.emissiveColor) +
                        " shininess " + Real(m.shininess) + " specular " + Vector(m.specularColor) +
                        " transparency " + Real(m.transparency) + "\n";
            out += line;
        }
        for (int i = 1, n = scene->GetTextureCount(&model, nullptr); i <= n; ++i) {
            const znTexture t = scene->GetTexture(&model, i);
            std::string line = head("texture", i, t);
            if (t.FreeNext() == 0) {
                line += " format " + std::to_string(t.format) + " repeat " +
                        std::to_string(t.repeat) + " blend " + Real(t.blend) + " bytes " +
                        std::to_string(t.Pixels().Size());
                if ((t.format & znTexture::kUrlMask) != 0)
                    line += " " + Text(t.Pixels().Data(), t.Pixels().Size());
                else
                    line += " " + Bytes(t.Pixels());
                line += "\n";
            }
            out += line;
        }
        for (int i = 1, n = scene->GetLinkCount(&model, nullptr); i <= n; ++i) {
            const znXmlLink l = scene->GetLink(&model, i);
            std::string line = head("link", i, l);
            if (l.FreeNext() == 0)
                line += " show " + std::to_string(l.show) + " url " +
                        Text(l.Url().Data(), l.Url().Size()) + " string " +
                        Text(l.String().Data(), l.String().Size()) + " " + Bytes(l.String()) +
                        "\n";
            out += line;
        }
        for (int i = 1, n = scene->GetCameraCount(&model, nullptr); i <= n; ++i) {
            const znCamera c = scene->GetCamera(&model, i);
            std::string line = head("camera", i, c);
            if (c.FreeNext() == 0)
                line += " fov " + Real(c.fieldOfView) + " position " + Vector(c.position) +
                        " axis " + Vector(c.orientationAxis) + " angle " +
                        Real(c.orientationAngle) + " distance " + Real(c.distance) + " clip " +
                        Real(c.nearClip) + " " + Real(c.farClip) + "\n";
            out += line;
        }
        for (int i = 1, n = scene->GetLightCount(&model, nullptr); i <= n; ++i) {
            const znLight l = scene->GetLight(&model, i);
            std::string line = head("light", i, l);
            if (l.FreeNext() == 0)
                line += " kind " + std::to_string(l.kind) + " position " + Vector(l.position) +
                        " axis " + Vector(l.orientationAxis) + " angle " +
                        Real(l.orientationAngle) + " ambient " + Real(l.ambientIntensity) +
                        " color " + Vector(l.color) + " intensity " + Real(l.intensity) +
                        " attenuation " + Vector(l.attenuation) + " radius " + Real(l.radius) +
                        " beam " + Real(l.beamWidth) + " cutoff " + Real(l.cutOffAngle) + "\n";
            out += line;
        }
        if (const int current = scene->GetCurrentCamera(&model); current != 0)
            out += "current camera " + std::to_string(current) + "\n";
        return out;
    }

    std::string Model(const znModel& model) const {
        std::string out = "scale " + Real(model.Scale()) + "\n";
        if (const znAtDataPtr system = model.GetAttr("M@CrdSys"))
            out += "coordinate system " + Value(*system) + "\n";
        out += Tables(model);

        std::vector<std::pair<std::string, const znShell*>> shells;
        for (const znShell* s = model.FirstShell(); s != nullptr; s = s->Next())
            shells.emplace_back(Shell(*s), s);
        std::sort(shells.begin(), shells.end());
        std::map<const znShell*, int> numbers;
        for (std::size_t i = 0; i < shells.size(); ++i) {
            // Equal shells share the number of the first of them.
            std::size_t first = i;
            while (first > 0 && shells[first - 1].first == shells[i].first)
                --first;
            numbers[shells[i].second] = static_cast<int>(first);
            out += "#" + std::to_string(first) + " " + shells[i].first;
        }

        std::vector<std::string> trees;
        for (const znGroup* g = model.FirstGroup(); g != nullptr; g = g->Next()) {
            if (g->Parents() == nullptr || g->Parents()->Count() == 0)
                trees.push_back(Group(*g, numbers, ""));
        }
        std::sort(trees.begin(), trees.end());
        for (const std::string& tree : trees)
            out += tree;
        return out;
    }

  private:
    DumpOptions o_;
};

}  // namespace

DumpOptions SinglePrecision() {
    return {1e-6, 6, true};
}

DumpOptions DoublePrecision() {
    return {0.0, 12, false};
}

std::string Dump(const znModel& model, const DumpOptions& options) {
    return Dumper(options).Model(model);
}

namespace {

// The control points of an edge's curve along the edge: a curve of its own gives its
// data's, a straight edge its two ends.
std::vector<znVector> Controls(const znEdge& edge) {
    const znCurve* curve = edge.Curve();
    if (curve != nullptr && !curve->IsOwned() && curve->Data() != nullptr) {
        const znArray<znVector> points = curve->ControlPoints();
        std::vector<znVector> out(points.Data(), points.Data() + points.Size());
        if (curve->IsReversed()) std::reverse(out.begin(), out.end());
        return out;
    }
    return {edge.FirstHalfEdge()->Vertex()->Position(),
            edge.SecondHalfEdge()->Vertex()->Position()};
}

double Distance(const znVector& a, const znVector& b) {
    return (a - b).Length();
}

// The largest distance from a vertex of a to the nearest of b.
double VertexDistance(const znShell& a, const znShell& b) {
    double largest = 0.0;
    for (const znVertex* v = a.VertexRing(); v != nullptr; v = v->Next()) {
        double nearest = std::numeric_limits<double>::infinity();
        for (const znVertex* w = b.VertexRing(); w != nullptr; w = w->Next())
            nearest = std::min(nearest, Distance(v->Position(), w->Position()));
        largest = std::max(largest, nearest);
    }
    return largest;
}

// The largest distance between the control points of an edge of a and those of the edge
// of b whose ends lie nearest its own.
double CurveDistance(const znShell& a, const znShell& b) {
    double largest = 0.0;
    for (const znEdge* e = a.EdgeRing(); e != nullptr; e = e->Next()) {
        const std::vector<znVector> mine = Controls(*e);
        double bestEnds = std::numeric_limits<double>::infinity();
        std::vector<znVector> match;
        for (const znEdge* f = b.EdgeRing(); f != nullptr; f = f->Next()) {
            std::vector<znVector> theirs = Controls(*f);
            for (int way = 0; way < 2; ++way) {
                const double ends = std::max(Distance(mine.front(), theirs.front()),
                                             Distance(mine.back(), theirs.back()));
                if (ends < bestEnds) {
                    bestEnds = ends;
                    match = theirs;
                }
                std::reverse(theirs.begin(), theirs.end());
            }
        }
        if (match.size() != mine.size()) return std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < mine.size(); ++i)
            largest = std::max(largest, Distance(mine[i], match[i]));
    }
    return largest;
}

template <class T>
int RingCount(const T* first) {
    int n = 0;
    for (const T* e = first; e != nullptr; e = e->Next())
        ++n;
    return n;
}

}  // namespace

double GeometryDistance(const znShell& a, const znShell& b) {
    if (RingCount(a.VertexRing()) != RingCount(b.VertexRing()) ||
        RingCount(a.EdgeRing()) != RingCount(b.EdgeRing()) ||
        RingCount(a.FaceRing()) != RingCount(b.FaceRing()))
        return std::numeric_limits<double>::infinity();
    return std::max(
        {VertexDistance(a, b), VertexDistance(b, a), CurveDistance(a, b), CurveDistance(b, a)});
}

}  // namespace exchange
