// Child program of the card catalogue tests: several threads make the
// catalogue's very first use at the same moment, which only a fresh process
// can offer. Each thread prints one line, "<thread> <row count> <family>",
// the family being the sorted enum names that code 0x7F01 resolves to.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CardType.h"
#include "common/CardTypeResolver.h"

namespace {

std::string SortedEnumNames(std::vector<VelCommon::CardType> const& types)
{
    std::vector<std::string> names;
    for (VelCommon::CardType const& type : types) {
        names.push_back(type.GetEnumName());
    }
    std::sort(names.begin(), names.end());
    std::string text;
    for (std::string const& name : names) {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

} // namespace

int main()
{
    using VelCommon::CardTypeResolver;
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<size_t> counts(kThreads);
    std::vector<std::string> families(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load()) {
                std::this_thread::yield();
            }
            // Half start with a resolution, half with a plain count, so the
            // first use comes through different entry points.
            if (i % 2 == 0) {
                families[i] = SortedEnumNames(CardTypeResolver::ResolveSupportedCardType(0x7F01));
                counts[i] = CardTypeResolver::GetAllCardTypes().size();
            } else {
                counts[i] = CardTypeResolver::GetCardTypeCount();
                families[i] = SortedEnumNames(CardTypeResolver::ListCardTypeFamily(0x7F01));
            }
        });
    }
    while (ready.load() < kThreads) {
        std::this_thread::yield();
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        std::printf("%d %zu %s\n", i, counts[i], families[i].c_str());
    }
    return 0;
}
