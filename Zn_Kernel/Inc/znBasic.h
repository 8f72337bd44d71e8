// The raw topology module: the only code that links and unlinks elements, hands out
// their ids, stamps what it touches and records each change in the model's history.
//
// The world holds one in its basic-topology slot. The validating Euler module sits on
// top of it for the system's callers; the history's replay executors call it directly.
// It checks only what it needs to run and to be undone exactly (znErrInvBasic).
//
// Ring heads. Every operation demands particular elements at the heads of the rings it
// works on and leaves the heads exactly as its inverse demands them, so that a recorded
// step replays in either direction into the same rings, the same order and the same ids.
// Callers starting from arbitrary elements first move the heads with the mark
// operations, which are recorded too.
//
// An operation this interface names but a module does not provide throws znErrNoModule
// ("znBasic"), so callers can probe optional operations.
#pragma once

#include "znArray.h"
#include "znCountedPtr.h"

class znAtData;
class znCs;
class znCurve;
class znEdge;
class znElem;
class znFace;
class znGroup;
class znHalfEdge;
class znLoop;
class znMatrix;
class znPolygon;
class znPolyline;
class znModel;
class znPoint;
class znShell;
class znSs;
class znSurface;
class znVector;
class znVertex;

class znBasic {
  public:
    virtual ~znBasic() = default;
    // The module owns state of its own and tears it down itself.
    virtual void Destroy() { delete this; }

    // ---- queries, tree marks and cache drops (never recorded) ----------------------------

    // 1 when the element belongs to the world's current model, else 0.
    virtual int InCurrentModel(const znElem* elem);
    // 1 when the surface (curve) is tied to a face (edge), else 0.
    virtual int SurfaceIsTied(const znSurface* surface);
    virtual int CurveIsTied(const znCurve* curve);
    // Sets (on = 1) or clears flag bit 16 on the group and every group above it.
    virtual void MarkTree(znGroup* group, int on);
    // Sets flag bit 16 to on for every face, edge, vertex and half-edge of the shell and
    // to the opposite for every loop; the shell's own flags are left alone.
    virtual void MarkShellTree(znShell* shell, int on);
    // The same for the whole edge-connected component of the face; nothing when the face
    // is in that state already.
    virtual void MarkFaceTree(znFace* face, int on);
    // Flag bit 16 of the element (null: nothing) and of its data, unless the curve is
    // owned (its data then only caches the line of its edge).
    virtual void MarkSurface(znSurface* surface, int on);
    virtual void MarkCurve(znCurve* curve, int on);
    virtual znPoint* MarkPoint(znPoint* point, int on);
    // Drop the face's cached geometry; with neighbours set on a shell of shape kind 1,
    // the surfaces of the faces across its edges too.
    virtual void RefreshFace(znFace* face, int neighbours);
    virtual void RefreshEdge(znEdge* edge, int neighbours);
    virtual void RefreshVertex(znVertex* vertex, int neighbours);
    virtual void DropFaceSurface(znFace* face);
    virtual void DropEdgeCurve(znEdge* edge);

    // ---- marker and attribute operations -------------------------------------------------

    // Records value in the model's history; returns it.
    virtual int Nop(int value, znModel* model);
    // Puts the value on the element directly, replacing one of the same name; returns
    // the value's name.
    virtual const char* Setat(znElem* elem, znAtData* value);
    // Takes the value of that name off the element; returns it, null when absent.
    virtual znAtDataPtr Delat(znElem* elem, const char* name);
    // The element's attribute replacement in direct mode; returns what it replaced.
    virtual znAtDataPtr Chgat(znElem* elem, znAtData* value, int index, int countChange);

    // ---- Euler operators on the half-edge structure ---------------------------------------

    // A shell of one face, one loop, one vertex and one edge-less half-edge.
    virtual znHalfEdge* Mvfs(znModel* model);
    virtual void Kvfs(znHalfEdge* he);
    // A new edge and vertex at the start vertex of he.
    virtual void Mev(znHalfEdge* he);
    virtual void Kev(znHalfEdge* he);
    // Splits the edge of he (its first half-edge) at a new vertex.
    virtual void Mve(znHalfEdge* he);
    virtual void Kve(znHalfEdge* he);
    // Splits the vertex of a: the half-edges from a round to b move to a new vertex,
    // joined to the old one by a new edge.
    virtual void Svme(znHalfEdge* a, znHalfEdge* b);
    virtual void Jvke(znHalfEdge* he, znHalfEdge* mate);
    // A new edge from a's vertex to b's vertex across their loop, and a new face.
    // Mef and Kef (and their undo and redo) move only the half-edges of the loop's shorter
    // side; where that side must keep the other loop's identity, the two loop objects trade
    // identities (id, face, place in the loop ring, outer role). So a znLoop* held across
    // either call may afterwards name the other face's loop (Mef: a's former loop object can
    // become the new face's loop), or a destroyed loop (Kef: the object that survives can be
    // q's, with p's loop's identity). Read the loop again from a half-edge (he->Loop()) or
    // look it up by id; half-edges, edges, vertices and faces keep their objects.
    virtual void Mef(znHalfEdge* a, znHalfEdge* b);
    virtual void Kef(znHalfEdge* p, znHalfEdge* q);
    // Kills an edge whose two half-edges share a loop, splitting off a new ring loop.
    virtual void Kemr(znHalfEdge* p, znHalfEdge* q);
    virtual void Mekr(znHalfEdge* p, znHalfEdge* q);
    // The outer loop of another face becomes a ring of face; that face is killed.
    virtual void Kfmrh(znFace* face, znLoop* loop);
    // An inner loop becomes the outer loop of a new face; returns the face that held it.
    virtual znFace* Mfkrh(znLoop* loop);
    // Moves a loop into another face of its shell, or makes it the outer loop of its own
    // face; out receives the loop an undo moves back. Returns the loop's former face.
    virtual znFace* Ringmv(znLoop* loop, znFace* face, znLoop** out);
    // Exchanges the edge's two half-edges.
    virtual void Xchghf(znEdge* edge);

