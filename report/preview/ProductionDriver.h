#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace vetrana {

class ReportProducer;

// Runs a production one row at a time from the event loop (a zero timer), so windows answer
// input while pages are produced. A failure ends the production; the exception never reaches
// the event loop.
class ProductionDriver : public QObject
{
    Q_OBJECT

public:
    explicit ProductionDriver(QObject *parent = nullptr);

    // Starts the production (its before-production hook runs now) and steps it from then on.
    void drive(ReportProducer &producer);
    bool running() const { return m_producer != nullptr; }

Q_SIGNALS:
    // The last page has been handed on, or the production failed (error is then not empty).
    void finished(const QString &error);

private:
    void stepOnce();
    void finish(const QString &error);

    ReportProducer *m_producer = nullptr;
    bool m_stepping = false;
    QTimer m_timer;
};

} // namespace vetrana
