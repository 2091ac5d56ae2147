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
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &RefreshProgress::reject);
    connect(&fetch, &StockFetch::slotChanged, this, &RefreshProgress::showSlot);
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
    if (QLabel *line = m_lines.value(n))
        line->setText(slotLabel(n, m_dataModule.MainTables[n]) + QStringLiteral(": ")
                      + slotStateText(m_fetch.progress(n)));
}

} // namespace vetrana