    // ---- ring-head marks: each makes the element the head and returns the old head -------

    virtual znGroup* Mrkgrp(znGroup* group);
    virtual znShell* Mrkshl(znShell* shell);
    // With relink set, the element and the old head also exchange their places.
    virtual znFace* Mrkfc(znFace* face, int relink);
    virtual znEdge* Mrked(znEdge* edge, int relink);
    virtual znVertex* Mrkvx(znVertex* vertex, int relink);
    virtual znLoop* Mrklp(znLoop* loop);
    // The half-edge becomes its loop's first half-edge, or its vertex's half-edge.
    virtual znHalfEdge* Mrkhflp(znHalfEdge* he);
    virtual znHalfEdge* Mrkhfvx(znHalfEdge* he);
    virtual znSs* Mrkss(znSs* ss);
    virtual znCs* Mrkcs(znCs* cs);
    virtual znSurface* Mrksf(znSurface* surface);
    virtual znCurve* Mrkcv(znCurve* curve);
    virtual znPoint* Mrkpt(znPoint* point);
    // The element becomes the head of the ring of elements sharing its geometric data.
    virtual znSurface* Mrksd(znSurface* surface);
    virtual znCurve* Mrkcd(znCurve* curve);
    virtual znPoint* Mrkpd(znPoint* point);

    // ---- point, curve and surface elements --------------------------------------------------

    // Registers a free element (id 0) in the model as the head of its list, with its data.
    virtual void Msf(znSurface* surface, znModel* model);
    // Unregisters an untied element heading its model's list; the caller destroys it.
    virtual void Ksf(znSurface* surface);
    virtual void Mcv(znCurve* curve, znModel* model);
    virtual void Kcv(znCurve* curve);
    virtual void Mpt(znPoint* point, znModel* model);
    virtual void Kpt(znPoint* point);
    // Makes y, untied and without data, share the data of x, which heads the data's ring.
    virtual void Csf(znSurface* x, znSurface* y, int reversed);
    // x, heading its data's ring and not alone there, gives the data up; returns the
    // element now heading the ring. reversed, when given, receives x's former flag.
    virtual znSurface* Usf(znSurface* x, int* reversed);
    virtual void Ccv(znCurve* x, znCurve* y, int reversed);
    virtual znCurve* Ucv(znCurve* x, int* reversed);
    virtual void Cpt(znPoint* x, znPoint* y);
    virtual znPoint* Upt(znPoint* x);
    // Ties an untied element to a face (edge, vertex) that has none; detaching returns
    // the face (edge, vertex).
    virtual void Tsf3(znFace* face, znSurface* surface);
    virtual znFace* Dsf3(znSurface* surface);
    virtual void Tcv3(znEdge* edge, znCurve* curve);
    virtual znEdge* Dcv3(znCurve* curve);
    virtual void Tpt3(znVertex* vertex, znPoint* point);
    virtual znVertex* Dpt3(znPoint* point);
    // Unshares, unregisters and destroys an untied element through the recorded
    // operations; null does nothing.
    virtual void KillSurface(znSurface* surface);
    virtual void KillCurve(znCurve* curve);
    virtual void KillPoint(znPoint* point);

    // ---- shape elements -------------------------------------------------------------------

    // A new surface-shape (curve-shape) element of kind 0, untied, heading its model ring.
    virtual znSs* Mss(znModel* model);
    // Kills an untied element that heads its model ring.
    virtual void Kss(znSs* ss);
    virtual znCs* Mcs(znModel* model);
    virtual void Kcs(znCs* cs);
    // Ties an untied element to a shell that has no shape element; detaching returns the
    // shell.
    virtual void Tss(znShell* shell, znSs* ss);
    virtual znShell* Dss(znSs* ss);
    virtual void Tcs(znShell* shell, znCs* cs);
    virtual znShell* Dcs(znCs* cs);
    // Sets the kind of an element of kind 0 (kind 0 does nothing); clearing returns the
    // kind it had.
    virtual void Ttyss(znSs* ss, int kind);
    virtual int Dtyss(znSs* ss);
    virtual void Ttycs(znCs* cs, int kind);
    virtual int Dtycs(znCs* cs);

    // ---- groups -----------------------------------------------------------------------------

