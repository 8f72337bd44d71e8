// KWF3 reading in the polygon-mesh mode: a polygon shell read light, as one kernel face
// per Faces group that holds the filled outlines of all the group's faces, on a
// polygon-mesh shell.
//
// Such a shell keeps no face of its own per Face, so a document that needs one (a Face
// with an Id, or texture coordinates the mesh cannot carry corner by corner) is left to
// the ordinary reading, with nothing of this one left behind. With a crease angle the
// normals are smoothed over the whole shell at once, so that they agree across the
// groups' borders.
#include <xercesc/dom/DOMElement.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "znError.h"
#include "znEuler.h"
#include "znFace.h"
#include "znFileKWF3Read.h"
#include "znKWF3Document.h"
#include "znKWF3Numbers.h"
#include "znKWF3ShellNames.h"
#include "znMatrix.h"
#include "znModuleAccess.h"
#include "znPolygon.h"
#include "znReadRefusal.h"
#include "znSceneAttrModule.h"
#include "znShell.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znFileKWF3Read";
constexpr int kLineMeshPointIndex = 1910;
constexpr int kLineMeshTexIndex = 1920;

constexpr double kPi = 3.141592653589793;
constexpr double kIdentityTolerance = 1e-9;
constexpr double kZeroCentre = 1e-6;
// Points closer than this share their normals in the crease pass.
constexpr double kCreaseTolerance = 1e-6;

using xercesc::DOMElement;

znArray<std::int32_t> Runs(const DOMElement* element, const char16_t* name) {
    znArray<int> values;
    znKWF3::ReadIntList(znKWF3::Attribute(element, name), &values, nullptr, 0);
    znArray<std::int32_t> runs;
    for (int i = 0; i < values.Size(); ++i)
        runs.Append(values[i]);
    return runs;
}

// Every index of a run list names one of count values of the list; markers aside.
void CheckRuns(const znArray<std::int32_t>& runs, int count, int line, const char* list) {
    for (int i = 0; i < runs.Size(); ++i) {
        if (runs[i] >= count)
            znRefuse<znErrInvFormat>(kUnit, line,
                                     "index " + std::to_string(runs[i]) +
                                         " names no entry: the shell's " + list + " list holds " +
                                         std::to_string(count));
    }
}

// A mesh that has no texture coordinates takes zero ones for its points, so that it can
// join a mesh that has them.
void PadTexCoords(znPolygon& mesh) {
    if (mesh.TexCoords().Size() == 0 && mesh.Points().Size() > 0)
        mesh.TexCoords() = znArray<znVector>(mesh.Points().Size());
}

// Where a face's part of the shell mesh lies.
struct Part {
    znFace* face;
    int pointStart;
    int pointCount;
    int runStart;
    int runCount;
    bool textured;
};

// The face's own mesh out of the shell mesh.
znPolygon PartOf(const znPolygon& all, const Part& part) {
    znPolygon mesh;
    mesh.Points() = znArray<znVector>(all.Points().Data() + part.pointStart, part.pointCount);
    mesh.Normals() = znArray<znVector>(all.Normals().Data() + part.pointStart, part.pointCount);
    if (part.textured)
        mesh.TexCoords() =
            znArray<znVector>(all.TexCoords().Data() + part.pointStart, part.pointCount);
    znArray<std::int32_t> runs(part.runCount);
    for (int i = 0; i < part.runCount; ++i) {
        const std::int32_t r = all.PointRuns()[part.runStart + i];
        runs[i] = r >= 0 ? r - part.pointStart : r;
    }
    mesh.PointRuns() = runs;
    return mesh;
}

}  // namespace

