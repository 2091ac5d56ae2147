#include "data/pg/PgOpenAtOnce.h"

#include "data/pg/PgAsyncSession.h"

#include <QTimer>

#include <climits>
#include <memory>

namespace vetrana {

std::vector<PgOpenOutcome> openAtOnce(const std::vector<PgConnection *> &connections,
                                      QDeadlineTimer deadline)
{
    std::vector<PgOpenOutcome> outcomes(connections.size());
    std::vector<std::unique_ptr<PgAsyncSession>> sessions;
    std::vector<PgAsyncSession *> waited;
    // Once a connection has failed, those after it would never have been tried.
    const auto cancelAfter = [&waited](std::size_t failed) {
        for (std::size_t later = failed + 1; later < waited.size(); ++later)
            waited[later]->cancel();
    };
    for (std::size_t i = 0; i < connections.size(); ++i) {
        PgAsyncSession::Callbacks callbacks{
            [] {}, [](int) {}, [](int, PgResult) {},
            [&outcomes, &cancelAfter, i](int, const Error &failure) {
                outcomes[i].failure = failure;
                cancelAfter(i);
            },
            [](int, PgResult) {
            }};
        sessions.push_back(std::make_unique<PgAsyncSession>(*connections[i], QList<PgRequest>(),
                                                            std::move(callbacks)));
        waited.push_back(sessions.back().get());
    }
    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may end the wait up to 5 % early.
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, [&] {
        for (std::size_t i = 0; i < waited.size(); ++i) {
            if (!waited[i]->finished()) {
                outcomes[i].cutOff = true;
                waited[i]->cancel();
            }
        }
    });
    if (!deadline.isForever())
        limit.start(int(std::min<qint64>(deadline.remainingTime(), INT_MAX)));
    for (PgAsyncSession *session : waited)
        session->start();
    waitForAll(waited);
    return outcomes;
}

} // namespace vetrana
