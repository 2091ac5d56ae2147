#include "bench/SummaryRows.h"

namespace vetrana::bench {

MemoryRowSource summaryRows(int count)
{
    std::vector<MemoryRowSource::Row> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int sajat = i < count * 3 / 4 ? 1 : -1;
        rows.push_back(
            {{"sajat", sajat},
             {"nev_teljes", QStringLiteral("Műanyag rekesz %1 600x400x150 kék fedeles ").arg(i)},
             {"mee", QStringLiteral("db")},
             {"keszlet", double(i % 977) + 0.25},
             {"keszlet_ertek", (i % 977) * 1234.567},
             {"sajat_text",
              sajat == 1 ? QStringLiteral("Saját göngyöleg készlet")
                         : QStringLiteral("Itt lévő, más tulajdonában levő "
                                          "göngyöleg készlet")}});
    }
    return MemoryRowSource(std::move(rows));
}

} // namespace vetrana::bench
