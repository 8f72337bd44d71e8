// The point, curve and surface primitives: registering, sharing data, tying to the topology,
// and what each one refuses without changing or recording anything.
#include <functional>
#include <memory>

#include "GeomKit.h"
#include "TopologyKit.h"
#include "znElHash.h"
#include "znGeomData.h"

namespace {

using namespace topo;
using namespace geomtest;
using topotest::PrimitiveTest;
using topotest::Strings;

// A model with a shell of one edge and elements of every state the primitives tell apart.
class GeomPrimitives : public PrimitiveTest {
  protected:
    void SetUp() override {
        PrimitiveTest::SetUp();
        znHalfEdge* he = B().Mvfs(model_);
        face = he->Face();
        B().Mev(he);
        edge = face->Shell()->EdgeRing();
        vertex = edge->FirstHalfEdge()->Vertex();
        other = edge->SecondHalfEdge()->Vertex();

        sfData = Made(NewSurface(true));
        sfShared = Made(NewSurface(false));
        B().Csf(sfData, sfShared, 1);  // heads the data ring of two
        sfBare = Made(NewSurface(false));
        sfTied = Made(NewSurface(false));
        B().Tsf3(face, sfTied);

        cvData = Made(NewCurve(true));
        cvShared = Made(NewCurve(false));
        B().Ccv(cvData, cvShared, 0);
        cvBare = Made(NewCurve(false));
        cvTied = Made(NewCurve(false));
        B().Tcv3(edge, cvTied);

        ptData = Made(NewPoint(true));
        ptShared = Made(NewPoint(false));
        B().Cpt(ptData, ptShared);
        ptBare = Made(NewPoint(false));
        ptAlone = Made(NewPoint(true, 5.0));
        ptTied = Made(NewPoint(true, 7.0));
        B().Tpt3(vertex, ptTied);
    }

    template <class T>
    T* Made(T* elem) {
        if constexpr (std::is_same_v<T, znSurface>) B().Msf(elem, model_);
        if constexpr (std::is_same_v<T, znCurve>) B().Mcv(elem, model_);
        if constexpr (std::is_same_v<T, znPoint>) B().Mpt(elem, model_);
        return elem;
    }
    // An element in a parameter space, put into the model by hand: the primitives never
    // register one, but a model read from a file may hold one.
    template <class T>
    T* ByHand(T* elem) {
        elem->SetId(model_->NextId(elem->Type()));
        model_->ElementTable()->Insert(elem);
        elem->AttachToOwner(model_);
        elem->LinkToData();
        return elem;
    }

