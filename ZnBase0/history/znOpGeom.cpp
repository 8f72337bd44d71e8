// The surface, curve and point records.
#include "znOpGeom.h"

#include <memory>

#include "znError.h"
#include "znModel.h"
#include "znOpCodec.h"
#include "znOpExecutor.h"
#include "znWorld.h"

namespace {

// Tag, two ints, the line feed and the codec's margin before the element's bytes.
constexpr std::size_t kHeaderRoom = 8 + 2 * 17 + 1 + 32;

// What differs between surfaces, curves and points: the copy a record keeps and the copy
// with a raised tolerance that a relocating read may make.

// An owned surface stands for the geometry its face builds, which the face builds again
// when the surface is made anew: its copy is the owned header, as its record is. Building
// the face's geometry here instead would fail for a face that cannot be filled.
znSurface* CopyOf(const znSurface& s) {
    std::unique_ptr<znSurface> copy(new znSurface);
    if (s.IsOwned()) {
        copy->OrFlags(znGeomElem::kOwned | (s.IsReversed() ? znGeomElem::kReversed : 0u));
    } else {
        s.Copy(*copy);
    }
    return copy.release();
}

znCurve* CopyOf(const znCurve& c) {
    std::unique_ptr<znCurve> copy(new znCurve);
    c.CopyInto(*copy);
    return copy.release();
}

znPoint* CopyOf(const znPoint& p) {
    std::unique_ptr<znPoint> copy(new znPoint);
    p.Copy(*copy);
    return copy.release();
}

// Whether the element's copy would be a default element of its class: no data, neither
// owned nor reversed, and for a curve no images. A point always has data.
bool IsBlank(const znSurface& s) {
    return !s.IsOwned() && !s.IsReversed() && s.Data() == nullptr;
}

bool IsBlank(const znCurve& c) {
    return !c.IsOwned() && !c.IsReversed() && c.Data() == nullptr && c.NextTemp() == nullptr;
}

bool IsBlank(const znPoint&) {
    return false;
}

// The blank copy the records of blank elements share. Never handed out for a change: the
// records only write it and make fresh elements from it.
template <class Elem>
const Elem* SharedBlank() {
    static const Elem blank;
    return &blank;
}

// The copy that carries the model's tolerance, or null when the copy keeps its own: an
// owned curve, a copy without data, or one whose tolerance is at least the model's.
// A surface has no tolerance of its own to raise.
znSurface* WithModelTolerance(const znSurface&, double) {
    return nullptr;
}

znCurve* WithModelTolerance(const znCurve& c, double modelTol) {
    if (c.IsOwned() || c.Data() == nullptr || c.Tolerance() >= modelTol) return nullptr;
    std::unique_ptr<znCurve> copy(new znCurve);
    *copy = c.Copy(modelTol);
    return copy.release();
}

znPoint* WithModelTolerance(const znPoint& p, double modelTol) {
    if (p.Data() == nullptr || p.Tolerance() >= modelTol) return nullptr;
    std::unique_ptr<znPoint> copy(new znPoint);
    p.CopyWith(*copy, modelTol);
    return copy.release();
}

}  // namespace

// ---- MSF, KSF, MCV, KCV, MPT, KPT ---------------------------------------------------------

template <class Derived, int I, class Traits>
znOpGeomElemRecord<Derived, I, Traits>::znOpGeomElemRecord(int id, int dataId, const Elem* elem)
    : id_(id), dataId_(dataId) {
    if (elem != nullptr) elem_ = IsBlank(*elem) ? SharedBlank<Elem>() : CopyOf(*elem);
}

template <class Derived, int I, class Traits>
znOpGeomElemRecord<Derived, I, Traits>::~znOpGeomElemRecord() {
    if (elem_ != SharedBlank<Elem>()) delete elem_;
}

template <class Derived, int I, class Traits>
std::unique_ptr<char[]> znOpGeomElemRecord<Derived, I, Traits>::Write(int text, int inverse,
                                                                      int& length) const {
    // A prototype has no copy; it writes the record of an empty element, which reads
    // back as a record of its class.
    const Elem empty;
    int elemBytes = 0;
    const std::unique_ptr<char[]> elem = (elem_ != nullptr ? *elem_ : empty).Write(text, elemBytes);
    znOpWriter out(text, kHeaderRoom + static_cast<std::size_t>(elemBytes));
    out.Tag(this->Name(inverse));
    const std::int32_t ints[2] = {id_, dataId_};
    out.Ints(ints, 2);
    out.TextNewline();
    out.Bytes(elem.get(), elemBytes);
    return out.Finish(length);
}

template <class Derived, int I, class Traits>
znRefPtr znOpGeomElemRecord<Derived, I, Traits>::FromStream(int text, const char* buf, int length,
                                                            int& consumed) {
    consumed = 0;
    znOpReader in(text, buf, length);
    std::int32_t ints[2];
    if (in.Ints(ints, 2) <= 0 || in.Left() <= 0) return {};
    znOpData::CheckReadId(ints[0]);
    znOpData::CheckReadId(ints[1]);
    std::unique_ptr<Elem> elem(new Elem);
    int elemBytes = 0;
    elem->Read(text, in.Here(), in.Left(), elemBytes);
    if (elemBytes <= 0) return {};
    znRefPtr held(new Derived());
    auto* rec = static_cast<znOpGeomElemRecord*>(static_cast<Derived*>(held.Get()));
    rec->id_ = ints[0];
    rec->dataId_ = ints[1];
    rec->elem_ = elem.release();
    consumed = in.Pos() + elemBytes;
    return held;
}

