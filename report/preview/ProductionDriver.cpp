#include "report/preview/ProductionDriver.h"

#include "data/Error.h"
#include "report/layout/ReportProducer.h"

#include <QScopedValueRollback>

#include <exception>

namespace vetrana {

ProductionDriver::ProductionDriver(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ProductionDriver::stepOnce);
}

void ProductionDriver::drive(ReportProducer &producer)
{
    m_producer = &producer;
    try {
        producer.start();
    } catch (const std::exception &error) {
        finish(errorMessage(error));
        return;
    }
    m_timer.start();
}

void ProductionDriver::stepOnce()
{
    // A progress window may let events through in the middle of a step.
    if (!m_producer || m_stepping)
        return;
    const QScopedValueRollback guard(m_stepping, true);
    try {
        if (!m_producer->step())
            finish(QString());
    } catch (const std::exception &error) {
        finish(errorMessage(error));
    }
}

void ProductionDriver::finish(const QString &error)
{
    m_timer.stop();
    m_producer = nullptr;
    Q_EMIT finished(error);
}

} // namespace vetrana
