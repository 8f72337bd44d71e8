// The point, curve and surface operations of the raw topology interface that a module does
// not provide: each refuses with znErrNoModule, so that callers can probe for it.
#include "znBasic.h"
#include "znError.h"

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znBasic", line);
}

}  // namespace

void znBasic::Msf(znSurface*, znModel*) {
    NotProvided(160);
}
void znBasic::Ksf(znSurface*) {
    NotProvided(161);
}
void znBasic::Mcv(znCurve*, znModel*) {
    NotProvided(162);
}
void znBasic::Kcv(znCurve*) {
    NotProvided(163);
}
void znBasic::Mpt(znPoint*, znModel*) {
    NotProvided(164);
}
void znBasic::Kpt(znPoint*) {
    NotProvided(165);
}
void znBasic::Csf(znSurface*, znSurface*, int) {
    NotProvided(166);
}
znSurface* znBasic::Usf(znSurface*, int*) {
    NotProvided(167);
}
void znBasic::Ccv(znCurve*, znCurve*, int) {
    NotProvided(168);
}
znCurve* znBasic::Ucv(znCurve*, int*) {
    NotProvided(169);
}
void znBasic::Cpt(znPoint*, znPoint*) {
    NotProvided(170);
}
znPoint* znBasic::Upt(znPoint*) {
    NotProvided(171);
}
void znBasic::Tsf3(znFace*, znSurface*) {
    NotProvided(172);
}
znFace* znBasic::Dsf3(znSurface*) {
    NotProvided(173);
}
void znBasic::Tcv3(znEdge*, znCurve*) {
    NotProvided(174);
}
znEdge* znBasic::Dcv3(znCurve*) {
    NotProvided(175);
}
void znBasic::Tpt3(znVertex*, znPoint*) {
    NotProvided(176);
}
znVertex* znBasic::Dpt3(znPoint*) {
    NotProvided(177);
}
void znBasic::KillSurface(znSurface*) {
    NotProvided(178);
}
void znBasic::KillCurve(znCurve*) {
    NotProvided(179);
}
void znBasic::KillPoint(znPoint*) {
    NotProvided(180);
}