template <class Derived, int I, class Traits>
void znOpGeomElemRecord<Derived, I, Traits>::Relocate() {
    znOpData::RelocateId(id_, Traits::kElemKind);
    if (dataId_ > 0) znOpData::RelocateId(dataId_, Traits::kDataKind);
    // RelocateId has made sure that there is a current model.
    const double modelTol = zn_World->CurrentModel()->Tolerance();
    if (elem_ == nullptr) return;
    if (Elem* raised = WithModelTolerance(*elem_, modelTol)) {
        if (elem_ != SharedBlank<Elem>()) delete elem_;
        elem_ = raised;
    }
}

template class znOpGeomElemRecord<znOpMsf, ZN_OP_MSF, znOpSurfaceTraits>;
template class znOpGeomElemRecord<znOpKsf, ZN_OP_KSF, znOpSurfaceTraits>;
template class znOpGeomElemRecord<znOpMcv, ZN_OP_MCV, znOpCurveTraits>;
template class znOpGeomElemRecord<znOpKcv, ZN_OP_KCV, znOpCurveTraits>;
template class znOpGeomElemRecord<znOpMpt, ZN_OP_MPT, znOpPointTraits>;
template class znOpGeomElemRecord<znOpKpt, ZN_OP_KPT, znOpPointTraits>;

int znOpMsf::Undo() const {
    Executor().ExecKsf(id_, dataId_, elem_);
    return 0;
}
int znOpMsf::Redo() const {
    Executor().ExecMsf(id_, dataId_, elem_);
    return 0;
}
int znOpKsf::Undo() const {
    Executor().ExecMsf(id_, dataId_, elem_);
    return 0;
}
int znOpKsf::Redo() const {
    Executor().ExecKsf(id_, dataId_, elem_);
    return 0;
}
int znOpMcv::Undo() const {
    Executor().ExecKcv(id_, dataId_, elem_);
    return 0;
}
int znOpMcv::Redo() const {
    Executor().ExecMcv(id_, dataId_, elem_);
    return 0;
}
int znOpKcv::Undo() const {
    Executor().ExecMcv(id_, dataId_, elem_);
    return 0;
}
int znOpKcv::Redo() const {
    Executor().ExecKcv(id_, dataId_, elem_);
    return 0;
}
int znOpMpt::Undo() const {
    Executor().ExecKpt(id_, dataId_, elem_);
    return 0;
}
int znOpMpt::Redo() const {
    Executor().ExecMpt(id_, dataId_, elem_);
    return 0;
}
int znOpKpt::Undo() const {
    Executor().ExecMpt(id_, dataId_, elem_);
    return 0;
}
int znOpKpt::Redo() const {
    Executor().ExecKpt(id_, dataId_, elem_);
    return 0;
}

// ---- CSF, USF, CCV, UCV, CPT, UPT, TSF3, DSF3, TCV3, DCV3, TPT3, DPT3 ----------------------

int znOpCsf::Undo() const {
    Executor().ExecUsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCsf::Redo() const {
    Executor().ExecCsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUsf::Undo() const {
    Executor().ExecCsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUsf::Redo() const {
    Executor().ExecUsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCcv::Undo() const {
    Executor().ExecUcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCcv::Redo() const {
    Executor().ExecCcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUcv::Undo() const {
    Executor().ExecCcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUcv::Redo() const {
    Executor().ExecUcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCpt::Undo() const {
    Executor().ExecUpt(f_[0], f_[1]);
    return 0;
}
int znOpCpt::Redo() const {
    Executor().ExecCpt(f_[0], f_[1]);
    return 0;
}
int znOpUpt::Undo() const {
    Executor().ExecCpt(f_[0], f_[1]);
    return 0;
}
int znOpUpt::Redo() const {
    Executor().ExecUpt(f_[0], f_[1]);
    return 0;
}
int znOpTsf3::Undo() const {
    Executor().ExecDsf3(f_[0], f_[1]);
    return 0;
}
int znOpTsf3::Redo() const {
    Executor().ExecTsf3(f_[0], f_[1]);
    return 0;
}
int znOpDsf3::Undo() const {
    Executor().ExecTsf3(f_[0], f_[1]);
    return 0;
}
int znOpDsf3::Redo() const {
    Executor().ExecDsf3(f_[0], f_[1]);
    return 0;
}
int znOpTcv3::Undo() const {
    Executor().ExecDcv3(f_[0], f_[1]);
    return 0;
}
int znOpTcv3::Redo() const {
    Executor().ExecTcv3(f_[0], f_[1]);
    return 0;
}
int znOpDcv3::Undo() const {
    Executor().ExecTcv3(f_[0], f_[1]);
    return 0;
}
int znOpDcv3::Redo() const {
    Executor().ExecDcv3(f_[0], f_[1]);
    return 0;
}
int znOpTpt3::Undo() const {
    Executor().ExecDpt3(f_[0], f_[1]);
    return 0;
}
int znOpTpt3::Redo() const {
    Executor().ExecTpt3(f_[0], f_[1]);
    return 0;
}
int znOpDpt3::Undo() const {
    Executor().ExecTpt3(f_[0], f_[1]);
    return 0;
}
int znOpDpt3::Redo() const {
    Executor().ExecDpt3(f_[0], f_[1]);
    return 0;
}
