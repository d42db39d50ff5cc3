// The scheme handler over the program's own bundle: every request
// decompresses afresh on the window's main thread, so these times are what a
// page load waits for.
#include <benchmark/benchmark.h>

#include <string>

#include "app_bundle.h"
#include "asset_server.h"

namespace solitaire {
namespace {

const std::string kOrigin = "solitaire://localhost";

// The key of the file with the most decompressed bytes.
const std::string& largestKey() {
    static const std::string key = [] {
        const AssetBundle& bundle = appBundle();
        std::string best;
        std::size_t bestSize = 0;
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            auto bytes = bundle.get(bundle.keyAt(i));
            if (bytes && bytes->size() >= bestSize) {
                bestSize = bytes->size();
                best = bundle.keyAt(i);
            }
        }
        return best;
    }();
    return key;
}

void serve(benchmark::State& state, const std::string& url) {
    const AssetBundle& bundle = appBundle();
    std::size_t bytes = 0;
    for (auto _ : state) {
        AppResponse response = serveAppRequest(bundle, url);
        bytes = response.body.size();
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["body_bytes"] = static_cast<double>(bytes);
}

void BM_ServeHomeDocument(benchmark::State& state) { serve(state, kOrigin + "/"); }
void BM_ServeLargestAsset(benchmark::State& state) {
    state.SetLabel(largestKey());
    serve(state, kOrigin + largestKey());
}
void BM_ServeMissFallingBackToHome(benchmark::State& state) { serve(state, kOrigin + "/no-such-page/"); }

// The index alone: one hash and one key comparison.
void BM_IndexLookup(benchmark::State& state) {
    const AssetBundle& bundle = appBundle();
    const std::string key = largestKey();
    for (auto _ : state) benchmark::DoNotOptimize(bundle.find(key));
}

BENCHMARK(BM_ServeHomeDocument);
BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServeMissFallingBackToHome);
BENCHMARK(BM_IndexLookup);

}  // namespace
}  // namespace solitaire
