// Exhaustive check of the amount formatter: every one of the 2^32 float bit patterns,
// NaN and infinity included, against the C library's "%.2f", on all processors.
//   verif_montants [--fils N]
// Prints the first differences and exits with 1 if there is any.
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/montant_libc.h"

namespace {

constexpr std::uint64_t TOTAL = std::uint64_t{1} << 32;
// 2^32 / 2^22 gives exactly 1024 slices. With no partial slice at the end, debut + TRANCHE stays
// within TOTAL and the cast to 32 bits in the loop loses nothing.
constexpr std::uint64_t TRANCHE = std::uint64_t{1} << 22;
constexpr std::size_t ECARTS_AFFICHES = 20;

// Shared by the worker threads. The three counters are atomic and need no lock; verrou guards
// exemples, which main reads without it once the threads are joined.
struct Bilan {
    std::atomic<std::uint64_t> prochaine{0};
    std::atomic<std::uint64_t> faites{0};
    std::atomic<std::uint64_t> ecarts{0};
    std::mutex verrou;
    std::vector<std::string> exemples;
};

void verifier(Bilan& bilan) {
    boutique::essai::DeuxTextes t;
    for (;;) {
        // fetch_add returns the value before the addition, so two threads can't get the same
        // slice. Threads that find no work left push prochaine past TOTAL, which 64 bits hold
        // easily.
        const std::uint64_t debut = bilan.prochaine.fetch_add(TRANCHE);
        if (debut >= TOTAL)
            return;
        std::uint64_t ecarts = 0;
        for (std::uint64_t b = debut; b < debut + TRANCHE; ++b) {
            const auto bits = static_cast<std::uint32_t>(b);
            if (boutique::essai::meme_montant(bits, t))
                continue;
            ++ecarts;
            // Taken on a difference only, so matching patterns cost no locking. The examples kept
            // are the first found in time, not the lowest patterns.
            std::lock_guard<std::mutex> garde(bilan.verrou);
            if (bilan.exemples.size() < ECARTS_AFFICHES) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "0x%08x", bits);
                bilan.exemples.push_back(std::string(hex) + ": printf " +
                                         std::string(t.attendu()) + ", formatter " +
                                         std::string(t.obtenu()));
            }
        }
        bilan.ecarts += ecarts;
        const std::uint64_t faites = bilan.faites.fetch_add(TRANCHE) + TRANCHE;
        // Sixteen marks, 64 slices apart. A given sum comes back to one thread alone, so a mark is
        // printed once: at 3/16, 300 / 16 gives 18 %.
        if (faites % (TOTAL / 16) == 0)
            std::fprintf(stderr, "  %3u %%\n", static_cast<unsigned>(faites * 100 / TOTAL));
    }
}

}  // namespace

int main(int argc, char** argv) {
    unsigned fils = std::thread::hardware_concurrency();
    if (argc == 3 && std::strcmp(argv[1], "--fils") == 0) {
        const char* fin = argv[2] + std::strlen(argv[2]);
        // A partial number such as "8x" stops before fin and is refused, as is 0.
        if (std::from_chars(argv[2], fin, fils).ptr != fin || fils == 0) {
            std::fprintf(stderr, "usage: verif_montants [--fils N]\n");
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: verif_montants [--fils N]\n");
        return 2;
    }
    // hardware_concurrency() may return 0 when it can't tell.
    if (fils == 0)
        fils = 1;
    std::fprintf(stderr, "2^32 bit patterns on %u threads\n", fils);
    Bilan bilan;
    std::vector<std::thread> travailleurs;
    for (unsigned i = 0; i < fils; ++i)
        travailleurs.emplace_back(verifier, std::ref(bilan));
    for (auto& t : travailleurs)
        t.join();
    for (const auto& e : bilan.exemples)
        std::printf("%s\n", e.c_str());
    const std::uint64_t ecarts = bilan.ecarts.load();
    std::printf("%llu bit patterns checked, %llu differences\n",
                static_cast<unsigned long long>(bilan.faites.load()),
                static_cast<unsigned long long>(ecarts));
    // The second condition fails a run that left slices unchecked.
    return ecarts == 0 && bilan.faites.load() == TOTAL ? 0 : 1;
}
