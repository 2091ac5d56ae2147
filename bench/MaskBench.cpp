#include "report/summary/NumberMask.h"

#include <QLocale>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace vetrana {
namespace {

// Values as a month's summary holds them: quantities and forint values, fractions from
// average prices, some negative, a few around zero, totals in the billions.
std::vector<std::optional<double>> maskValues()
{
    std::vector<std::optional<double>> values;
    values.reserve(1024);
    for (int i = 0; i < 1024; ++i) {
        const double magnitude = double(i % 13 + 1) * std::pow(10.0, i % 11);
        const double fraction = double(i % 7) / 8.0;
        values.push_back((i % 5 == 0 ? -1.0 : 1.0) * (magnitude + fraction));
    }
    values[17] = -0.4;
    values[18] = 2.5;
    values[19] = std::nullopt;
    return values;
}

void BM_NumberMask(benchmark::State &state)
{
    const QLocale hungarian(QLocale::Hungarian, QLocale::Hungary);
    const auto values = maskValues();
    for (auto _ : state)
        for (const auto &value : values)
            benchmark::DoNotOptimize(formatNumberMask(value, hungarian));
    state.SetItemsProcessed(state.iterations() * std::int64_t(values.size()));
}
BENCHMARK(BM_NumberMask);

} // namespace
} // namespace vetrana
