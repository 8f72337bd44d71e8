// The records of the surface, curve and point geometry: making and killing an element
// (MSF, KSF, MCV, KCV, MPT, KPT), sharing another element's data and giving it up (CSF,
// USF, CCV, UCV, CPT, UPT), and tying the element to its face, edge or vertex and
// detaching it (TSF3, DSF3, TCV3, DCV3, TPT3, DPT3). All are members of inverse pairs with
// one layout per pair.
//
// The making and killing records own a free copy of the element with its own clone of the
// data, never the model's element: the replay makes the element again from a further copy,
// so a record can be replayed any number of times. The records of elements without
// geometry of their own (no data, not owned, not reversed, no images) share one blank copy
// of the class instead: it replays, writes and reads back as each one's own would, and a
// mesh made face by face would otherwise keep a copy for every edge and face. They are written as the two ids and,
// after one line feed in text mode, the element's own record ("surface", "curve  ",
// "point  "). An owned surface's geometry belongs to its face: its copy is the owned header
// alone, as its record is.
//
// A relocating read adds the model's counters to the ids (the data id only when above 0)
// and raises the tolerance of a copy with 3D data (a curve's only when not owned) to the
// current model's tolerance when it is below it; a surface has no tolerance of its own and
// keeps its copy as read.
//
// Undo and Redo run the geometry executors of the world's basic module (znOpExec).
#pragma once

#include <cstdint>
#include <memory>

#include "znCurve.h"
#include "znElem.h"
#include "znOpIntRecord.h"
#include "znPoint.h"
#include "znSurface.h"

// The common part of MSF, KSF, MCV, KCV, MPT and KPT: the element's id, its data's id (0 without
// data) and the element copy. Traits gives the element class and what differs per class.
template <class Derived, int I, class Traits>
class znOpGeomElemRecord : public znOpRecord<Derived, I> {
  public:
    using Elem = typename Traits::Elem;

    ~znOpGeomElemRecord() override;

    int ElemId() const { return id_; }
    int DataId() const { return dataId_; }
    // The record's copy; null for a prototype.
    const Elem* Element() const { return elem_; }

    // A record without copy (a prototype) writes the record of an empty element.
    std::unique_ptr<char[]> Write(int text, int inverse, int& length) const override;
    static znRefPtr FromStream(int text, const char* buf, int length, int& consumed);

  protected:
    // Copies the element, or takes the shared blank copy; a null element leaves the copy
    // null.
    znOpGeomElemRecord(int id, int dataId, const Elem* elem);
    void Relocate() override;

    std::int32_t id_;
    std::int32_t dataId_;
    const Elem* elem_ = nullptr;
};

struct znOpSurfaceTraits {
    using Elem = znSurface;
    static constexpr int kElemKind = ZN_KIND_SURFACE;
    static constexpr int kDataKind = ZN_KIND_SF_DATA;
};

struct znOpCurveTraits {
    using Elem = znCurve;
    static constexpr int kElemKind = ZN_KIND_CURVE;
    static constexpr int kDataKind = ZN_KIND_CV_DATA;
};

struct znOpPointTraits {
    using Elem = znPoint;
    static constexpr int kElemKind = ZN_KIND_POINT;
    static constexpr int kDataKind = ZN_KIND_PT_DATA;
};

