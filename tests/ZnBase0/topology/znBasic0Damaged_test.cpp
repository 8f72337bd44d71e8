// Records read from a damaged file or copy buffer name any ids at all. Replayed through the
// executors on a live model, each is either carried out, leaving a sound structure, or
// refused with a kernel error, leaving the model exactly as it was; nothing crashes.
#include <cstdint>
#include <functional>

#include "TopologyKit.h"
#include "znError.h"

namespace {

using namespace topo;
using topotest::PrimitiveTest;

class Ids {
  public:
    explicit Ids(std::uint64_t seed) : state_(seed) {}
    // Mostly small ids, which name elements of the model; now and then 0, a negative or
    // a huge one.
    int Next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        const auto r = static_cast<std::uint32_t>(state_ >> 33);
        switch (r % 16) {
            case 0:
                return 0;
            case 1:
                return -static_cast<int>(r % 5) - 1;
            case 2:
                return INT32_MAX - static_cast<int>(r % 3);
            default:
                return 1 + static_cast<int>(r % 60);
        }
    }

  private:
    std::uint64_t state_;
};

using Call = std::function<void(znOpExec&, Ids&)>;

const Call kCalls[] = {
    [](znOpExec& x, Ids& i) { x.ExecMvfs(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecKvfs(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMev(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecKev(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMve(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecKve(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) {
        x.ExecSvme(i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next());
    },
    [](znOpExec& x, Ids& i) {
        x.ExecJvke(i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next());
    },
    [](znOpExec& x, Ids& i) {
        x.ExecMef(i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next());
    },
    [](znOpExec& x, Ids& i) {
        x.ExecKef(i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next());
    },
    [](znOpExec& x, Ids& i) {
        x.ExecKemr(i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next());
    },
    [](znOpExec& x, Ids& i) {
        x.ExecMekr(i.Next(), i.Next(), i.Next(), i.Next(), i.Next(), i.Next());
    },
    [](znOpExec& x, Ids& i) { x.ExecKfmrh(i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMfkrh(i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecRingmv(i.Next(), i.Next(), i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecXchghf(i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrkshl(i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrkfc(i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrked(i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrkvx(i.Next(), i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrklp(i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrkhflp(i.Next(), i.Next()); },
    [](znOpExec& x, Ids& i) { x.ExecMrkhfvx(i.Next(), i.Next()); },
};

TEST_F(PrimitiveTest, DamagedRecordsAreCarriedOutSoundlyOrRefusedWithoutATrace) {
    MakeCube(model_);
    MakeRingFace(model_);
    MakeLamina(model_, 3);
    B().Mvfs(model_);
    int accepted = 0;
    int refused = 0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        Ids ids(seed);
        for (int n = 0; n < 700; ++n) {
            const std::size_t k = static_cast<std::size_t>(ids.Next() & 0x7fff) % std::size(kCalls);
            const std::string before = Dump();
            try {
                kCalls[k](Executors(), ids);
                ++accepted;
            } catch (const znError& e) {
                ++refused;
                ASSERT_EQ(Dump(), before) << "call " << k << " refused by " << e.File() << " "
                                          << e.Line() << " changed the model";
            }
            ASSERT_EQ(Check(), "") << "after call " << k;
        }
    }
    // Both outcomes occur, so both were looked at.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 50);
}

}  // namespace
