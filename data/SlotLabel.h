#pragma once

#include "data/Error.h"

#include <QString>

namespace vetrana {

struct TMainTable;

// How the user knows a configured slot: its settings section, host and database as the
// settings give them, such as "DataBase2 (192.168.1.20 / ceg2)". Never the password.
QString slotLabel(int n, const TMainTable &settings);

// The failure of a slot's database as the user reads it: the message as it stands (with the
// full stop the error box would add), and on a second line the slot's label.
Error failureInSlot(const Error &failure, int n, const TMainTable &settings);

} // namespace vetrana