    znFace* face = nullptr;
    znEdge* edge = nullptr;
    znVertex* vertex = nullptr;
    znVertex* other = nullptr;
    znSurface *sfData, *sfShared, *sfBare, *sfTied;
    znCurve *cvData, *cvShared, *cvBare, *cvTied;
    znPoint *ptData, *ptShared, *ptBare, *ptAlone, *ptTied;
};

TEST_F(GeomPrimitives, EveryTestRefusesAtItsLineBeforeAnythingChanges) {
    auto* uvCurve = ByHand(new znCurve(
        new znCvLine(znVector(0, 0, 0), znVector(1, 1, 0), znGeomData::kSpaceSurface), nullptr));
    auto* uvPoint = ByHand(
        new znPoint(new znPtData(znVector(0.5, 0.5, 0), znGeomData::kSpaceSurface), nullptr));
    auto* secondEdgeCurve = Made(NewCurve(false));
    auto* tolData =
        new znCvBez3(znVector(0, 0, 0), znVector(0, 1, 0), znVector(1, 1, 0), znVector(1, 0, 0));
    ByHand(new znCurve(tolData, 0.01));
    auto* tighter = ByHand(new znCurve(tolData, 0.02));
    auto* ptTolData = new znPtData(znVector(9, 9, 9));
    ByHand(new znPoint(ptTolData, 0.01));
    auto* ptTighter = ByHand(new znPoint(ptTolData, 0.02));
    StartRecording();
    std::unique_ptr<znSurface> freeSf(NewSurface(true));
    std::unique_ptr<znSurface> lineSf(new znSurface(new znSfPlane(znVector(), znVector(0, 0, 1))));
    std::unique_ptr<znCurve> freeCv(NewCurve(true));
    std::unique_ptr<znCurve> lineCv(
        new znCurve(new znCvLine(znVector(0, 0, 0), znVector(1, 0, 0)), 0.0));
    std::unique_ptr<znCurve> freeUv(
        new znCurve(new znCvBez3(znVector(0, 0, 0), znVector(1, 1, 0), znVector(2, 1, 0),
                                 znVector(3, 0, 0), znGeomData::kSpaceSurface),
                    nullptr));
    std::unique_ptr<znPoint> freePt(NewPoint(true));
    std::unique_ptr<znPoint> freeUvPt(
        new znPoint(new znPtData(znVector(0.5, 0.5, 0), znGeomData::kSpaceSurface), nullptr));
    std::unique_ptr<znCurve> chained(NewCurve(true));
    chained->SetLink(NewCurve(true));  // an image chain of a free curve
    std::unique_ptr<znCurve> image(chained->NextTemp());

    const struct Refusal {
        const char* name;
        std::function<void()> call;
        int line;
    } refusals[] = {
        {"MSF without model", [&] { B().Msf(freeSf.get(), nullptr); }, 40},
        {"MSF of a registered surface", [&] { B().Msf(sfBare, model_); }, 45},
        {"MSF of registered data",
         [&] {
             znSurface s(sfData->Data());
             B().Msf(&s, model_);
         },
         52},
        {"MSF of plane data", [&] { B().Msf(lineSf.get(), model_); }, 56},
        {"KSF of a free surface", [&] { B().Ksf(freeSf.get()); }, 71},
        {"KSF of a shared surface", [&] { B().Ksf(sfShared); }, 76},
        {"KSF not at the list head", [&] { B().Ksf(sfBare); }, 81},
        {"KSF of a tied surface",
         [&] {
             B().Mrksf(sfTied);
             B().Ksf(sfTied);
         },
         86},
        {"MCV without model", [&] { B().Mcv(freeCv.get(), nullptr); }, 100},
        {"MCV of a registered curve", [&] { B().Mcv(cvBare, model_); }, 105},
        {"MCV of registered data",
         [&] {
             znCurve c(cvData->Data(), 0.01);
             B().Mcv(&c, model_);
         },
         112},
        {"MCV of line data", [&] { B().Mcv(lineCv.get(), model_); }, 117},
        {"MCV in a parameter space", [&] { B().Mcv(freeUv.get(), model_); }, 123},
        {"MCV of a curve with images", [&] { B().Mcv(chained.get(), model_); }, 127},
        {"KCV of a free curve", [&] { B().Kcv(freeCv.get()); }, 141},
        {"KCV of a shared curve", [&] { B().Kcv(cvShared); }, 146},
        {"KCV in a parameter space", [&] { B().Kcv(uvCurve); }, 151},
        {"KCV not at the list head", [&] { B().Kcv(cvBare); }, 155},
        {"KCV of a tied curve",
         [&] {
             B().Mrkcv(cvTied);
             B().Kcv(cvTied);
         },
         160},
        {"MPT without model", [&] { B().Mpt(freePt.get(), nullptr); }, 177},
        {"MPT of a registered point", [&] { B().Mpt(ptBare, model_); }, 182},
        {"MPT of registered data",
         [&] {
             znPoint p(ptData->Data(), 0.01);
             B().Mpt(&p, model_);
         },
         189},
        {"MPT in a parameter space", [&] { B().Mpt(freeUvPt.get(), model_); }, 195},
        {"KPT of a free point", [&] { B().Kpt(freePt.get()); }, 213},
        {"KPT of a shared point", [&] { B().Kpt(ptShared); }, 218},
        {"KPT in a parameter space", [&] { B().Kpt(uvPoint); }, 223},
        {"KPT not at the list head", [&] { B().Kpt(ptAlone); }, 227},
        {"KPT of a tied point",
         [&] {
             B().Mrkpt(ptTied);
             B().Kpt(ptTied);
         },
         232},
        {"CSF with a free surface", [&] { B().Csf(freeSf.get(), sfBare, 0); }, 246},
        {"CSF from an owned surface", [&] { B().Csf(sfTied, sfBare, 0); }, 251},
        {"CSF to an owned surface", [&] { B().Csf(sfShared, sfTied, 0); }, 255},
        {"CSF from a surface without data", [&] { B().Csf(sfBare, sfBare, 0); }, 259},
        {"CSF to a surface with data", [&] { B().Csf(sfShared, sfData, 0); }, 263},
        {"CSF not from the ring head", [&] { B().Csf(sfData, sfBare, 0); }, 267},
        {"USF of a free surface", [&] { B().Usf(freeSf.get(), nullptr); }, 283},
        {"USF of an owned surface", [&] { B().Usf(sfTied, nullptr); }, 288},
        {"USF of a surface without data", [&] { B().Usf(sfBare, nullptr); }, 292},
        {"USF not at the ring head", [&] { B().Usf(sfData, nullptr); }, 296},
        {"CCV with a free curve", [&] { B().Ccv(freeCv.get(), cvBare, 0); }, 312},
        {"CCV from an owned curve", [&] { B().Ccv(cvTied, cvBare, 0); }, 317},
        {"CCV to an owned curve", [&] { B().Ccv(cvShared, cvTied, 0); }, 321},
        {"CCV from a curve without data", [&] { B().Ccv(cvBare, secondEdgeCurve, 0); }, 325},
        {"CCV to a curve with data", [&] { B().Ccv(cvShared, cvData, 0); }, 329},
        {"CCV not from the ring head", [&] { B().Ccv(cvData, cvBare, 0); }, 333},
        {"CCV in a parameter space", [&] { B().Ccv(uvCurve, cvBare, 0); }, 342},
        {"UCV of a free curve", [&] { B().Ucv(freeCv.get(), nullptr); }, 354},
        {"UCV of an owned curve", [&] { B().Ucv(cvTied, nullptr); }, 359},
        {"UCV of a curve alone", [&] { B().Ucv(cvBare, nullptr); }, 363},
        {"UCV not at the ring head", [&] { B().Ucv(cvData, nullptr); }, 367},
        {"UCV in a parameter space", [&] { B().Ucv(uvCurve, nullptr); }, 363},
        {"UCV of another tolerance", [&] { B().Ucv(tighter, nullptr); }, 380},
        {"CPT with a free point", [&] { B().Cpt(freePt.get(), ptBare); }, 392},
        {"CPT from a point without data", [&] { B().Cpt(ptBare, ptBare); }, 397},
        {"CPT to a point with data", [&] { B().Cpt(ptShared, ptAlone); }, 401},
        {"CPT not from the ring head", [&] { B().Cpt(ptData, ptBare); }, 405},
        {"CPT in a parameter space", [&] { B().Cpt(uvPoint, ptBare); }, 414},
        {"UPT of a free point", [&] { B().Upt(freePt.get()); }, 426},
        {"UPT of a point alone", [&] { B().Upt(ptAlone); }, 431},
        {"UPT not at the ring head", [&] { B().Upt(ptData); }, 435},
        {"UPT of another tolerance", [&] { B().Upt(ptTighter); }, 448},
        {"TSF3 of a free surface", [&] { B().Tsf3(face, freeSf.get()); }, 460},
        {"TSF3 to a face with a surface", [&] { B().Tsf3(face, sfBare); }, 465},
        {"TCV3 of a free curve", [&] { B().Tcv3(edge, freeCv.get()); }, 499},
        {"TCV3 to an edge with a curve", [&] { B().Tcv3(edge, cvBare); }, 504},
        {"TPT3 of a free point", [&] { B().Tpt3(other, freePt.get()); }, 546},
        {"TPT3 to a vertex with a point", [&] { B().Tpt3(vertex, ptAlone); }, 551},
        {"TPT3 of a point without data", [&] { B().Tpt3(other, ptBare); }, 556},
        {"TPT3 in a parameter space", [&] { B().Tpt3(other, uvPoint); }, 560},
        {"TPT3 of a tied point", [&] { B().Tpt3(other, ptTied); }, 564},
        {"DSF3 of a free surface", [&] { B().Dsf3(freeSf.get()); }, 482},
        {"DSF3 of an untied surface", [&] { B().Dsf3(sfBare); }, 487},
        {"DCV3 of a free curve", [&] { B().Dcv3(freeCv.get()); }, 525},
        {"DCV3 in a parameter space", [&] { B().Dcv3(uvCurve); }, 530},
        {"DCV3 of an untied curve", [&] { B().Dcv3(cvBare); }, 534},
        {"DPT3 of a free point", [&] { B().Dpt3(freePt.get()); }, 576},
        {"DPT3 of a point without data", [&] { B().Dpt3(ptBare); }, 581},
        {"DPT3 in a parameter space", [&] { B().Dpt3(uvPoint); }, 585},
        {"DPT3 of an untied point", [&] { B().Dpt3(ptAlone); }, 589},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string at = Dump();
        const int records = RecordCount();
        try {
            r.call();
            ADD_FAILURE() << "accepted";
        } catch (const znErrInvBasic& e) {
            EXPECT_STREQ(e.File(), "znBasic0Geom");
            EXPECT_EQ(e.Line(), r.line);
        }
        // Marks made on the way to a refusal stay; the refused operation adds nothing.
        if (RecordCount() == records) {
            EXPECT_EQ(Dump(), at);
        }
    }
    chained->SetLink(nullptr);
    EXPECT_EQ(Check(), "");
}

// A closed history takes no change: each primitive refuses before it touches the model.
TEST_F(GeomPrimitives, AClosedHistoryRefusesEveryPrimitiveWithTheModelUntouched) {
    StartRecording();
    CloseStep(model_);
    const std::string before = Dump();
    std::unique_ptr<znSurface> sf(NewSurface(false));
    std::unique_ptr<znCurve> cv(NewCurve(true));
    std::unique_ptr<znPoint> pt(NewPoint(true));
    const std::function<void()> calls[] = {
        [&] { B().Msf(sf.get(), model_); },
        [&] { B().Mcv(cv.get(), model_); },
        [&] { B().Mpt(pt.get(), model_); },
        [&] { B().Csf(sfShared, sfBare, 1); },
        [&] { B().Ccv(cvShared, cvBare, 0); },
        [&] { B().Cpt(ptShared, ptBare); },
        [&] { B().Usf(sfShared, nullptr); },
        [&] { B().Ucv(cvShared, nullptr); },
        [&] { B().Upt(ptShared); },
        [&] { B().Tpt3(other, ptAlone); },
        [&] { B().Dsf3(sfTied); },
        [&] { B().Dcv3(cvTied); },
        [&] { B().Dpt3(ptTied); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(calls[i](), znErrHstClosed);
        EXPECT_EQ(Dump(), before);
    }
    EXPECT_EQ(sf->Id(), 0);
    EXPECT_EQ(cv->Id(), 0);
    EXPECT_EQ(cv->Data()->Id(), 0);
}

TEST_F(GeomPrimitives, MakeRegistersTheElementAndItsDataAndKillTakesThemOut) {
    StartRecording();
    auto* owned = NewSurface(true);
    owned->OrFlags(znGeomElem::kOwned);  // the data tests do not apply to an owned surface
    B().Msf(owned, model_);
    EXPECT_NE(owned->Id(), 0);
    EXPECT_EQ(owned->Data()->Id(), 0);  // an owned surface's data is no data of the model
    auto* cv = NewCurve(true);
    B().Mcv(cv, model_);
    EXPECT_EQ(cv->Data()->Id(), model_->IdCounter(ZN_KIND_CV_DATA));
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_CV_DATA, cv->Data()->Id()), cv->Data());
    EXPECT_EQ(cv->Data()->Ring(), cv);
    EXPECT_EQ(Tags(), (Strings{"MSF", "MCV"}));
    EXPECT_EQ(Field(1, 1), cv->Data()->Id());
    const int dataId = cv->Data()->Id();
    B().KillCurve(cv);  // the head of the list already: nothing to mark
    EXPECT_EQ(Tags(), (Strings{"MSF", "MCV", "KCV"}));
    EXPECT_EQ(model_->ElementTable()->Find(ZN_KIND_CV_DATA, dataId), nullptr);
}

