#pragma once

#include "data/Error.h"

#include <QString>

namespace vetrana {

struct SlotProgress;
struct TMainTable;

// How the user knows a configured slot: its settings section, host and database as the
// settings give them, such as "DataBase2 (192.168.1.20 / ceg2)". Never the password.
QString slotLabel(int n, const TMainTable &settings);

// Where a slot stands in a refresh, as the progress window and vetrana-report say it:
// "kapcsolódás...", "lekérdezés... (120 sor)", "kész (240 sor)", "hiba: ...", "megszakítva".
QString slotStateText(const SlotProgress &progress);

// The failure of a slot's database as the user reads it: the message as it stands (with the
// full stop the error box would add), its cause on a line of its own where one is known, and on
// the last line the slot's label.
Error failureInSlot(const Error &failure, int n, const TMainTable &settings);

} // namespace vetrana
