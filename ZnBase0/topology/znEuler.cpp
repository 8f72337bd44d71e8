// The operations of the Euler interface that a module does not provide: each refuses
// with znErrNoModule, so that callers can probe for it.
#include "znEuler.h"

#include "znError.h"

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