    // A new group heading the model's group ring.
    virtual znGroup* Gengrp(znModel* model);
    // Deletes the newest group of its model, which must carry no transformation.
    virtual void Delgrp(znGroup* group);
    // Links child under group (and group above child); releasing unlinks them.
    virtual void Addgrp(znGroup* group, znGroup* child);
    virtual void Relgrp(znGroup* group, znGroup* child);
    // Makes the shell a member of the group; releasing leaves the shell in no group.
    virtual void Addshl(znGroup* group, znShell* shell);
    virtual void Relshl(znGroup* group, znShell* shell);
    // Composes the matrix onto the group's transformation; the identity does nothing.
    virtual void Trsgrp(znGroup* group, const znMatrix& matrix);

    // ---- deleting shells and groups ---------------------------------------------------------

    // Takes the shell apart through recorded operations only, releasing it from its group
    // first, so that undoing (or replaying inversely) rebuilds it with its ids and ring
    // orders.
    virtual void DeleteShell(znShell* shell);
    // Releases the group from every group above and below it and from its shells, brings
    // its transformation back to none and deletes it, all recorded; its attributes go
    // directly.
    virtual void DeleteWithLinks(znGroup* group);
    // Removes directly, without recording, the attributes of the recorded classes that are
    // not handler types.
    virtual void ClearRecordedAttributes(znElem* elem);

    // ---- whole shells ------------------------------------------------------------------------

    // Transform the shell's geometry; every data object the shell uses must be used by
    // this shell only. The axis and the normal are taken as given.
    virtual void Mvshl(znShell* shell, const znVector& offset);
    virtual void Rotshl(znShell* shell, const znVector& point, const znVector& axis,
                        double angle);
    virtual void Sclshl(znShell* shell, const znVector& centre, double factor);
    virtual void Mirshl(znShell* shell, const znVector& point, const znVector& normal);
    virtual void Trsshl(znShell* shell, const znMatrix& matrix);
    // Turns the shell inside out.
    virtual void Negshl(znShell* shell);
    // The part connected to the face, which heads its shell's face ring and whose part
    // leads the shell's rings, becomes a new shell (without shape element); returns it.
    virtual znShell* Sepshl(znFace* face);
    // The newest shell, headed by the face and without shape element, goes back into
    // target, its elements in front of target's.
    virtual void Mrgshl(znShell* target, znFace* face);
    // A copy of the shell without shape element, sharing the shell's geometric data.
    virtual znShell* Cpyshl(znShell* shell);
    // Removes a copy again; it must be the model's newest shell.
    virtual void Unishl(znShell* shell, znShell* copy);

    // ---- whole models (never recorded: they make, replace or drop histories) ------------

    // A new model of the world; mode 1 gives it a history. It does not become current.
    virtual znModel* CreateModel(int historyMode);
    // Deletes the model with everything in it; returns its history mode.
    virtual int DeleteModel(znModel* model);
    // A new model with copies of every element (or, given shells, of those shells with
    // their shape elements, geometry and groups), keeping ids and ring orders.
    virtual znModel* CopyModel(znModel* model, const znArray<znShell*>* shells);
    // Returns the previous current model.
    virtual znModel* SetCurrentModel(znModel* model);
    virtual void CreateHistory(znModel* model);
    virtual void DeleteHistory(znModel* model);
    // Numbers every element afresh from 1; the model must have no history.
    virtual void RenumberIds(znModel* model);
    // Both return the previous value; the model must have no history.
    virtual double SetTolerance(znModel* model, double tolerance);
    virtual double SetScale(znModel* model, double scale, int rescale);
    virtual int SaveModel(znModel* model, const char* path, int text, int option, int history);
    virtual int SaveShells(const znArray<znShell*>& shells, const char* path, int text,
                           int option);
    virtual znModel* LoadModel(const char* path, int* text, int* option);
    virtual znArray<znShell*> LoadShells(znArray<znShell*>& result, znModel* model,
                                         const char* path, int* text, int* option);

    // ---- polygon and polyline sets, face segments (never recorded) --------------------------

    // Wire shells, one per connected group of the set's polylines, each with a curve-shape
    // element of the kind's low three bits. pointsOut receives, per input point, the point
    // element of its vertex, or null when no edge uses it. Returns the curve-shape elements.
    virtual znArray<znCs*> BuildFromPolylineSet(const znPolyline& set, int kind,
                                                znArray<znPoint*>* pointsOut, znModel* model);
    // Closed shells, one per edge-connected part of the mesh, each hole closed by a face
    // without a surface. Returns the surface-shape elements, or nothing (the model
    // unchanged) when the mesh is no manifold, consistently oriented surface; pointsOut
    // then is left alone.
    virtual znArray<znSs*> BuildFromPolygonSet(const znPolygon& mesh, int kind,
                                               znArray<znPoint*>* pointsOut, znModel* model);
    // Whether the shell takes part in face segments; marks it and its elements for a
    // rebuild and drops its segments.
    virtual void UpdateSegmentFlags(znShell* shell);
    // Rebuilds the segments of a shell marked for it.
    virtual void BuildSegments(znShell* shell);
};
