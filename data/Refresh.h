#pragma once

namespace vetrana {

class LocalTable;
class PgQuery;
class TDM;

// The body of the refresh (FrissitExecute): empties the scratch table and fills it anew
// with the rows of both stock queries on every configured slot, 1 to 6 in order; own
// packaging (ownStock, ZQuery1) marked 1, that of others (othersStock, ZQuery2) -1.
// Afterwards both stock queries stay open on the last slot read.
//
// It catches nothing: an error ends it at the failing step. The rows written before the
// failure stay in the table, which stays open; the next refresh empties it first. The rows
// of one refresh are written in one transaction, committed at the end, also at such an
// early end.
//
// The caller shows the busy cursor around the call and must restore it however the call
// ends (an override-cursor guard object, not a call after it).
void refreshScratchTable(LocalTable &table, PgQuery &ownStock, PgQuery &othersStock,
                         const TDM &dataModule);

} // namespace vetrana
