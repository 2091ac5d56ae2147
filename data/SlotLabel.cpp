#include "data/SlotLabel.h"

#include "data/data.h"

namespace vetrana {

QString slotLabel(int n, const TMainTable &settings)
{
    const QString where
        = settings.Host.isEmpty() ? settings.Database : settings.Host + " / " + settings.Database;
    return MainTableSlots::sectionName(n) + " (" + where + ')';
}

Error failureInSlot(const Error &failure, int n, const TMainTable &settings)
{
    return Error(errorBoxText(failure.message()) + QStringLiteral("\nAdatbázis: ")
                 + slotLabel(n, settings));
}

} // namespace vetrana
