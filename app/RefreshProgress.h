#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QMap>
#include <QTimer>

class QLabel;
class QPushButton;

namespace vetrana {

class StockFetch;
class TDM;

// The small window over the main window while a refresh asks the databases: one line per
// configured database (its settings section, host and database, and where it stands) and
// "Mégse", which ends the waiting at once. Closing the window or Esc cancels too; Enter does
// not, so that an impatient key does not throw the refresh away. A database still waited for
// shows the seconds waited so far.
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
    void showWaitedSeconds();

    StockFetch &m_fetch;
    const TDM &m_dataModule;
    QMap<int, QLabel *> m_lines;
    QPushButton *m_cancel;
    QElapsedTimer m_waited;
    QTimer m_everySecond;
};

} // namespace vetrana