znShell* znFileKWF3Read::ReadPolygonMeshShell(DOMElement* shellElement) {
    double crease = 0.0;
    if (const char16_t* text = znKWF3::FindAttribute(shellElement, znKWF3::kCreaseAngleAttr))
        crease = std::clamp(znKWF3::ParseDouble(std::u16string_view(text)), 0.0, kPi);
    znSceneAttrModule* scene = Scene();

    znArray<znVector> points;
    znArray<znVector> uv;
    znPolygon shellMesh;
    std::vector<Part> parts;
    znShell* shell = nullptr;
    bool givenUp = false;

    for (DOMElement* child = znKWF3::FirstChildElement(shellElement);
         child != nullptr && !givenUp; child = znKWF3::NextSiblingElement(child)) {
        const znReadPlace place(znKWF3::ElementPlace, child);
        if (znKWF3::IsElement(child, znKWF3::kXYZElement)) {
            znArray<znVector> more;
            znKWF3::ParseVectorList(znKWF3::FirstChildText(child), more, 3);
            points.Insert(more.Data(), more.Size(), -1);
            continue;
        }
        if (znKWF3::IsElement(child, znKWF3::kUVElement)) {
            znArray<znVector> more;
            znKWF3::ParseVectorList(znKWF3::FirstChildText(child), more, 2);
            uv.Insert(more.Data(), more.Size(), -1);
            continue;
        }
        if (!znKWF3::IsElement(child, znKWF3::kFacesElement)) continue;

        int material = 0;
        int texture = 0;
        int link = 0;
        GetSceneRefs(child, ZN_KIND_FACE, &material, &texture, &link);
        znMatrix transform;
        znVector centre;
        ReadTextureTransform(child, transform, centre);
        znMatrix projection;
        const bool projected =
            znKWF3::FirstChildElement(child, znKWF3::kTextureProjectionElement) != nullptr;
        ReadTextureProjection(child, projection);
        // Only the coordinates read before the group serve it.
        const bool textured = uv.Size() > 0 && texture > 0;

        znPolygon groupMesh;
        for (const DOMElement* face = znKWF3::FirstChildElement(child, znKWF3::kFaceElement);
             face != nullptr; face = znKWF3::NextSiblingElement(face, znKWF3::kFaceElement)) {
            if (znKWF3::FindAttribute(face, znKWF3::kNoGeometryAttr) != nullptr) continue;
            if (znKWF3::FindAttribute(face, znKWF3::kIdAttr) != nullptr) {
                givenUp = true;
                break;
            }
            const znReadPlace facePlace(znKWF3::ElementPlace, face);
            znArray<std::int32_t> ix = Runs(face, znKWF3::kIndexAttr);
            if (ix.Size() == 0) continue;
            if (ix[ix.Size() - 1] >= 0) ix.Append(-1);
            CheckRuns(ix, points.Size(), kLineMeshPointIndex, "XYZ");
            znPolygon outline;
            outline.Points() = points;
            outline.PointRuns() = ix;
            if (textured) {
                znArray<std::int32_t> tx = Runs(face, znKWF3::kTexIndexAttr);
                // A corner without a coordinate, or a loop separator: the mesh has no
                // place for either.
                const bool negative = std::any_of(tx.Data(), tx.Data() + tx.Size(),
                                                  [](std::int32_t t) { return t < 0; });
                tx.Append(-1);
                if (negative || tx.Size() != ix.Size()) {
                    givenUp = true;
                    break;
                }
                CheckRuns(tx, uv.Size(), kLineMeshTexIndex, "UV");
                outline.TexCoords() = uv;
                outline.TexRuns() = tx;
            }
            znPolygon filled;
            outline.FillBoundaries(filled, textured ? 1 : 0);
            if (filled.Points().Size() == 0 || filled.PointRuns().Size() == 0) continue;
            groupMesh.Append(filled);
        }
        if (givenUp) break;
        if (groupMesh.Points().Size() == 0 || groupMesh.PointRuns().Size() == 0) continue;

        znFace* made = nullptr;
        if (crease > 0.0) {
            made = Euler().AddPolygonFace(shell, znPolygon());
            const bool hasCoords = groupMesh.TexCoords().Size() > 0;
            if (shellMesh.TexCoords().Size() > 0 || hasCoords) {
                PadTexCoords(shellMesh);
                PadTexCoords(groupMesh);
            }
            parts.push_back({made, shellMesh.Points().Size(), groupMesh.Points().Size(),
                             shellMesh.PointRuns().Size(), groupMesh.PointRuns().Size(),
                             hasCoords});
            shellMesh.Append(groupMesh);
        } else {
            made = Euler().AddPolygonFace(shell, groupMesh);
        }
        shell = made->Shell();
        ApplySceneIndices(made, material, texture, link);
        if (texture > 0 && scene != nullptr) {
            if (!(transform.IsIdentity(kIdentityTolerance) != 0 &&
                  centre.IsZero(kZeroCentre) != 0))
                scene->SetTextureTransform(made, transform, &centre);
            if (projection.IsIdentity(kIdentityTolerance) == 0 || projected)
                scene->SetTextureProjection(made, projection);
        }
    }

    if (givenUp) {
        if (shell != nullptr) Euler().KillShell(shell);
        return nullptr;
    }
    if (shell == nullptr) return nullptr;
    if (crease > 0.0 && !parts.empty()) {
        shellMesh.CreaseNormals(crease, kCreaseTolerance);
        for (const Part& part : parts)
            Euler().SetFacePolygon(part.face, PartOf(shellMesh, part));
    }
    ReadId(shellElement, shell);
    if (znKWF3::Attribute(shellElement, znKWF3::kVisibilityAttr) == znKWF3::kHiddenValue &&
        scene != nullptr)
        scene->SetVisibilityOff(shell, 1);
    return shell;
}
