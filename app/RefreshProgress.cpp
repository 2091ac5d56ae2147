#include "app/RefreshProgress.h"

#include "data/data.h"
#include "data/settings/SlotLabel.h"
#include "data/stock/StockFetch.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vetrana {

RefreshProgress::RefreshProgress(StockFetch &fetch, const TDM &dataModule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_fetch(fetch)
    , m_dataModule(dataModule)
{
    setObjectName(QStringLiteral("RefreshProgress"));
    setWindowTitle(QStringLiteral("Frissítés"));
    setWindowModality(Qt::ApplicationModal);
    // The busy cursor is for the windows that wait, not for the one that can stop them.
    setCursor(Qt::ArrowCursor);
    setAccessibleName(QStringLiteral("Frissítés"));
    m_waited.start();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Az adatbázisok lekérdezése..."), this));
    for (const int n : fetch.configuredSlots()) {
        auto *line = new QLabel(this);
        line->setObjectName(QStringLiteral("slot%1").arg(n));
        line->setTextFormat(Qt::PlainText);
        layout->addWidget(line);
        m_lines.insert(n, line);
        showSlot(n);
    }
    auto *buttons = new QDialogButtonBox(this);
    m_cancel = buttons->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("Megse"));
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &RefreshProgress::reject);
    connect(&fetch, &StockFetch::slotChanged, this, &RefreshProgress::showSlot);
    connect(&m_everySecond, &QTimer::timeout, this, &RefreshProgress::showWaitedSeconds);
    m_everySecond.start(1000);
}

QString RefreshProgress::lineText(int n) const
{
    const QLabel *line = m_lines.value(n);
    return line ? line->text() : QString();
}

void RefreshProgress::reject()
{
    m_cancel->setEnabled(false);
    m_fetch.cancel();
}

void RefreshProgress::showSlot(int n)
{
    QLabel *line = m_lines.value(n);
    if (!line)
        return;
    const SlotProgress &progress = m_fetch.progress(n);
    QString text
        = slotLabel(n, m_dataModule.MainTables[n]) + QStringLiteral(": ") + slotStateText(progress);
    const bool waited
        = progress.state == SlotState::Connecting || progress.state == SlotState::Asking;
    if (const qint64 seconds = m_waited.elapsed() / 1000; waited && seconds > 0)
        text += QStringLiteral(" – %1 mp").arg(seconds);
    line->setText(text);
}

void RefreshProgress::showWaitedSeconds()
{
    for (auto n = m_lines.keyBegin(); n != m_lines.keyEnd(); ++n)
        showSlot(*n);
}

} // namespace vetrana
