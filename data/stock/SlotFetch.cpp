/*
 * Takes PostgreSQL connections through short runs of statements so that both stock queries read
 * one snapshot. run() makes a session for each run, and its continuation starts what follows.
 * m_second records how far the second connection has come, while m_finished, once set, stops new
 * runs and the final report. The snapshot's name and the second connection can become ready in
 * either order, and importSnapshot() goes ahead when the later of the two arrives. afterOwn()
 * settles which connection reads ZQuery2's statement, and checkDone() reports the end once both
 * sides are through.
 */
#include "data/stock/SlotFetch.h"

#include "data/pg/PgAsyncSession.h"
#include "data/pg/PgConnection.h"

#include <QRegularExpression>

#include <utility>

namespace vetrana {

namespace {

PgRequest plain(const QString &statement)
{
    return {statement, {}};
}

PgRequest rowByRow(PgRequest request)
{
    request.rowByRow = true;
    return request;
}

// A snapshot's name as the server gives it: hexadecimal numbers joined by hyphens. It goes
// into a statement's text, so nothing else is taken.
bool isSnapshotName(const QString &name)
{
    // At least one hyphen is needed: "0A-1F-1" passes, while "1F", an empty name or one with a
    // quote in it does not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]+(-[0-9A-Fa-f]+)+$"));
    return name.size() <= 64 && pattern.match(name).hasMatch();
}

} // namespace

SlotFetch::SlotFetch(PgConnection &connection, PgRequest own, PgRequest others, bool twoConnections,
                     Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_first(connection)
    , m_own(rowByRow(std::move(own)))
    , m_others(rowByRow(std::move(others)))
    , m_callbacks(std::move(callbacks))
    , m_second(twoConnections ? Second::Opening : Second::Unused)
{
}

SlotFetch::~SlotFetch()
{
    cancel();
}

void SlotFetch::start()
{
    // One session holds the whole transaction here, so no snapshot has to be exported.
    if (m_second == Second::Unused) {
        run(On::First, Fresh, {Role::Begin, Role::Own, Role::Others, Role::Commit},
            [this] { finishFirst(); });
        return;
    }
    run(On::First, Fresh, {Role::Begin, Role::Export}, [this] {
        // ZQuery1's statement goes out before the import is tried, so the first connection never
        // waits for the second. It runs in the transaction left open by the export, which must
        // stay open until the import: the server drops an exported snapshot when its transaction
        // ends.
        run(On::First, InTransaction, {Role::Own}, [this] { afterOwn(); });
        importSnapshot();
    });
}

void SlotFetch::openSecond()
{
    // m_secondConnection is not reset when the second connection is given up, so a repeated call
    // does not open another.
    if (m_finished || m_second != Second::Opening || m_secondConnection || !m_openedTold)
        return;
    m_secondConnection = m_first.withSameSettings(this);
    // With no roles the session only opens the connection; BEGIN waits until there is a snapshot
    // to import.
    run(On::Second, Fresh, {}, [this] {
        if (m_second != Second::Opening)
            return;
        m_second = Second::Opened;
        importSnapshot();
    });
}

void SlotFetch::cancel() noexcept
{
    if (m_finished)
        return;
    // Set before the sessions are cancelled, so that a continuation or failure they still report
    // starts nothing and tells nothing.
    m_finished = true;
    for (const std::unique_ptr<PgAsyncSession> &session : m_sessions)
        session->cancel();
}

PgRequest SlotFetch::requestFor(Role role) const
{
    switch (role) {
    case Role::Begin:
        // Repeatable read is needed on both connections: the server refuses to import a snapshot
        // into a read committed transaction.
        return plain(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    case Role::Export:
        return plain(QStringLiteral("SELECT pg_export_snapshot()"));
    case Role::Rollback:
        return plain(QStringLiteral("ROLLBACK"));
    case Role::Import:
        // The text is built when run() is called, so m_snapshot must be set and checked by then.
        return plain(QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(m_snapshot));
    case Role::Own:
        return m_own;
    case Role::Others:
        return m_others;
    case Role::Commit:
        break;
    }
    return plain(QStringLiteral("COMMIT"));
}

// Runs the statements of these roles on one connection; then() follows when all went well.
void SlotFetch::run(On on, bool inTransaction, QList<Role> roles, std::function<void()> then)
{
    if (m_finished)
        return;
    QList<PgRequest> requests;
    for (const Role role : roles)
        requests.append(requestFor(role));
    // A step is an index into this run's roles: in {Begin, Export} step 1 is Export. Failing to
    // open the connection counts as a failed Begin. The list is captured by value because the
    // callbacks outlive this call.
    const auto roleOf = [roles](int step) {
        return step == PgAsyncSession::openingStep ? Role::Begin : roles[step];
    };
    // Shared by the failure callback and the done handler, so that a session that ends after a
    // failure does not go on to then().
    auto failedHere = std::make_shared<bool>(false);
    PgAsyncSession::Callbacks callbacks{
        [this, on] {
            // The flag is set before the callback runs, because the callback may call openSecond()
            // at once, and that does nothing while the flag is false.
            if (on != On::First || std::exchange(m_openedTold, true))
                return;
            if (m_callbacks.opened)
                m_callbacks.opened();
        },
        [this, roleOf](int step) {
            if (roleOf(step) == Role::Own && m_callbacks.asked)
                m_callbacks.asked();
        },
        [this, roleOf](int step, PgResult result) { received(roleOf(step), std::move(result)); },
        [this, on, roleOf, failedHere](int step, const Error &failure) {
            *failedHere = true;
            failed(on, roleOf(step), failure);
        },
        [this, roleOf](int step, PgResult row) {
            // Unlike opened and asked, the callbacks row, ended, failed and done are called
            // without a check, so the caller must set them.
            m_callbacks.row(roleOf(step) == Role::Own ? StockQuery::Own : StockQuery::Others,
                            std::move(row));
        }};
    PgConnection &connection = on == On::First ? m_first : *m_secondConnection;
    m_sessions.push_back(
        std::make_unique<PgAsyncSession>(connection, requests, std::move(callbacks)));
    // The pointer stays good when a later run() makes the vector grow, since the vector holds
    // pointers and not the sessions themselves.
    PgAsyncSession *session = m_sessions.back().get();
    QObject::connect(session, &PgAsyncSession::done, this, [this, failedHere, then] {
        if (!*failedHere && !m_finished)
            then();
    });
    if (inTransaction)
        session->continueTransaction();
    else
        session->start();
}

void SlotFetch::received(Role role, PgResult result)
{
    switch (role) {
    case Role::Export:
        // A result of any other shape becomes an empty name, which fails the check below, and the
        // first connection then carries on alone.
        m_snapshot = result.rowCount() == 1 && result.columnCount() == 1
            ? QString::fromLatin1(result.value(0, 0))
            : QString();
        if (!isSnapshotName(m_snapshot))
            giveUpSecond();
        break;
    case Role::Import:
        // If the second connection was given up meanwhile, the state is Unused: a late answer must
        // not revive it or count it in connectionsUsed().
        if (m_second == Second::Importing) {
            m_second = Second::Reading;
            m_imported = true;
        }
        break;
    case Role::Own:
    case Role::Others:
        m_callbacks.ended(role == Role::Own ? StockQuery::Own : StockQuery::Others,
                          std::move(result));
        break;
    default:
        break;
    }
}

void SlotFetch::failed(On on, Role role, const Error &failure)
{
    if (on == On::Second) {
        if (role == Role::Others) {
            fail(StockQuery::Others, failure);
        } else if (role == Role::Commit) {
            // The rows are in and were read in the snapshot; only the session is lost.
            m_secondConnection->close();
        } else {
            // The opening, BEGIN or the import failed, so no row of ZQuery2's has come from here
            // and the first connection can still ask for them all.
            giveUpSecond();
            return;
        }
        m_second = Second::Done;
        checkDone();
        return;
    }
    switch (role) {
    case Role::Export:
        fallBackFromExport();
        return;
    case Role::Others:
        fail(StockQuery::Others, failure);
        finishFirst();
        return;
    case Role::Commit:
        m_first.close();
        finishFirst();
        return;
    default:
        // BEGIN and ROLLBACK land here too: without a transaction ZQuery1's statement cannot run,
        // so the failure is told as its own.
        fail(StockQuery::Own, failure);
    }
}

// ZQuery1's rows are all in: ZQuery2's come from the second connection if it is in the
// snapshot by now, else they are asked here.
void SlotFetch::afterOwn()
{
    // In these states the second connection has imported the snapshot or ZQuery2's has failed, so
    // the first transaction may end.
    if (m_second == Second::Reading || m_second == Second::Done || m_othersFailed) {
        run(On::First, InTransaction, {Role::Commit}, [this] { finishFirst(); });
        return;
    }
    // An import still under way is dropped first; otherwise both connections could deliver
    // ZQuery2's rows.
    giveUpSecond();
    run(On::First, InTransaction, {Role::Others, Role::Commit}, [this] { finishFirst(); });
}

void SlotFetch::importSnapshot()
{
    // Called both when the snapshot's name is in and when the second connection opens; the earlier
    // call returns here.
    if (m_second != Second::Opened || m_snapshot.isEmpty())
        return;
    m_second = Second::Importing;
    run(On::Second, Fresh, {Role::Begin, Role::Import, Role::Others, Role::Commit}, [this] {
        // A second connection given up on has no part in the end.
        if (m_second != Second::Reading)
            return;
        m_second = Second::Done;
        checkDone();
    });
}

// A server that cannot export a snapshot has ended the transaction with an error: it begins
// anew and asks both statements in turn.
void SlotFetch::fallBackFromExport()
{
    giveUpSecond();
    run(On::First, InTransaction,
        {Role::Rollback, Role::Begin, Role::Own, Role::Others, Role::Commit},
        [this] { finishFirst(); });
}

void SlotFetch::giveUpSecond() noexcept
{
    // From Reading on, rows may already have been handed over, and asking again on the first
    // connection would deliver them twice.
    if (m_second == Second::Unused || m_second == Second::Reading || m_second == Second::Done)
        return;
    m_second = Second::Unused;
    if (m_secondConnection)
        m_secondConnection->cancelAndClose();
    for (const std::unique_ptr<PgAsyncSession> &session : m_sessions) {
        if (&session->connection() == m_secondConnection)
            session->cancel();
    }
}

void SlotFetch::fail(StockQuery kind, const Error &failure)
{
    if (m_finished)
        return;
    // ZQuery2's failure does not stop ZQuery1's statement, which may still fail and then ends the
    // fetch.
    if (kind == StockQuery::Others)
        m_othersFailed = true;
    m_callbacks.failed(kind, failure);
    if (kind == StockQuery::Own) {
        // Nothing after ZQuery1's failure counts.
        cancel();
        // cancel() has set m_finished, so checkDone() can no longer report the end and it is told
        // here, once.
        m_callbacks.done();
    }
}

void SlotFetch::finishFirst()
{
    m_firstFinished = true;
    checkDone();
}

void SlotFetch::checkDone()
{
    // Both sides must be through, in either order; an Unused second connection is not waited for.
    if (m_finished || !m_firstFinished || (m_second != Second::Unused && m_second != Second::Done))
        return;
    for (const std::unique_ptr<PgAsyncSession> &session : m_sessions) {
        if (!session->finished())
            return;
    }
    m_finished = true;
    m_callbacks.done();
}

} // namespace vetrana