TEST_F(GeomPrimitives, TyingADatalessSurfaceOwnsItAndDetachingGivesItBack) {
    StartRecording();
    const std::uint32_t flags = sfBare->Flags() & 0xFFFF;
    B().Dsf3(sfTied);
    EXPECT_FALSE(sfTied->IsOwned());
    EXPECT_EQ(face->Surface(), nullptr);
    B().Tsf3(face, sfBare);
    EXPECT_TRUE(sfBare->IsOwned());
    EXPECT_EQ(sfBare->Face(), face);
    EXPECT_EQ(B().Dsf3(sfBare), face);
    EXPECT_EQ(sfBare->Flags() & 0xFFFF, flags);
    EXPECT_EQ(Tags(), (Strings{"DSF3", "TSF3", "DSF3"}));
}

TEST_F(GeomPrimitives, UnconnectingReturnsThePredecessorAndDropsOneUse) {
    StartRecording();
    znSfData* data = sfData->Data();
    const auto uses = data->RefCount();
    int reversed = -1;
    EXPECT_EQ(B().Usf(sfShared, &reversed), sfData);
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(data->RefCount(), uses - 1);
    EXPECT_EQ(data->Ring(), sfData);  // alone now, heading the ring
    EXPECT_EQ(sfData->DataNext(), sfData);
    EXPECT_EQ(sfShared->Data(), nullptr);
    EXPECT_FALSE(sfShared->IsReversed());
    EXPECT_EQ(Fields(0),
              std::to_string(sfData->Id()) + " " + std::to_string(sfShared->Id()) + " 1");
}

TEST_F(GeomPrimitives, UnconnectingACurveKeepsToleranceExactThroughUndo) {
    // Tolerances of data shared from the same source are equal; one changed behind the
    // ring's back is refused, since undoing would give back the predecessor's.
    auto* third = Made(NewCurve(false));
    B().Ccv(cvShared, third, 1);  // heads the ring: third, cvShared, cvData
    ASSERT_EQ(third->Tolerance(), cvData->Tolerance());
    StartRecording();
    const std::string before = Dump();
    EXPECT_EQ(B().Ucv(third, nullptr), cvShared);
    EXPECT_EQ(third->Data(), nullptr);
    CloseStep(model_);
    UndoStep(model_);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(third->Tolerance(), cvData->Tolerance());
}

}  // namespace
