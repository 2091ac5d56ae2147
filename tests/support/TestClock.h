#pragma once

#include "data/Clock.h"

namespace vetrana::test {

// A clock that stands still at the moment it is given (until set anew), installed for as long
// as it lives.
class TestClock : public Clock
{
public:
    explicit TestClock(QDateTime now)
        : m_now(std::move(now))
    {
        Clock::install(this);
    }
    ~TestClock() override { Clock::install(nullptr); }

    QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};

} // namespace vetrana::test
