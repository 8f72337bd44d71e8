// The Id hash of the exchange writer: inserting the keys of 100,000 distinct material
// names and asking each for a unique name, against a std::unordered_map of the same names
// in the same binary (second argument: 0 random names, 1 numbered names); and 10,000
// materials of one name, where every call walks all of them. Times are the kernel
// thread's processor time.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "RealWorld.h"
#include "znAtIDHash.h"
#include "znAtScene.h"
#include "znModel.h"
#include "znSceneAttrModule.h"
#include "znWorld.h"

namespace {

// A world with the scene module and one model whose material table holds the names.
class Materials {
  public:
    explicit Materials(const std::vector<std::string>& names) {
        realworld::Start();
        znInstallSceneAttrModule(zn_World);
        model_ = new znModel(zn_World);
        std::vector<znMaterial> records(names.size() + 1);
        records[0].SetFreeNext(-1);
        for (std::size_t i = 0; i < names.size(); ++i)
            records[i + 1].SetName(names[i].c_str());
        znAtDataPtr table(new znAtMaterial(znSceneAttrModule::kMaterialTable));
        table->SetValues(records.data(), static_cast<int>(records.size()));
        model_->SetAttr(table.Get());
    }
    ~Materials() {
        delete model_;
        znWorld::Release();
    }
    const znModel* Model() const { return model_; }

  private:
    znModel* model_ = nullptr;
};

// Names of ten random letters, or numbered names with one prefix ("material_N"). The
// start slot takes a name's bytes as a base-256 number modulo the slot count, so
// numbered names start in neighbouring slots; their walks must still part at once.
std::vector<std::string> DistinctNames(int n, bool numbered) {
    std::vector<std::string> names;
    std::mt19937 random(1);
    std::uniform_int_distribution<int> letter('a', 'z');
    for (int i = 0; i < n; ++i) {
        if (numbered) {
            names.push_back("material_" + std::to_string(i * 7919 % 1000003));
        } else {
            std::string name(10, ' ');
            for (char& c : name)
                c = static_cast<char>(letter(random));
            names.push_back(name + std::to_string(i));  // distinct for sure
        }
    }
    return names;
}

// Inserts every key and asks every key for its unique name; the number of names made.
int IdHashRound(const znModel* model, int n) {
    znAtIDHash hash("M%000001");
    int made = 0;
    for (int i = 1; i <= n; ++i)
        hash.Insert(model, znAtIDHash::Key(znAtIDHash::kMaterialKind, i));
    for (int i = 1; i <= n; ++i) {
        const std::int32_t key = znAtIDHash::Key(znAtIDHash::kMaterialKind, i);
        if (hash.MakeUniqueName(model, key, znAtIDHash::GetName(model, key))) ++made;
    }
    return made;
}

void BM_IdHashDistinct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Materials materials(DistinctNames(n, state.range(1) != 0));
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(IdHashRound(materials.Model(), n));
        state.SetIterationTime(bench::ThreadSeconds() - t0);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IdHashDistinct)->Args({100000, 0})->Args({100000, 1})->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: the same names into a map, then each name looked up; the map goes
// within the round, as the Id hash does.
int MapRound(const std::vector<std::string>& names) {
    std::unordered_map<std::string, std::int32_t> map;
    const int n = static_cast<int>(names.size());
    for (int i = 0; i < n; ++i)
        map.emplace(names[i], i + 1);
    int found = 0;
    for (int i = 0; i < n; ++i)
        found += map.count(names[i]) > 1 ? 1 : 0;
    return found;
}

void BM_UnorderedMapDistinct(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> names = DistinctNames(n, state.range(1) != 0);
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(MapRound(names));
        state.SetIterationTime(bench::ThreadSeconds() - t0);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UnorderedMapDistinct)->Args({100000, 0})->Args({100000, 1})->UseManualTime()->Unit(benchmark::kMillisecond);

// One name for every key: each insert and each unique name walks all the keys.
void BM_IdHashOneName(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Materials materials(std::vector<std::string>(static_cast<std::size_t>(n), "W"));
    for (auto _ : state) {
        const double t0 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(IdHashRound(materials.Model(), n));
        state.SetIterationTime(bench::ThreadSeconds() - t0);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IdHashOneName)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
