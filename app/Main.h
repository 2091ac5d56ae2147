#pragma once

#include <QDate>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;

namespace vetrana {

class ActionToolBar;
class DateEdit;
class LocalDatabase;
class LocalTable;
class Panel;
class PgQuery;
class ReportPrinter;
class ReportTemplate;
class StockFetch;
class StockReportRun;
class SummaryQuery;
class TDM;

// The main window: a title strip, the settlement date and the command bar. It owns the print
// run's components and the report, and wires the commands to the pieces that do the work;
// beyond them it holds only the scratch folder's path.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // The client area inside the window's 8 pixel border.
    static constexpr QSize ClientSize{397, 141};
    static constexpr int BorderWidth = 8;

    // Finds, or makes, the folder of the scratch files; throws Error when there is none.
    using FolderSource = std::function<QString()>;

    // executableFolder holds "help.html"; scratchFolder gives the folder of the scratch files
    // when the window is shown.
    TMainForm(const QString &executableFolder, FolderSource scratchFolder,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // Resolves what the window takes from the data module, which comes into being after it:
    // the command icons and the stock queries' first connection.
    void useDataModule(const TDM &dataModule);

    // The area inside the border, in window coordinates.
    QRect clientArea() const { return contentsRect(); }

    Panel *PanelFej;
    Panel *Panel1;
    QLabel *Label1;
    DateEdit *DateEdit1;
    Panel *DBNavPanel;
    ActionToolBar *ActionToolBar1;
    ActionToolBar *ActionToolBar2;

    QObject *ActionManager4;
    QAction *Nyomtatas;
    QAction *Segitseg;
    QAction *Kilep;
    QAction *Frissit;

    PgQuery *ZQuery1;
    PgQuery *ZQuery2;
    LocalDatabase *Database_temp;
    LocalTable *Table_temp;
    SummaryQuery *Query_ossz;
    ReportPrinter *QuickRep1;

    // The scratch folder, ending in "/"; set when the window is shown.
    QString WinDir;
    QString GetWindowsDir() const;

    // Handlers; each runs through the handler guard when Qt calls it.
    void FormShow();
    void FormClose();
    void KilepExecute();
    void SegitsegExecute();
    void NyomtatasExecute();
    void FrissitExecute();
    void ZQuery1BeforeOpen(PgQuery &query);
    void Query_osszCalcFields(SummaryQuery &query);
    // The subtitle names the date a preview's rows were read for.
    void QuickRep1BeforePrint(ReportTemplate &report, QDate settlementDate);

Q_SIGNALS:
    // The window has closed and its close handler has run: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildDataComponents();
    void buildTitleStrip();
    void buildDatePanel();
    void buildCommandBar();
    void layOutWindow();
    void orderForTheKeyboard();
    void nameForScreenReaders();
    void centreOnScreen();
    QAction *newAction(const QString &name, const QString &caption);
    void connectCommand(QAction *action, void (TMainForm::*handler)());
    // False when the user cancelled it.
    bool refreshWithProgress();

    QString m_executableFolder;
    FolderSource m_scratchFolder;
    std::unique_ptr<StockReportRun> m_run;
    // The refresh under way, if any.
    QPointer<StockFetch> m_fetch;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace vetrana
