#pragma once

namespace vetrana {

class LocalTable;
class PgQuery;
class StockFetch;
class TDM;

// The body of the refresh (FrissitExecute): empties the scratch table and fills it anew
// with the rows of both stock queries on every configured slot; own packaging (ownStock,
// ZQuery1) marked 1, that of others (othersStock, ZQuery2) -1, each row with the slot of its
// database in adatbazis. All databases are asked at once (StockFetch); the rows are written as
// asking them in turn would have written them: slots 1 to 6 in order, ZQuery1's rows before
// ZQuery2's. Afterwards both stock queries stay open on the last slot read.
//
// Each row is written as it arrives, at its place in that order, so that no result is held
// whole; what a failure ends before is removed again.
//
// It catches nothing: an error ends it where asking in turn would have ended, with that
// error. The rows written before the failure stay in the table, which stays open; the next
// refresh empties it first. The emptying and the rows of one refresh are one transaction,
// committed at the end, also at such an early end. A cancelled fetch rolls it back and
// leaves the table as it was: the result is then false.
//
// The caller shows the busy cursor around the call and must restore it however the call
// ends (an override-cursor guard object, not a call after it).
bool refreshScratchTable(LocalTable &table, PgQuery &ownStock, PgQuery &othersStock,
                         const TDM &dataModule);
// The same with a fetch the caller watches (its progress) and may cancel.
bool refreshScratchTable(LocalTable &table, StockFetch &fetch);

} // namespace vetrana
