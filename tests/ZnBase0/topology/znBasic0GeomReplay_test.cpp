// Random runs of the point, curve and surface primitives, one history step each: undoing
// the steps one by one gives back every earlier model exactly, geometry included, and
// redoing them gives back every later one. A damaged record is refused by its executor.
#include <functional>
#include <random>
#include <vector>

#include "GeomKit.h"
#include "TopologyKit.h"
#include "znElHash.h"
#include "znGeomData.h"
#include "znOpExec.h"

namespace {

using namespace topo;
using namespace geomtest;
using topotest::PrimitiveTest;

class GeomReplay : public PrimitiveTest {
  protected:
    template <class T>
    std::vector<T*> List(int kind) {
        std::vector<T*> out;
        znRingNode* head = *model_->RingHeadForKind(kind);
        if (head == nullptr) return out;
        znRingNode* n = head;
        do {
            out.push_back(static_cast<T*>(n));
            n = n->RingNext();
        } while (n != head);
        return out;
    }
    template <class T>
    T* Pick(std::mt19937& rng, int kind) {
        std::vector<T*> all = List<T>(kind);
        if (all.empty()) return nullptr;
        return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)];
    }
    std::vector<znFace*> Faces() { return {face_}; }

    // One random operation; refusals leave the model as it was and are part of the run.
    void RandomOp(std::mt19937& rng) {
        auto* sf = Pick<znSurface>(rng, ZN_KIND_SURFACE);
        auto* sf2 = Pick<znSurface>(rng, ZN_KIND_SURFACE);
        auto* cv = Pick<znCurve>(rng, ZN_KIND_CURVE);
        auto* cv2 = Pick<znCurve>(rng, ZN_KIND_CURVE);
        auto* pt = Pick<znPoint>(rng, ZN_KIND_POINT);
        auto* pt2 = Pick<znPoint>(rng, ZN_KIND_POINT);
        const bool flag = (rng() & 1) != 0;
        const auto made = [&](auto* elem, auto make) {
            try {
                make(elem);
            } catch (const znErrInvBasic&) {
                delete elem;
            }
        };
        try {
            switch (std::uniform_int_distribution<int>(0, 17)(rng)) {
                case 0:
                    made(NewSurface(flag), [&](znSurface* s) { B().Msf(s, model_); });
                    break;
                case 1:
                    made(NewCurve(flag), [&](znCurve* c) { B().Mcv(c, model_); });
                    break;
                case 2:
                    made(NewPoint(true, rng() % 7), [&](znPoint* p) { B().Mpt(p, model_); });
                    break;
                case 3:
                    if (sf != nullptr) B().KillSurface(sf);
                    break;
                case 4:
                    if (cv != nullptr) B().KillCurve(cv);
                    break;
                case 5:
                    if (pt != nullptr) B().KillPoint(pt);
                    break;
                case 6:
                    if (sf && sf2) {
                        B().Mrksd(sf);
                        B().Csf(sf, sf2, flag);
                    }
                    break;
                case 7:
                    if (cv && cv2) {
                        B().Mrkcd(cv);
                        B().Ccv(cv, cv2, flag);
                    }
                    break;
                case 8:
                    if (pt && pt2 && pt->Data()) {
                        B().Mrkpd(pt);
                        B().Cpt(pt, pt2);
                    }
                    break;
                case 9:
                    if (sf) {
                        B().Mrksd(sf);
                        B().Usf(sf, nullptr);
                    }
                    break;
                case 10:
                    if (cv) {
                        B().Mrkcd(cv);
                        B().Ucv(cv, nullptr);
                    }
                    break;
                case 11:
                    if (pt && pt->Data()) {
                        B().Mrkpd(pt);
                        B().Upt(pt);
                    }
                    break;
                case 12:
                    if (sf) {
                        if (sf->Face())
                            B().Dsf3(sf);
                        else
                            B().Tsf3(face_, sf);
                    }
                    break;
                case 13:
                    if (cv) {
                        if (cv->Link())
                            B().Dcv3(cv);
                        else
                            B().Tcv3(edge_, cv);
                    }
                    break;
                case 14:
                    if (pt) {
                        if (pt->Link())
                            B().Dpt3(pt);
                        else
                            B().Tpt3(vertex_, pt);
                    }
                    break;
                case 15:
                    if (sf) B().Mrksf(sf);
                    break;
                case 16:
                    if (cv) B().Mrkcv(cv);
                    break;
                default:
                    if (pt) B().Mrkpt(pt);
                    break;
            }
        } catch (const znErrInvBasic&) {
        }
    }

    znFace* face_ = nullptr;
    znEdge* edge_ = nullptr;
    znVertex* vertex_ = nullptr;
};

TEST_F(GeomReplay, RandomStepsUndoAndRedoToEqualDumps) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        znHalfEdge* he = B().Mvfs(model_);
        face_ = he->Face();
        B().Mev(he);
        edge_ = face_->Shell()->EdgeRing();
        vertex_ = edge_->FirstHalfEdge()->Vertex();
        StartRecording();
        CloseStep(model_);
        std::vector<std::string> dumps{Dump()};
        constexpr int kSteps = 60;
        for (int i = 0; i < kSteps; ++i) {
            OpenStep(model_);
            for (int k = 0; k < 3; ++k)
                RandomOp(rng);
            CloseStep(model_);
            dumps.push_back(Dump());
            ASSERT_EQ(Check(), "");
        }
        for (int i = kSteps; i > 0; --i) {
            UndoStep(model_);
            ASSERT_EQ(Dump(), dumps[static_cast<std::size_t>(i - 1)]) << "undo of step " << i;
        }
        for (int i = 1; i <= kSteps; ++i) {
            RedoStep(model_);
            ASSERT_EQ(Dump(), dumps[static_cast<std::size_t>(i)]) << "redo of step " << i;
        }
        // The next seed starts on a fresh model.
        TearDown();
        SetUp();
    }
}

TEST_F(GeomReplay, ExecutorsRefuseIdsOfNoElementOrTheWrongKind) {
    znHalfEdge* he = B().Mvfs(model_);
    znFace* face = he->Face();
    auto* sf = NewSurface(false);
    B().Msf(sf, model_);
    auto* pt = NewPoint(true);
    B().Mpt(pt, model_);
    const std::string before = Dump();
    znOpExec& x = Executors();
    znSurface copy;
    const std::function<void()> calls[] = {
        [&] { x.ExecTsf3(face->Id(), sf->Id() + 5); },  // no such surface
        [&] { x.ExecTsf3(face->Id() + 9, sf->Id()); },  // no such face
        [&] { x.ExecDsf3(face->Id(), sf->Id()); },      // not tied to that face
        [&] { x.ExecKsf(sf->Id(), 7, &copy); },         // other data than recorded
        [&] { x.ExecMsf(sf->Id(), 0, &copy); },         // the id is taken
        [&] { x.ExecUpt(pt->Id(), pt->Id()); },         // not its ring predecessor
        [&] { x.ExecCcv(pt->Id(), pt->Id(), 0); },      // point ids as curves
        [&] { x.ExecKpt(pt->Id(), 0, nullptr); },       // data id 0 for a point with data
        [&] { x.ExecMpt(pt->Id() + 1, 0, nullptr); },   // a record without its copy
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(calls[i](), znErrInvBasic);
        EXPECT_EQ(Dump(), before);
    }
}

}  // namespace
