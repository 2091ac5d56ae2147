#pragma once

#include <QPointer>

namespace vetrana {

class LocalDatabase;

// A transaction on a local database, begun on construction. Ended by commit(); when it is
// destroyed without, it ends as its constructor was told: rolled back, or with the rows
// written so far kept (committed), for work whose partial result is meant to stay.
class LocalTransaction
{
public:
    enum class Unfinished { RollBack, Keep };

    explicit LocalTransaction(LocalDatabase &database,
                              Unfinished unfinished = Unfinished::RollBack);
    ~LocalTransaction();
    LocalTransaction(const LocalTransaction &) = delete;
    LocalTransaction &operator=(const LocalTransaction &) = delete;

    void commit();
    // Undoes everything since the beginning, whatever the constructor was told.
    void rollBack() noexcept;

private:
    QPointer<LocalDatabase> m_database;
    Unfinished m_unfinished;
    bool m_done = false;
};

} // namespace vetrana
