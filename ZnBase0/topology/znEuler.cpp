// The operations of the Euler interface that a module does not provide: each refuses
// with znErrNoModule, so that callers can probe for it.
#include "znEuler.h"

#include "znCurve.h"
#include "znError.h"
#include "znPoint.h"
#include "znSurface.h"

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znEuler", line);
}

}  // namespace

void znEuler::Reserved5() {
    NotProvided(105);
}
void znEuler::Reserved6() {
    NotProvided(106);
}
znHalfEdge* znEuler::MakeSs(int, znPoint*, void*) {
    NotProvided(107);
}
void znEuler::KillSs(znHalfEdge*, int*, znPoint*, znSurface*) {
    NotProvided(108);
}
znHalfEdge* znEuler::MakeCs(int, znPoint*) {
    NotProvided(109);
}
void znEuler::KillCs(znHalfEdge*, int*, znPoint*) {
    NotProvided(110);
}

// ---- geometry ties ----
void znEuler::TieSurface(znFace*, znSurface*) {
    NotProvided(125);
}
znSurface znEuler::DetachSurface(znFace*) {
    NotProvided(126);
}
znSurface znEuler::RetieSurface(znFace*, znSurface*) {
    NotProvided(127);
}
znCurve znEuler::TieCurve(znEdge*, znCurve*) {
    NotProvided(128);
}
znPoint znEuler::TiePoint(znVertex*, znPoint*) {
    NotProvided(129);
}
