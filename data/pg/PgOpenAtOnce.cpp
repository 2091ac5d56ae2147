#include "data/pg/PgOpenAtOnce.h"

#include "data/pg/PgAsyncSession.h"

#include <memory>

namespace vetrana {

std::vector<std::optional<Error>> openAtOnce(const std::vector<PgConnection *> &connections)
{
    std::vector<std::optional<Error>> failures(connections.size());
    std::vector<std::unique_ptr<PgAsyncSession>> sessions;
    std::vector<PgAsyncSession *> waited;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        PgAsyncSession::Callbacks callbacks{
            [] {}, [](int) {}, [](int, PgResult) {},
            [&failures, i](int, const Error &failure) { failures[i] = failure; },
            [](int, PgResult) {
            }};
        sessions.push_back(std::make_unique<PgAsyncSession>(*connections[i], QList<PgRequest>(),
                                                            std::move(callbacks)));
        waited.push_back(sessions.back().get());
    }
    for (PgAsyncSession *session : waited)
        session->start();
    waitForAll(waited);
    return failures;
}

} // namespace vetrana
