/*
 * Builds the texts that name a database slot to the user, tell its progress and describe its
 * failure. The failure text ends with the same label that slotLabel() gives.
 */
#include "data/settings/SlotLabel.h"

#include "data/data.h"
#include "data/stock/StockFetch.h"

#include <QLocale>

namespace vetrana {

QString slotLabel(int n, const TMainTable &settings)
{
    // Without a host the separator goes too: database "ceg2" alone gives "(ceg2)", not "( /
    // ceg2)".
    const QString where
        = settings.Host.isEmpty() ? settings.Database : settings.Host + " / " + settings.Database;
    return MainTableSlots::sectionName(n) + " (" + where + ')';
}

QString slotStateText(const SlotProgress &progress)
{
    const QString rows = QStringLiteral("%1 sor").arg(QLocale().toString(progress.rows));
    switch (progress.state) {
    case SlotState::Connecting:
        return QStringLiteral("kapcsolódás...");
    case SlotState::Asking:
        return progress.rows == 0 ? QStringLiteral("lekérdezés...")
                                  : QStringLiteral("lekérdezés... (%1)").arg(rows);
    case SlotState::Done:
        return QStringLiteral("kész (%1)").arg(rows);
    case SlotState::Failed:
        // Only the first line of the failure is shown, which keeps the state on one line.
        return QStringLiteral("hiba: ") + progress.failure.section(u'\n', 0, 0);
    case SlotState::Cancelled:
        return QStringLiteral("megszakítva");
    }
    return {};
}

Error failureInSlot(const Error &failure, int n, const TMainTable &settings)
{
    // The line break belongs to the cause, so an unknown cause leaves no blank line before the
    // label.
    const QString cause = failure.cause().isEmpty() ? QString() : u'\n' + failure.cause();
    return Error(errorBoxText(failure.message()) + cause + QStringLiteral("\nAdatbázis: ")
                 + slotLabel(n, settings));
}

} // namespace vetrana
