// The scheme handler over the program's own bundle: every request
// decompresses afresh on the window's main thread, so these times are what a
// page load waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app_bundle.h"
#include "app_config.h"
#include "asset_server.h"

namespace solitaire {
namespace {

const std::string kOrigin = "solitaire://localhost";

// Answers carry the headers the program's own setting asks for.
const SecurityConfig& programSecurity() {
    static const SecurityConfig security = makeAppConfig().security;
    return security;
}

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

// The key whose request takes longest: each key's median of a few calls.
const std::string& slowestKey() {
    static const std::string key = [] {
        const AssetBundle& bundle = appBundle();
        std::string slowest;
        double slowestTime = -1;
        for (std::size_t i = 0; i < bundle.size(); ++i) {
            const std::string url = kOrigin + std::string(bundle.keyAt(i));
            std::vector<double> times;
            for (int run = 0; run < 9; ++run) {
                const auto start = std::chrono::steady_clock::now();
                AppResponse response = serveAppRequest(bundle, url, programSecurity());
                benchmark::DoNotOptimize(response.body.data());
                times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            }
            std::nth_element(times.begin(), times.begin() + 4, times.end());
            if (times[4] > slowestTime) {
                slowestTime = times[4];
                slowest = bundle.keyAt(i);
            }
        }
        return slowest;
    }();
    return key;
}

void serve(benchmark::State& state, const std::string& url) {
    const AssetBundle& bundle = appBundle();
    std::size_t bytes = 0;
    for (auto _ : state) {
        AppResponse response = serveAppRequest(bundle, url, programSecurity());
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
void BM_ServeSlowestAsset(benchmark::State& state) {
    state.SetLabel(slowestKey());
    serve(state, kOrigin + slowestKey());
}
void BM_ServeMissFallingBackToHome(benchmark::State& state) { serve(state, kOrigin + "/no-such-page/"); }

// Every key of the bundle requested once, as a page load with a cold cache
// asks for most of them.
void BM_ServeEveryAsset(benchmark::State& state) {
    const AssetBundle& bundle = appBundle();
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < bundle.size(); ++i) urls.push_back(kOrigin + std::string(bundle.keyAt(i)));
    for (auto _ : state) {
        for (const std::string& url : urls) {
            AppResponse response = serveAppRequest(bundle, url, programSecurity());
            benchmark::DoNotOptimize(response.body.data());
        }
    }
    state.counters["requests"] = static_cast<double>(urls.size());
}

// The index alone: one hash and one key comparison.
void BM_IndexLookup(benchmark::State& state) {
    const AssetBundle& bundle = appBundle();
    const std::string key = largestKey();
    for (auto _ : state) benchmark::DoNotOptimize(bundle.find(key));
}

BENCHMARK(BM_ServeHomeDocument);
BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeSlowestAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServeMissFallingBackToHome);
BENCHMARK(BM_ServeEveryAsset)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexLookup);

}  // namespace
}  // namespace solitaire
