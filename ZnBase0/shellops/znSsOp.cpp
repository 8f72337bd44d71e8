// The operations of the surface-shape interface that a module does not provide: each
// refuses with znErrNoModule, its line the operation's place in the interface order, so
// that callers can probe for it.
#include "znSsOp.h"

#include "znError.h"
#include "znVector.h"

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znSsOp", line);
}

}  // namespace

void znSsOp::SaveSs(const znArray<znSs*>&, const char*, int, int) {
    NotProvided(1);
}
znArray<znSs*> znSsOp::LoadSs(const char*, int*, int*) {
    NotProvided(2);
}
znArray<znSs*> znSsOp::GenerateSsFromPolygons(const znPolygon&, double, int, znIndexOut) {
    NotProvided(3);
}
znArray<znSs*> znSsOp::GenerateSsFromPolygonsMode(const znPolygon&, double, int, int) {
    NotProvided(4);
}
znArray<znSs*> znSsOp::GenerateSsFromCurvesIndexed(const znArray<znBound>&, const znArray<int>&,
                                                   const znArray<znSurface*>&, double, int, int) {
    NotProvided(5);
}
void znSsOp::KillShell(znShapeElem*) {
    NotProvided(6);
}
znSs* znSsOp::CopyShell(znSs*) {
    NotProvided(7);
}
void znSsOp::NegateShell(znSs*) {
    NotProvided(8);
}
void znSsOp::MoveShell(znShapeElem*, const znVector&) {
    NotProvided(9);
}
void znSsOp::RotateShell(znShapeElem*, const znVector&, const znVector&, double) {
    NotProvided(10);
}
void znSsOp::ScaleShell(znShapeElem*, const znVector&, double) {
    NotProvided(11);
}
void znSsOp::MirrorShell(znShapeElem*, const znVector&, const znVector&) {
    NotProvided(12);
}
void znSsOp::TransformShell(znShapeElem*, const znMatrix&) {
    NotProvided(13);
}
znArray<znSs*> znSsOp::SeparateFaces(const znArray<znSurface*>&, int) {
    NotProvided(14);
}
znArray<znShell*> znSsOp::PairAndSew(const znArray<znHalfEdge*>&, const znArray<znHalfEdge*>&) {
    NotProvided(15);
}
znArray<znSs*> znSsOp::MergeShells(const znArray<znSs*>&, double, int) {
    NotProvided(16);
}
znSs* znSsOp::ExtrudeCs(znCs*, const znVector&, int, znSurface**, znSurface**) {
    NotProvided(17);
}
znSs* znSsOp::RevolveCs(znCs*, const znVector&, const znVector&, double, int, int, int, znSurface**,
                        znSurface**) {
    NotProvided(18);
}
znSs* znSsOp::SweepCsAlongPath(znCs*, znCs*, znPoint*, int, znSurface**, znSurface**) {
    NotProvided(19);
}
znSs* znSsOp::SweepCs(znCs*, const znVector&, const znVector&, const znVector&, int, znSurface**,
                      znSurface**) {
    NotProvided(20);
}
znArray<znSurface*> znSsOp::DivideFace(znSurface*) {
    NotProvided(21);
}
znArray<znSurface*> znSsOp::BridgeFaces(znSurface*, znSurface*, znPoint*, znPoint*) {
    NotProvided(22);
}
znArray<znSurface*> znSsOp::MergeFaces(const znArray<znSurface*>&) {
    NotProvided(23);
}
int znSsOp::MakeFaceHoles(znSurface*, const znArray<znSurface*>&) {
    NotProvided(24);
}
znArray<znSurface*> znSsOp::SplitFaceHoles(znSurface*) {
    NotProvided(25);
}
znArray<znSurface*> znSsOp::CoverBareFaces(const znArray<znCurve*>&) {
    NotProvided(26);
}
znArray<znCurve*> znSsOp::StripFaces(const znArray<znSurface*>&) {
    NotProvided(27);
}
znCurve* znSsOp::ConnectVertices(znSurface*, znPoint*, znPoint*, int) {
    NotProvided(28);
}
znSurface* znSsOp::DeleteEdge(znCurve*, znPoint**, znPoint**) {
    NotProvided(29);
}
znPoint* znSsOp::SplitEdge(znCurve*, znPoint*, int) {
    NotProvided(30);
}
znCurve* znSsOp::RemoveVertex(znPoint*, znPoint*, int) {
    NotProvided(31);
}
znSurface* znSsOp::ExtrudeFace(znSurface*, const znVector&) {
    NotProvided(32);
}
znSurface* znSsOp::RevolveFace(znSurface*, const znVector&, const znVector&, double, int, int) {
    NotProvided(33);
}
void znSsOp::MoveVertex(znPoint*, const znVector&, int) {
    NotProvided(34);
}
void znSsOp::RotateVertex(znPoint*, const znVector&, const znVector&, double, int) {
    NotProvided(35);
}
void znSsOp::ScaleVertex(znPoint*, const znVector&, double, int) {
    NotProvided(36);
}
void znSsOp::TransformVertex(znPoint*, const znMatrix&, int) {
    NotProvided(37);
}
void znSsOp::SetHalfEdgeRoundFactor(znCurve*, int, const znVector&) {
    NotProvided(38);
}
void znSsOp::SetVertexRoundFactor(znPoint*, double) {
    NotProvided(39);
}
void znSsOp::SetEdgeRoundFactor(znCurve*, double) {
    NotProvided(40);
}
void znSsOp::SetShellRoundFactor(znSs*, double, int) {
    NotProvided(41);
}
znVector znSsOp::ResetHalfEdgeRoundFactor(znCurve*, int, int*) {
    NotProvided(42);
}
double znSsOp::ResetVertexRoundFactor(znPoint*, int*) {
    NotProvided(43);
}
double znSsOp::ResetEdgeRoundFactor(znCurve*, int*) {
    NotProvided(44);
}
double znSsOp::ResetShellRoundFactor(znSs*, int*, int*) {
    NotProvided(45);
}
void znSsOp::RoundShell(znSs*) {
    NotProvided(46);
}
void znSsOp::SharpenAtCreases(znSs*, double) {
    NotProvided(47);
}
void znSsOp::ResetRoundFactors(znSs*) {
    NotProvided(48);
}
void znSsOp::UpdateRoundShell(znSs*) {
    NotProvided(49);
}
void znSsOp::LinkRoundShell(znSs*, znSs*) {
    NotProvided(50);
}
void znSsOp::UnlinkRoundShell(znSs*) {
    NotProvided(51);
}
znArray<znSurface*> znSsOp::ReRoundShell(znSs*) {
    NotProvided(52);
}
znArray<znSs*> znSsOp::MakeZentracMesh(const znArray<znSs*>&, std::int32_t, double, double) {
    NotProvided(53);
}
znArray<znSs*> znSsOp::SimplifySs(znSs*, int, double) {
    NotProvided(54);
}
znArray<znSurface*> znSsOp::CollectCommonFaces(znPoint*, znPoint*) {
    NotProvided(55);
}
znArray<znSurface*> znSsOp::CollectFacesOfVertices(const znArray<znPoint*>&) {
    NotProvided(56);
}
znArray<znSurface*> znSsOp::CollectFacesOfEdges(const znArray<znCurve*>&) {
    NotProvided(57);
}
znArray<znCurve*> znSsOp::GetEdgesBetween(znPoint*, znPoint*) {
    NotProvided(58);
}
znArray<znCurve*> znSsOp::CollectEdgesOfVertices(const znArray<znPoint*>&) {
    NotProvided(59);
}
znArray<znCurve*> znSsOp::CollectEdgesOfFaces(const znArray<znSurface*>&) {
    NotProvided(60);
}
znArray<znPoint*> znSsOp::CollectVerticesOfEdges(const znArray<znCurve*>&) {
    NotProvided(61);
}
znArray<znPoint*> znSsOp::CollectVerticesOfFaces(const znArray<znSurface*>&) {
    NotProvided(62);
}
znPoint* znSsOp::VertexVector(znPoint*, znMatrix*) {
    NotProvided(63);
}
znArray<znCurve*> znSsOp::EdgeVector(znArray<znCurve*>&, znMatrix*) {
    NotProvided(64);
}
znArray<znSurface*> znSsOp::FaceVector(znArray<znSurface*>&, znMatrix*) {
    NotProvided(65);
}
znVector znSsOp::ReadHalfEdgeRoundFactor(znCurve*, int, int*) {
    NotProvided(66);
}
double znSsOp::ReadVertexRoundFactor(znPoint*, int*) {
    NotProvided(67);
}
double znSsOp::ReadEdgeRoundFactor(znCurve*, int*) {
    NotProvided(68);
}
double znSsOp::ReadShellRoundFactor(znSs*, int*, int*) {
    NotProvided(69);
}
znPoint* znSsOp::GetRoundLinkVertex(znPoint*) {
    NotProvided(70);
}
znSs* znSsOp::GetRoundLinkShell(znSs*) {
    NotProvided(71);
}
znArray<znPoint*> znSsOp::GetZentracVertices(znPoint*) {
    NotProvided(72);
}
void znSsOp::Reserved73() {
    NotProvided(73);
}
void znSsOp::Reserved74() {
    NotProvided(74);
}
void znSsOp::Reserved75() {
    NotProvided(75);
}
void znSsOp::Reserved76() {
    NotProvided(76);
}
void znSsOp::Reserved77() {
    NotProvided(77);
}
void znSsOp::Reserved78() {
    NotProvided(78);
}