class znOpMsf final : public znOpGeomElemRecord<znOpMsf, ZN_OP_MSF, znOpSurfaceTraits> {
  public:
    explicit znOpMsf(int surface = 0, int surfaceData = 0, const znSurface* s = nullptr)
        : znOpGeomElemRecord(surface, surfaceData, s) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpKsf final : public znOpGeomElemRecord<znOpKsf, ZN_OP_KSF, znOpSurfaceTraits> {
  public:
    explicit znOpKsf(int surface = 0, int surfaceData = 0, const znSurface* s = nullptr)
        : znOpGeomElemRecord(surface, surfaceData, s) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpMcv final : public znOpGeomElemRecord<znOpMcv, ZN_OP_MCV, znOpCurveTraits> {
  public:
    explicit znOpMcv(int curve = 0, int curveData = 0, const znCurve* c = nullptr)
        : znOpGeomElemRecord(curve, curveData, c) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpKcv final : public znOpGeomElemRecord<znOpKcv, ZN_OP_KCV, znOpCurveTraits> {
  public:
    explicit znOpKcv(int curve = 0, int curveData = 0, const znCurve* c = nullptr)
        : znOpGeomElemRecord(curve, curveData, c) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpMpt final : public znOpGeomElemRecord<znOpMpt, ZN_OP_MPT, znOpPointTraits> {
  public:
    explicit znOpMpt(int point = 0, int pointData = 0, const znPoint* p = nullptr)
        : znOpGeomElemRecord(point, pointData, p) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpKpt final : public znOpGeomElemRecord<znOpKpt, ZN_OP_KPT, znOpPointTraits> {
  public:
    explicit znOpKpt(int point = 0, int pointData = 0, const znPoint* p = nullptr)
        : znOpGeomElemRecord(point, pointData, p) {}
    int Undo() const override;
    int Redo() const override;
};

// CSF: the connected surface was made to share the source surface's data, its reversed
// flag set from the third field. USF: the connected surface gave its data up; the source
// is the surface that followed it in the sharing ring, the flag its reversed flag before.
class znOpCsf final : public znOpIntRecord<znOpCsf, ZN_OP_CSF, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_SURFACE, ZN_KIND_SURFACE, 0};
    explicit znOpCsf(int source = 0, int connected = 0, int reversed = 0)
        : znOpIntRecord(source, connected, reversed) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpUsf final : public znOpIntRecord<znOpUsf, ZN_OP_USF, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_SURFACE, ZN_KIND_SURFACE, 0};
    explicit znOpUsf(int source = 0, int connected = 0, int reversed = 0)
        : znOpIntRecord(source, connected, reversed) {}
    int Undo() const override;
    int Redo() const override;
};

// CCV: the connected curve was made to share the source curve's data, its reversed flag
// set from the third field. UCV: the connected curve gave its data up; the source is the
// curve that followed it in the sharing ring, the flag its reversed flag before.
class znOpCcv final : public znOpIntRecord<znOpCcv, ZN_OP_CCV, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_CURVE, ZN_KIND_CURVE, 0};
    explicit znOpCcv(int source = 0, int connected = 0, int reversed = 0)
        : znOpIntRecord(source, connected, reversed) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpUcv final : public znOpIntRecord<znOpUcv, ZN_OP_UCV, 3> {
  public:
    static constexpr int kIdKinds[3] = {ZN_KIND_CURVE, ZN_KIND_CURVE, 0};
    explicit znOpUcv(int source = 0, int connected = 0, int reversed = 0)
        : znOpIntRecord(source, connected, reversed) {}
    int Undo() const override;
    int Redo() const override;
};

// CPT and UPT: the same for points, without a flag.
class znOpCpt final : public znOpIntRecord<znOpCpt, ZN_OP_CPT, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_POINT, ZN_KIND_POINT};
    explicit znOpCpt(int source = 0, int connected = 0) : znOpIntRecord(source, connected) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpUpt final : public znOpIntRecord<znOpUpt, ZN_OP_UPT, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_POINT, ZN_KIND_POINT};
    explicit znOpUpt(int source = 0, int connected = 0) : znOpIntRecord(source, connected) {}
    int Undo() const override;
    int Redo() const override;
};

// TSF3: the surface became the face's surface; DSF3: it was detached from the face it
// names.
class znOpTsf3 final : public znOpIntRecord<znOpTsf3, ZN_OP_TSF3, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_FACE, ZN_KIND_SURFACE};
    explicit znOpTsf3(int face = 0, int surface = 0) : znOpIntRecord(face, surface) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpDsf3 final : public znOpIntRecord<znOpDsf3, ZN_OP_DSF3, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_FACE, ZN_KIND_SURFACE};
    explicit znOpDsf3(int face = 0, int surface = 0) : znOpIntRecord(face, surface) {}
    int Undo() const override;
    int Redo() const override;
};

// TCV3: the curve became the edge's curve; DCV3: it was detached from the edge it names.
class znOpTcv3 final : public znOpIntRecord<znOpTcv3, ZN_OP_TCV3, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_EDGE, ZN_KIND_CURVE};
    explicit znOpTcv3(int edge = 0, int curve = 0) : znOpIntRecord(edge, curve) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpDcv3 final : public znOpIntRecord<znOpDcv3, ZN_OP_DCV3, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_EDGE, ZN_KIND_CURVE};
    explicit znOpDcv3(int edge = 0, int curve = 0) : znOpIntRecord(edge, curve) {}
    int Undo() const override;
    int Redo() const override;
};

// TPT3 and DPT3: the same for a vertex and its point.
class znOpTpt3 final : public znOpIntRecord<znOpTpt3, ZN_OP_TPT3, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_VERTEX, ZN_KIND_POINT};
    explicit znOpTpt3(int vertex = 0, int point = 0) : znOpIntRecord(vertex, point) {}
    int Undo() const override;
    int Redo() const override;
};

class znOpDpt3 final : public znOpIntRecord<znOpDpt3, ZN_OP_DPT3, 2> {
  public:
    static constexpr int kIdKinds[2] = {ZN_KIND_VERTEX, ZN_KIND_POINT};
    explicit znOpDpt3(int vertex = 0, int point = 0) : znOpIntRecord(vertex, point) {}
    int Undo() const override;
    int Redo() const override;
};
