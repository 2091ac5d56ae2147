#pragma once

#include <QDialog>
#include <QMap>

class QLabel;
class QPushButton;

namespace vetrana {

class StockFetch;
class TDM;

// The small window over the main window while a refresh asks the databases: one line per
// configured database (its settings section, host and database, and where it stands) and
// "Mégse", which ends the waiting at once. Closing the window cancels too.
class RefreshProgress : public QDialog
{
    Q_OBJECT

public:
    RefreshProgress(StockFetch &fetch, const TDM &dataModule, QWidget *parent);

    // The line of slot n (for tests).
    QString lineText(int n) const;
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void reject() override;

private:
    void showSlot(int n);

    StockFetch &m_fetch;
    const TDM &m_dataModule;
    QMap<int, QLabel *> m_lines;
    QPushButton *m_cancel;
};

} // namespace vetrana
