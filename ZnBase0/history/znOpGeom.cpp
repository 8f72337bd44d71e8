// The surface, curve and point records and the defaults of their executors.
#include "znOpGeom.h"

#include <memory>

#include "znBasic.h"
#include "znError.h"
#include "znModel.h"
#include "znOpCodec.h"
#include "znWorld.h"

namespace {

constexpr const char* kUnit = "znOpData";
constexpr int kLineNoExecutor = 910;

// Tag, two ints, the line feed and the codec's margin before the element's bytes.
constexpr std::size_t kHeaderRoom = 8 + 2 * 17 + 1 + 32;

znOpGeomExec& GeomExecutor() {
    znBasic* basic = zn_World != nullptr ? zn_World->Basic() : nullptr;
    auto* executor = dynamic_cast<znOpGeomExec*>(basic);
    if (executor == nullptr) throw znErrNoModule(kUnit, kLineNoExecutor);
    return *executor;
}

[[noreturn]] void Refuse(int index) {
    throw znErrNoModule("znOpGeom", 40 + index);
}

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

// ---- executor defaults ----------------------------------------------------------------------

int znOpGeomExec::ExecMsf(int, int, const znSurface*) {
    Refuse(ZN_OP_MSF);
}
int znOpGeomExec::ExecKsf(int, int, const znSurface*) {
    Refuse(ZN_OP_KSF);
}
int znOpGeomExec::ExecMcv(int, int, const znCurve*) {
    Refuse(ZN_OP_MCV);
}
int znOpGeomExec::ExecKcv(int, int, const znCurve*) {
    Refuse(ZN_OP_KCV);
}
int znOpGeomExec::ExecMpt(int, int, const znPoint*) {
    Refuse(ZN_OP_MPT);
}
int znOpGeomExec::ExecKpt(int, int, const znPoint*) {
    Refuse(ZN_OP_KPT);
}
int znOpGeomExec::ExecCsf(int, int, int) {
    Refuse(ZN_OP_CSF);
}
int znOpGeomExec::ExecUsf(int, int, int) {
    Refuse(ZN_OP_USF);
}
int znOpGeomExec::ExecCcv(int, int, int) {
    Refuse(ZN_OP_CCV);
}
int znOpGeomExec::ExecUcv(int, int, int) {
    Refuse(ZN_OP_UCV);
}
int znOpGeomExec::ExecCpt(int, int) {
    Refuse(ZN_OP_CPT);
}
int znOpGeomExec::ExecUpt(int, int) {
    Refuse(ZN_OP_UPT);
}
int znOpGeomExec::ExecTsf3(int, int) {
    Refuse(ZN_OP_TSF3);
}
int znOpGeomExec::ExecDsf3(int, int) {
    Refuse(ZN_OP_DSF3);
}
int znOpGeomExec::ExecTcv3(int, int) {
    Refuse(ZN_OP_TCV3);
}
int znOpGeomExec::ExecDcv3(int, int) {
    Refuse(ZN_OP_DCV3);
}
int znOpGeomExec::ExecTpt3(int, int) {
    Refuse(ZN_OP_TPT3);
}
int znOpGeomExec::ExecDpt3(int, int) {
    Refuse(ZN_OP_DPT3);
}

// ---- MSF, KSF, MCV, KCV, MPT, KPT ---------------------------------------------------------

template <class Derived, int I, class Traits>
znOpGeomElemRecord<Derived, I, Traits>::znOpGeomElemRecord(int id, int dataId, const Elem* elem)
    : id_(id), dataId_(dataId) {
    if (elem != nullptr) elem_ = CopyOf(*elem);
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
        delete elem_;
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
    GeomExecutor().ExecKsf(id_, dataId_, elem_);
    return 0;
}
int znOpMsf::Redo() const {
    GeomExecutor().ExecMsf(id_, dataId_, elem_);
    return 0;
}
int znOpKsf::Undo() const {
    GeomExecutor().ExecMsf(id_, dataId_, elem_);
    return 0;
}
int znOpKsf::Redo() const {
    GeomExecutor().ExecKsf(id_, dataId_, elem_);
    return 0;
}
int znOpMcv::Undo() const {
    GeomExecutor().ExecKcv(id_, dataId_, elem_);
    return 0;
}
int znOpMcv::Redo() const {
    GeomExecutor().ExecMcv(id_, dataId_, elem_);
    return 0;
}
int znOpKcv::Undo() const {
    GeomExecutor().ExecMcv(id_, dataId_, elem_);
    return 0;
}
int znOpKcv::Redo() const {
    GeomExecutor().ExecKcv(id_, dataId_, elem_);
    return 0;
}
int znOpMpt::Undo() const {
    GeomExecutor().ExecKpt(id_, dataId_, elem_);
    return 0;
}
int znOpMpt::Redo() const {
    GeomExecutor().ExecMpt(id_, dataId_, elem_);
    return 0;
}
int znOpKpt::Undo() const {
    GeomExecutor().ExecMpt(id_, dataId_, elem_);
    return 0;
}
int znOpKpt::Redo() const {
    GeomExecutor().ExecKpt(id_, dataId_, elem_);
    return 0;
}

// ---- CSF, USF, CCV, UCV, CPT, UPT, TSF3, DSF3, TCV3, DCV3, TPT3, DPT3 ----------------------

int znOpCsf::Undo() const {
    GeomExecutor().ExecUsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCsf::Redo() const {
    GeomExecutor().ExecCsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUsf::Undo() const {
    GeomExecutor().ExecCsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUsf::Redo() const {
    GeomExecutor().ExecUsf(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCcv::Undo() const {
    GeomExecutor().ExecUcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCcv::Redo() const {
    GeomExecutor().ExecCcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUcv::Undo() const {
    GeomExecutor().ExecCcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpUcv::Redo() const {
    GeomExecutor().ExecUcv(f_[0], f_[1], f_[2]);
    return 0;
}
int znOpCpt::Undo() const {
    GeomExecutor().ExecUpt(f_[0], f_[1]);
    return 0;
}
int znOpCpt::Redo() const {
    GeomExecutor().ExecCpt(f_[0], f_[1]);
    return 0;
}
int znOpUpt::Undo() const {
    GeomExecutor().ExecCpt(f_[0], f_[1]);
    return 0;
}
int znOpUpt::Redo() const {
    GeomExecutor().ExecUpt(f_[0], f_[1]);
    return 0;
}
int znOpTsf3::Undo() const {
    GeomExecutor().ExecDsf3(f_[0], f_[1]);
    return 0;
}
int znOpTsf3::Redo() const {
    GeomExecutor().ExecTsf3(f_[0], f_[1]);
    return 0;
}
int znOpDsf3::Undo() const {
    GeomExecutor().ExecTsf3(f_[0], f_[1]);
    return 0;
}
int znOpDsf3::Redo() const {
    GeomExecutor().ExecDsf3(f_[0], f_[1]);
    return 0;
}
int znOpTcv3::Undo() const {
    GeomExecutor().ExecDcv3(f_[0], f_[1]);
    return 0;
}
int znOpTcv3::Redo() const {
    GeomExecutor().ExecTcv3(f_[0], f_[1]);
    return 0;
}
int znOpDcv3::Undo() const {
    GeomExecutor().ExecTcv3(f_[0], f_[1]);
    return 0;
}
int znOpDcv3::Redo() const {
    GeomExecutor().ExecDcv3(f_[0], f_[1]);
    return 0;
}
int znOpTpt3::Undo() const {
    GeomExecutor().ExecDpt3(f_[0], f_[1]);
    return 0;
}
int znOpTpt3::Redo() const {
    GeomExecutor().ExecTpt3(f_[0], f_[1]);
    return 0;
}
int znOpDpt3::Undo() const {
    GeomExecutor().ExecTpt3(f_[0], f_[1]);
    return 0;
}
int znOpDpt3::Redo() const {
    GeomExecutor().ExecDpt3(f_[0], f_[1]);
    return 0;
}
