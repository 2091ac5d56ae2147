#include "app/Main.h"

#include "app/ActionToolBar.h"
#include "app/BusyCursor.h"
#include "app/DateEdit.h"
#include "app/ErrorBox.h"
#include "app/FontSubstitutes.h"
#include "app/HandlerGuard.h"
#include "app/Panel.h"
#include "app/RefreshProgress.h"
#include "data/Clock.h"
#include "data/Error.h"
#include "data/IconList.h"
#include "data/data.h"
#include "data/local/LocalDatabase.h"
#include "data/pg/PgQuery.h"
#include "data/scratch/ScratchFiles.h"
#include "data/stock/StockFetch.h"
#include "report/StockReportRun.h"
#include "report/preview/ReportPrinter.h"
#include "report/summary/SummaryQuery.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <mutex>

static void initResources()
{
    Q_INIT_RESOURCE(app);
}

namespace vetrana {

namespace {

// Sizes are pixels at 96 dots per inch, so fonts are asked for in pixels too.
QFont fontOf(const QString &family, int points, bool bold = false)
{
    QFont font(family);
    font.setPixelSize((points * 96 + 36) / 72);
    font.setBold(bold);
    return font;
}

// Screen readers take the main window for a window, not for a filler inside one.
QAccessibleInterface *mainWindowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(TMainForm::staticMetaObject.className())
        && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

QPalette withWindowColor(QPalette palette, const QColor &color)
{
    palette.setColor(QPalette::Window, color);
    return palette;
}

} // namespace

TMainForm::TMainForm(const QString &executableFolder, FolderSource scratchFolder, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                  | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_executableFolder(executableFolder)
    , m_scratchFolder(std::move(scratchFolder))
{
    initResources();
    useFontSubstitutes();
    static std::once_flag accessibleAsWindow;
    std::call_once(accessibleAsWindow, [] { QAccessible::installFactory(mainWindowAccessible); });
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vetrana"));
    setFont(fontOf(QStringLiteral("Tahoma"), 8));
    setPalette(withWindowColor(palette(), QColor(116, 164, 192)));
    setAutoFillBackground(true);

    buildActions();
    buildDataComponents();
    buildTitleStrip();
    buildDatePanel();
    buildCommandBar();
    layOutWindow();
    orderForTheKeyboard();
    nameForScreenReaders();
    centreOnScreen();
}

TMainForm::~TMainForm() = default;

void TMainForm::buildActions()
{
    ActionManager4 = new QObject(this);
    ActionManager4->setObjectName(QStringLiteral("ActionManager4"));
    Nyomtatas = newAction(QStringLiteral("Nyomtatas"), QStringLiteral("Nyomtatás"));
    Segitseg = newAction(QStringLiteral("Segitseg"), QStringLiteral("Segítség"));
    Segitseg->setIconText(QStringLiteral("&Segítség"));
    Kilep = newAction(QStringLiteral("Kilep"), QStringLiteral("Kilépés"));
    Kilep->setIconText(QStringLiteral("&Kilépés"));
    Frissit = newAction(QStringLiteral("Frissit"), QStringLiteral("Frissít"));
    // The captions stay as they are; the keys are told in the tooltips.
    Nyomtatas->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Nyomtatas->setToolTip(QStringLiteral("Nyomtatás (Enter a dátummezőben, Ctrl+P)"));
    Segitseg->setShortcut(QKeySequence(Qt::Key_F1));
    Segitseg->setToolTip(QStringLiteral("Segítség (Alt+S, F1)"));
    Kilep->setToolTip(QStringLiteral("Kilépés (Alt+K)"));
    connectCommand(Nyomtatas, &TMainForm::NyomtatasExecute);
    connectCommand(Segitseg, &TMainForm::SegitsegExecute);
    connectCommand(Kilep, &TMainForm::KilepExecute);
    connectCommand(Frissit, &TMainForm::FrissitExecute);
}

void TMainForm::buildDataComponents()
{
    m_run = std::make_unique<StockReportRun>(*this);
    ZQuery1 = m_run->ZQuery1;
    ZQuery2 = m_run->ZQuery2;
    Database_temp = m_run->Database_temp;
    Table_temp = m_run->Table_temp;
    Query_ossz = m_run->Query_ossz;
    // The window's own handlers take the components' events; each passes on to the run.
    for (PgQuery *query : {ZQuery1, ZQuery2})
        query->setBeforeOpen([this](PgQuery &opened) { ZQuery1BeforeOpen(opened); });
    Query_ossz->setCalcFieldsHandler([this](SummaryQuery &query) { Query_osszCalcFields(query); });
    QuickRep1 = new ReportPrinter(&showErrorBox, this);
}

QAction *TMainForm::newAction(const QString &name, const QString &caption)
{
    auto *action = new QAction(caption, ActionManager4);
    action->setObjectName(name);
    return action;
}

void TMainForm::connectCommand(QAction *action, void (TMainForm::*handler)())
{
    connect(action, &QAction::triggered, this,
            [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
}

void TMainForm::useDataModule(const TDM &dataModule)
{
    for (PgQuery *query : {ZQuery1, ZQuery2})
        query->setConnection(dataModule.connection(MainTableSlots::First));
    const IconList &icons = *dataModule.ImageListActionIcons;
    Nyomtatas->setIcon(QIcon(icons.path(IconList::Printer)));
    Segitseg->setIcon(QIcon(icons.path(IconList::Help)));
    Kilep->setIcon(QIcon(icons.path(IconList::Power)));
    Frissit->setIcon(QIcon(icons.path(IconList::Refresh)));
}

void TMainForm::buildTitleStrip()
{
    PanelFej = new Panel(this);
    PanelFej->setObjectName(QStringLiteral("PanelFej"));
    PanelFej->setColor(QColor(84, 132, 180));
    PanelFej->setFont(fontOf(QStringLiteral("MS Sans Serif"), 14, true));
    PanelFej->setCaption(QStringLiteral("Vetrana"));
    PanelFej->setFixedHeight(30);
}

void TMainForm::buildDatePanel()
{
    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setColor(QColor(65, 89, 148));
    Panel1->setBevels(Panel::Bevel::Lowered, Panel::Bevel::Raised);
    Panel1->setFixedHeight(71);

    Label1 = new QLabel(QStringLiteral("Elszámolás dátuma:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(fontOf(QStringLiteral("Tahoma"), 8, true));
    Label1->move(34, 29);
    Label1->adjustSize();

    DateEdit1 = new DateEdit(Panel1);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setFont(fontOf(QStringLiteral("Tahoma"), 12));
    DateEdit1->setGeometry(152, 21, 109, 25);
    Label1->setBuddy(DateEdit1);
    connect(DateEdit1, &DateEdit::enterPressed, Nyomtatas, &QAction::trigger);
}

void TMainForm::buildCommandBar()
{
    DBNavPanel = new Panel(this);
    DBNavPanel->setObjectName(QStringLiteral("DBNavPanel"));
    DBNavPanel->setColor(QColor(160, 145, 112));
    DBNavPanel->setFixedHeight(29);

    ActionToolBar1 = new ActionToolBar(Qt::LeftToRight, DBNavPanel);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->addCommand(Nyomtatas);
    ActionToolBar1->addSeparator();

    ActionToolBar2 = new ActionToolBar(Qt::RightToLeft, DBNavPanel);
    ActionToolBar2->setObjectName(QStringLiteral("ActionToolBar2"));
    ActionToolBar2->setFixedWidth(244);
    ActionToolBar2->addCommand(Kilep);
    ActionToolBar2->addCommand(Segitseg);

    auto *bar = new QHBoxLayout(DBNavPanel);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(ActionToolBar1, 1);
    bar->addWidget(ActionToolBar2);
}

// The title strip sits at the top, the date panel 34 pixels from the top of the client area
// and the command bar at its bottom, all of them the full width.
void TMainForm::layOutWindow()
{
    setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(PanelFej);
    column->addSpacing(34 - 30);
    column->addWidget(Panel1);
    column->addStretch(1);
    column->addWidget(DBNavPanel);
    setFixedSize(ClientSize + QSize(2 * BorderWidth, 2 * BorderWidth));
}

// Tab goes from the date field to Nyomtatás, Segítség and Kilépés, in the order they are
// read, though the right-hand bar lays its buttons out from the right.
void TMainForm::orderForTheKeyboard()
{
    QWidget *order[] = {DateEdit1, ActionToolBar1->button(Nyomtatas),
                        ActionToolBar2->button(Segitseg), ActionToolBar2->button(Kilep)};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void TMainForm::nameForScreenReaders()
{
    PanelFej->setAccessibleName(QStringLiteral("Vetrana"));
    Panel1->setAccessibleName(QStringLiteral("Elszámolás dátuma"));
    DBNavPanel->setAccessibleName(QStringLiteral("Parancsok"));
    ActionToolBar1->setAccessibleName(QStringLiteral("Nyomtatás eszköztár"));
    ActionToolBar2->setAccessibleName(QStringLiteral("Segítség és kilépés eszköztár"));
}

void TMainForm::centreOnScreen()
{
    if (const QScreen *shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
}

QString TMainForm::GetWindowsDir() const
{
    return m_scratchFolder();
}

void TMainForm::FormShow()
{
    WinDir = GetWindowsDir();
    m_run->prepareScratchFolder(WinDir);
    removeAbandonedRunFolders(WinDir);
    DateEdit1->setDate(Clock::current().now().date());
}

// Only the copy that holds the scratch folder's lock removes its files: a copy that failed to
// prepare them must not delete those of the copy that works there.
void TMainForm::FormClose()
{
    removeScratchFiles(*Database_temp);
}

void TMainForm::NyomtatasExecute()
{
    // A production still reading Query_ossz would lose its place if the command refreshed
    // and reopened the query under it; a refresh under way is not started twice.
    if (QuickRep1->producing() || m_fetch)
        return;
    // A blank or impossible date would print a report of 1899 with nothing in it.
    if (const QString problem = DateEdit1->dateProblem(); !problem.isEmpty())
        throw Error(problem);
    if (!refreshWithProgress())
        return;
    m_run->openSummary();
    // The preview keeps its rows and date: a later print command, while it stays open, reads
    // other rows into the summary.
    StockReportRun::KeptSummary kept = m_run->keepSummary();
    QuickRep1->preview(
        kept.rows,
        [this, date = kept.settlementDate](ReportTemplate &report) {
            QuickRep1BeforePrint(report, date);
        },
        kept.settlementDate, [&kept] { return kept.breakdown; }, WinDir);
}

void TMainForm::FrissitExecute()
{
    if (!m_fetch)
        refreshWithProgress();
}

// The window keeps painting while the databases answer: the refresh waits in an event loop
// of its own, with the progress window over this one until it ends.
bool TMainForm::refreshWithProgress()
{
    const BusyCursor busy;
    StockFetch fetch(*DM, *ZQuery1, *ZQuery2);
    const QScopedValueRollback watched(m_fetch, QPointer<StockFetch>(&fetch));
    RefreshProgress progress(fetch, *DM, this);
    progress.show();
    return m_run->refresh(fetch, DateEdit1->date());
}

void TMainForm::ZQuery1BeforeOpen(PgQuery &query)
{
    m_run->bindSettlementDate(query);
}

void TMainForm::Query_osszCalcFields(SummaryQuery &query)
{
    SummaryQuery::calcFields(query);
}

void TMainForm::QuickRep1BeforePrint(ReportTemplate &report, QDate settlementDate)
{
    StockReportRun::setSubtitle(report, settlementDate);
}

void TMainForm::KilepExecute()
{
    close();
}

void TMainForm::SegitsegExecute()
{
    const QString help = QDir(m_executableFolder).filePath(QStringLiteral("help.html"));
    const QString shown = QDir::toNativeSeparators(help);
    if (!QFileInfo(help).isFile())
        throw Error(
            QStringLiteral("A súgó nem nyitható meg: a(z) „%1” fájl nem található").arg(shown));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        throw Error(QStringLiteral("A súgó nem nyitható meg: a(z) „%1” fájlt egy program sem "
                                   "jeleníti meg. Nyissa meg egy böngészővel")
                        .arg(shown));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_shown)
        return;
    m_shown = true;
    runHandler([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    if (m_fetch)
        m_fetch->cancel();
    runHandler([this] { FormClose(); });
    Q_EMIT closed();
}

} // namespace vetrana
