// The model operations of the basic, Euler and model-operations interfaces that a module
// does not provide: each refuses with znErrNoModule, so that callers can probe for it.
#include "znBasic.h"
#include "znError.h"
#include "znEuler.h"
#include "znMdlOp.h"

namespace {

[[noreturn]] void NoBasic(int line) {
    throw znErrNoModule("znBasic", line);
}
[[noreturn]] void NoEuler(int line) {
    throw znErrNoModule("znEuler", line);
}
[[noreturn]] void NoMdlOp(int line) {
    throw znErrNoModule("znMdlOp", line);
}

}  // namespace

znModel* znBasic::CreateModel(int) {
    NoBasic(400);
}
int znBasic::DeleteModel(znModel*) {
    NoBasic(403);
}
znModel* znBasic::CopyModel(znModel*, const znArray<znShell*>*) {
    NoBasic(406);
}
znModel* znBasic::SetCurrentModel(znModel*) {
    NoBasic(409);
}
void znBasic::CreateHistory(znModel*) {
    NoBasic(412);
}
void znBasic::DeleteHistory(znModel*) {
    NoBasic(415);
}
void znBasic::RenumberIds(znModel*) {
    NoBasic(418);
}
double znBasic::SetTolerance(znModel*, double) {
    NoBasic(421);
}
double znBasic::SetScale(znModel*, double, int) {
    NoBasic(424);
}
int znBasic::SaveModel(znModel*, const char*, int, int, int) {
    NoBasic(427);
}
int znBasic::SaveShells(const znArray<znShell*>&, const char*, int, int) {
    NoBasic(430);
}
znModel* znBasic::LoadModel(const char*, int*, int*) {
    NoBasic(433);
}
znArray<znShell*> znBasic::LoadShells(znArray<znShell*>&, znModel*, const char*, int*, int*) {
    NoBasic(436);
}

znModel* znEuler::CreateModel(int) {
    NoEuler(500);
}
void znEuler::DeleteModel(znModel*, int*) {
    NoEuler(503);
}
znModel* znEuler::CopyModelPart(znModel*, const znArray<znShell*>&) {
    NoEuler(506);
}
znModel* znEuler::CopyModel(znModel*) {
    NoEuler(509);
}
znModel* znEuler::SetCurrentModel(znModel*) {
    NoEuler(512);
}
void znEuler::CreateHistory(znModel*) {
    NoEuler(515);
}
void znEuler::DeleteHistory(znModel*) {
    NoEuler(518);
}
void znEuler::RenumberIds(znModel*) {
    NoEuler(521);
}
double znEuler::SetTolerance(znModel*, double) {
    NoEuler(524);
}
double znEuler::SetScale(znModel*, double, int) {
    NoEuler(527);
}
int znEuler::SaveModel(znModel*, const char*, int, int, int) {
    NoEuler(530);
}
int znEuler::SaveShells(const znArray<znShell*>&, const char*, int, int) {
    NoEuler(533);
}
znModel* znEuler::LoadModel(const char*, int*, int*) {
    NoEuler(536);
}
znArray<znShell*> znEuler::LoadShells(znArray<znShell*>&, znModel*, const char*, int*, int*) {
    NoEuler(539);
}
znArray<znCs*> znEuler::BuildFromPolylineSet(const znPolyline&, int, znArray<znPoint*>*) {
    NoEuler(560);
}
znArray<znSs*> znEuler::BuildFromPolygonSet(const znPolygon&, int, znArray<znPoint*>*) {
    NoEuler(561);
}
znArray<znSs*> znEuler::BuildFromPolygonSetRecorded(const znPolygon&, int, znArray<znPoint*>*) {
    NoEuler(564);
}
void znEuler::UpdateSegmentFlags(znShell*) {
    NoEuler(562);
}
void znEuler::BuildSegments(znShell*) {
    NoEuler(563);
}
void znEuler::SetFacePolygon(znFace*, const znPolygon&) {
    NoEuler(564);
}
znFace* znEuler::AddPolygonFace(znShell*, const znPolygon&) {
    NoEuler(565);
}
void znEuler::SetEdgePolyline(znEdge*, const znPolyline&) {
    NoEuler(566);
}
znEdge* znEuler::AddPolylineEdge(znShell*, const znPolyline&) {
    NoEuler(567);
}

znModel* znMdlOp::CreateModel(znElem*, int) {
    NoMdlOp(40);
}
void znMdlOp::KillModel(znModel*, int*) {
    NoMdlOp(43);
}
znModel* znMdlOp::CopyModel(znModel*) {
    NoMdlOp(46);
}
znModel* znMdlOp::SetCurrentModel(znModel*) {
    NoMdlOp(49);
}
int znMdlOp::SaveShells(const znArray<znShell*>&, const char*, int, int) {
    NoMdlOp(52);
}
int znMdlOp::SaveModel(znModel*, const char*, int, int, int) {
    NoMdlOp(55);
}
znArray<znShell*> znMdlOp::LoadShells(znArray<znShell*>&, znModel*, const char*, int*, int*) {
    NoMdlOp(58);
}
znModel* znMdlOp::LoadModel(const char*, int*, int*) {
    NoMdlOp(61);
}
