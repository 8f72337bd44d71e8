// The operations of the raw topology interface that a module does not provide: each
// refuses with znErrNoModule, so that callers can probe for it.
#include "znBasic.h"

#include "znAtData.h"
#include "znError.h"

namespace {

[[noreturn]] void NotProvided(int line) {
    throw znErrNoModule("znBasic", line);
}

}  // namespace

int znBasic::InCurrentModel(const znElem*) {
    NotProvided(100);
}
void znBasic::MarkTree(znGroup*, int) {
    NotProvided(101);
}
void znBasic::MarkShellTree(znShell*, int) {
    NotProvided(102);
}
void znBasic::MarkFaceTree(znFace*, int) {
    NotProvided(103);
}
void znBasic::MarkCurve(znCurve*, int) {
    NotProvided(145);
}
znPoint* znBasic::MarkPoint(znPoint*, int) {
    NotProvided(146);
}
void znBasic::RefreshFace(znFace*, int) {
    NotProvided(104);
}
void znBasic::RefreshEdge(znEdge*, int) {
    NotProvided(105);
}
void znBasic::RefreshVertex(znVertex*, int) {
    NotProvided(106);
}
void znBasic::DropFaceSurface(znFace*) {
    NotProvided(107);
}
void znBasic::DropEdgeCurve(znEdge*) {
    NotProvided(108);
}
int znBasic::Nop(int, znModel*) {
    NotProvided(109);
}
const char* znBasic::Setat(znElem*, znAtData*) {
    NotProvided(110);
}
znAtDataPtr znBasic::Delat(znElem*, const char*) {
    NotProvided(111);
}
znAtDataPtr znBasic::Chgat(znElem*, znAtData*, int, int) {
    NotProvided(112);
}
znHalfEdge* znBasic::Mvfs(znModel*) {
    NotProvided(113);
}
void znBasic::Kvfs(znHalfEdge*) {
    NotProvided(114);
}
void znBasic::Mev(znHalfEdge*) {
    NotProvided(115);
}
void znBasic::Kev(znHalfEdge*) {
    NotProvided(116);
}
void znBasic::Mve(znHalfEdge*) {
    NotProvided(117);
}
void znBasic::Kve(znHalfEdge*) {
    NotProvided(118);
}
void znBasic::Svme(znHalfEdge*, znHalfEdge*) {
    NotProvided(119);
}
void znBasic::Jvke(znHalfEdge*, znHalfEdge*) {
    NotProvided(120);
}
void znBasic::Mef(znHalfEdge*, znHalfEdge*) {
    NotProvided(121);
}
void znBasic::Kef(znHalfEdge*, znHalfEdge*) {
    NotProvided(122);
}
void znBasic::Kemr(znHalfEdge*, znHalfEdge*) {
    NotProvided(123);
}
void znBasic::Mekr(znHalfEdge*, znHalfEdge*) {
    NotProvided(124);
}
void znBasic::Kfmrh(znFace*, znLoop*) {
    NotProvided(125);
}
znFace* znBasic::Mfkrh(znLoop*) {
    NotProvided(126);
}
znFace* znBasic::Ringmv(znLoop*, znFace*, znLoop**) {
    NotProvided(127);
}
void znBasic::Xchghf(znEdge*) {
    NotProvided(128);
}
znGroup* znBasic::Mrkgrp(znGroup*) {
    NotProvided(129);
}
znShell* znBasic::Mrkshl(znShell*) {
    NotProvided(130);
}
znFace* znBasic::Mrkfc(znFace*, int) {
    NotProvided(131);
}
znEdge* znBasic::Mrked(znEdge*, int) {
    NotProvided(132);
}
znVertex* znBasic::Mrkvx(znVertex*, int) {
    NotProvided(133);
}
znLoop* znBasic::Mrklp(znLoop*) {
    NotProvided(134);
}
znHalfEdge* znBasic::Mrkhflp(znHalfEdge*) {
    NotProvided(135);
}
znHalfEdge* znBasic::Mrkhfvx(znHalfEdge*) {
    NotProvided(136);
}
znSs* znBasic::Mrkss(znSs*) {
    NotProvided(137);
}
znCs* znBasic::Mrkcs(znCs*) {
    NotProvided(138);
}
znSurface* znBasic::Mrksf(znSurface*) {
    NotProvided(139);
}
znCurve* znBasic::Mrkcv(znCurve*) {
    NotProvided(140);
}
znPoint* znBasic::Mrkpt(znPoint*) {
    NotProvided(141);
}
znSurface* znBasic::Mrksd(znSurface*) {
    NotProvided(142);
}
znCurve* znBasic::Mrkcd(znCurve*) {
    NotProvided(143);
}
znPoint* znBasic::Mrkpd(znPoint*) {
    NotProvided(144);
}
void znBasic::DeleteShell(znShell*) {
    NotProvided(160);
}
void znBasic::DeleteWithLinks(znGroup*) {
    NotProvided(161);
}
void znBasic::ClearRecordedAttributes(znElem*) {
    NotProvided(162);
}
znArray<znCs*> znBasic::BuildFromPolylineSet(const znPolyline&, int, znArray<znPoint*>*, znModel*) {
    NotProvided(370);
}
znArray<znSs*> znBasic::BuildFromPolygonSet(const znPolygon&, int, znArray<znPoint*>*, znModel*) {
    NotProvided(371);
}
void znBasic::UpdateSegmentFlags(znShell*) {
    NotProvided(372);
}
void znBasic::BuildSegments(znShell*) {
    NotProvided(373);
}
int znBasic::SurfaceIsTied(const znSurface*) {
    NotProvided(374);
}
int znBasic::CurveIsTied(const znCurve*) {
    NotProvided(375);
}
void znBasic::MarkSurface(znSurface*, int) {
    NotProvided(376);
}
