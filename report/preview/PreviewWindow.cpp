#include "report/preview/PreviewWindow.h"

#include "data/Error.h"
#include "report/pages/PageFile.h"
#include "report/pdf/PdfExport.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cmath>

static void initPreviewResources()
{
    Q_INIT_RESOURCE(preview);
}

namespace vetrana {

namespace {

const QString pagesFilter = QStringLiteral("Vetrana oldalak (*.vtp)");
const QString pdfFilter = QStringLiteral("PDF dokumentum (*.pdf)");
const QString workbookFilter = QStringLiteral("Excel munkafüzet (*.xlsx)");
const QString saveTip = QStringLiteral("Oldalak mentése");
const QString noWorkbookOfLoadedPages
    = QStringLiteral("A betöltött oldalakból munkafüzet nem készíthető: a munkafüzethez a "
                     "jelentés sorai kellenek, a betöltött oldalak mögött pedig nincsenek sorok");

// Each kind of file the save command writes: its file type in the dialog and its ending.
struct SaveKind
{
    PreviewWindow::SaveFormat format;
    const QString &filter;
    const char *suffix;
};

const SaveKind saveKinds[] = {
    {PreviewWindow::SaveFormat::Pages, pagesFilter, "vtp"},
    {PreviewWindow::SaveFormat::Pdf, pdfFilter, "pdf"},
    {PreviewWindow::SaveFormat::Workbook, workbookFilter, "xlsx"},
};

const SaveKind &kindOfFilter(const QString &filter)
{
    for (const SaveKind &kind : saveKinds)
        if (kind.filter == filter)
            return kind;
    return saveKinds[0];
}

const SaveKind *kindOfSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    for (const SaveKind &kind : saveKinds)
        if (suffix.compare(QLatin1String(kind.suffix), Qt::CaseInsensitive) == 0)
            return &kind;
    return nullptr;
}

// The page footer's date and time, the lowest text on the left of the page: when the page
// was produced.
QString footerDateTimeOf(const Page &page)
{
    const TextOp *lowest = nullptr;
    for (const PageOp &op : page.ops) {
        const auto *text = std::get_if<TextOp>(&op);
        if (text && text->align == TextOp::Align::Left
            && (!lowest || text->anchorMm.y() > lowest->anchorMm.y()))
            lowest = text;
    }
    return lowest ? lowest->text : QString();
}

// A command's tooltip names its keys: "Nyomtatás (Ctrl+P)".
QString withKeys(const QString &tip, const QAction &command)
{
    QStringList keys;
    for (const QKeySequence &key : command.shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    return keys.isEmpty() ? tip
                          : tip + QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + u')';
}

QString defaultSaveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

PreviewWindow::PreviewWindow(QSizeF sheetMm, ErrorReporter reportError, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_reportError(std::move(reportError))
    , m_view(new PageView(this))
    , m_progressLabel(new QLabel(this))
    , m_pageLabel(new QLabel(this))
    , m_zoomLabel(new QLabel(this))
    , m_saveFolder(defaultSaveFolder())
{
    initPreviewResources();
    setObjectName(QStringLiteral("preview"));
    setCentralWidget(m_view);
    m_view->setBlankSheet(sheetMm);
    // Scrolling up past a page's top goes on at the bottom of the page before it.
    connect(m_view, &PageView::turnRequested, this, [this](int delta) {
        turn(delta, delta < 0 ? PageView::ScrollTo::Bottom : PageView::ScrollTo::Top);
    });
    connect(m_view, &PageView::zoomChanged, this, &PreviewWindow::updateStatus);
    buildCommands();
    buildToolBar();
    statusBar()->addWidget(m_progressLabel, 1);
    statusBar()->addPermanentWidget(m_zoomLabel);
    statusBar()->addPermanentWidget(m_pageLabel);
    nameForScreenReaders();
    setWindowState(Qt::WindowMaximized);
    m_view->setFocus();
    updateTitle();
    updateStatus();
    updateCommands();
}

void PreviewWindow::nameForScreenReaders()
{
    m_view->setAccessibleName(QStringLiteral("Oldal"));
    statusBar()->setAccessibleName(QStringLiteral("Állapotsor"));
    m_progressLabel->setAccessibleName(QStringLiteral("Állapot"));
    m_zoomLabel->setAccessibleName(QStringLiteral("Nagyítás"));
    m_pageLabel->setAccessibleName(QStringLiteral("Oldalszám"));
}

QAction *PreviewWindow::newCommand(const char *name, const QString &icon, const QString &tip,
                                   const QList<QKeySequence> &keys, std::function<void()> run)
{
    auto *action = new QAction(QIcon(QStringLiteral(":/preview/%1.png").arg(icon)), tip, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setToolTip(withKeys(tip, *action));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, std::move(run));
    addAction(action);
    return action;
}

void PreviewWindow::buildCommands()
{
    using ZoomMode = PageView::ZoomMode;
    Commands &c = m_commands;
    const auto ctrl = [](int key) {
        return QKeySequence(Qt::CTRL | key);
    };
    c.fitPage = newCommand("fitPage", QStringLiteral("fit-page"), QStringLiteral("Egész oldal"),
                           {ctrl(Qt::Key_1)}, [this] { m_view->setZoomMode(ZoomMode::FitPage); });
    c.fitWidth
        = newCommand("fitWidth", QStringLiteral("fit-width"), QStringLiteral("Oldalszélesség"),
                     {ctrl(Qt::Key_2)}, [this] { m_view->setZoomMode(ZoomMode::FitWidth); });
    c.actualSize = newCommand("actualSize", QStringLiteral("actual-size"),
                              QStringLiteral("Valódi méret (100%)"), {ctrl(Qt::Key_0)},
                              [this] { m_view->setZoom(1); });
    c.firstPage = newCommand("firstPage", QStringLiteral("first"), QStringLiteral("Első oldal"),
                             {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                             [this] { showPage(1); });
    c.previousPage
        = newCommand("previousPage", QStringLiteral("previous"), QStringLiteral("Előző oldal"),
                     {QKeySequence(Qt::Key_PageUp)}, [this] { turn(-1, PageView::ScrollTo::Top); });
    c.nextPage = newCommand("nextPage", QStringLiteral("next"), QStringLiteral("Következő oldal"),
                            {QKeySequence(Qt::Key_PageDown)},
                            [this] { turn(+1, PageView::ScrollTo::Top); });
    c.lastPage = newCommand("lastPage", QStringLiteral("last"), QStringLiteral("Utolsó oldal"),
                            {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
                            [this] { showPage(pageCount()); });
    c.goToPage = newCommand("goToPage", QStringLiteral("go-to"),
                            QStringLiteral("Ugrás a megadott oldalra"), {ctrl(Qt::Key_G)},
                            [this] { askPageNumber(); });
    c.printerSetup = newCommand("printerSetup", QStringLiteral("printer-setup"),
                                QStringLiteral("Nyomtatóbeállítás"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
                                [this] { Q_EMIT printerSetupRequested(); });
    c.print = newCommand("print", QStringLiteral("print"), QStringLiteral("Nyomtatás"),
                         {ctrl(Qt::Key_P)}, [this] { Q_EMIT printRequested(); });
    c.savePages = newCommand("savePages", QStringLiteral("save"), saveTip, {ctrl(Qt::Key_S)},
                             [this] { askSavePath(); });
    c.loadPages = newCommand("loadPages", QStringLiteral("open"),
                             QStringLiteral("Mentett oldalak betöltése"), {ctrl(Qt::Key_O)},
                             [this] { askLoadPath(); });
    c.closePreview = newCommand("closePreview", QStringLiteral("close"), QStringLiteral("Bezárás"),
                                {QKeySequence(Qt::Key_Escape)}, [this] { close(); });
    // Ctrl+= too: on many keyboards "+" needs Shift.
    c.zoomIn
        = newCommand("zoomIn", QStringLiteral("actual-size"), QStringLiteral("Nagyítás"),
                     {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)}, [this] { m_view->zoomStep(+1); });
    c.zoomOut = newCommand("zoomOut", QStringLiteral("actual-size"), QStringLiteral("Kicsinyítés"),
                           {ctrl(Qt::Key_Minus)}, [this] { m_view->zoomStep(-1); });
}

void PreviewWindow::buildToolBar()
{
    const Commands &c = m_commands;
    QToolBar *bar = addToolBar(QStringLiteral("Nyomtatási kép eszköztára"));
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setMovable(false);
    bar->addActions({c.fitPage, c.fitWidth, c.actualSize});
    bar->addSeparator();
    bar->addActions({c.firstPage, c.previousPage, c.nextPage, c.lastPage, c.goToPage});
    bar->addSeparator();
    bar->addActions({c.printerSetup, c.print, c.savePages, c.loadPages});
    bar->addSeparator();
    bar->addAction(c.closePreview);
    // Tab reaches every button from the page; Enter or Space presses the one with focus.
    for (QAction *command : bar->actions())
        if (QWidget *button = bar->widgetForAction(command))
            button->setFocusPolicy(Qt::TabFocus);
}

void PreviewWindow::addPage(Page page)
{
    m_pages.add(page);
    pageStored();
}

void PreviewWindow::pageStored()
{
    // Pages are kept packed; the view holds its own copy of the page it shows.
    if (m_pages.size() == 1)
        m_view->setPage(m_pages.page(0), PageView::ScrollTo::Top);
    updateStatus();
    updateCommands();
}

void PreviewWindow::progress(int percent)
{
    m_percent = percent;
    updateStatus();
}

void PreviewWindow::setSettlementDate(QDate date)
{
    m_settlementDate = date;
    updateTitle();
}

void PreviewWindow::startPages(QSizeF sheetMm)
{
    m_pages = PageStore();
    m_current = 0;
    m_cancelled = false;
    m_view->setBlankSheet(sheetMm);
    setProducing(true);
}

void PreviewWindow::setProducing(bool producing)
{
    m_producing = producing;
    if (producing)
        m_percent = 0;
    updateStatus();
    updateCommands();
}

void PreviewWindow::showPage(int pageNumber, PageView::ScrollTo where)
{
    if (m_pages.empty())
        return;
    m_current = std::clamp(pageNumber, 1, pageCount()) - 1;
    m_view->setPage(m_pages.page(std::size_t(m_current)), where);
    updateStatus();
    updateCommands();
}

void PreviewWindow::turn(int delta, PageView::ScrollTo where)
{
    const int target = currentPage() + delta;
    if (target < 1 || target > pageCount())
        return;
    showPage(target, where);
}

// The field takes any text, so that a number outside the report, 0 or nothing is refused
// with a word rather than cut to fit or ignored; the question comes back with what was typed
// selected, to be typed over.
void PreviewWindow::askPageNumber()
{
    if (m_pages.empty())
        return;
    QString typed = QString::number(currentPage());
    for (;;) {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("goToPageDialog"));
        dialog.setWindowTitle(QStringLiteral("Ugrás oldalra"));
        dialog.setLabelText(QStringLiteral("Oldalszám (1–%1):").arg(pageCount()));
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextValue(typed);
        if (auto *field = dialog.findChild<QLineEdit *>()) {
            field->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,9}")), field));
            field->selectAll();
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        typed = dialog.textValue().trimmed();
        if (const int number = pageNumberOf(typed)) {
            showPage(number);
            return;
        }
        m_reportError(QStringLiteral("Nincs ilyen oldal: „%1”. Az oldalszám 1 és %2 között lehet")
                          .arg(typed)
                          .arg(pageCount()));
    }
}

int PreviewWindow::pageNumberOf(const QString &typed) const
{
    bool ok = false;
    const int number = typed.toInt(&ok);
    return ok && number >= 1 && number <= pageCount() ? number : 0;
}

void PreviewWindow::setWorkbookExport(WorkbookExport exportWorkbook)
{
    m_exportWorkbook = std::move(exportWorkbook);
}

void PreviewWindow::setSuggestedFileName(const QString &baseName)
{
    m_suggestedFileName = baseName;
}

// The ending typed decides the kind of file; without one of ours the file type chosen does,
// and the replace question for the name with its ending added is asked here, since the
// dialog asked only about the name as typed. Qt's own dialog, on every system: the Windows
// one appends the chosen type's ending to a name typed with another ("zaras.pdf.vtp"), so
// the typed ending could no longer be told.
void PreviewWindow::askSavePath()
{
    if (m_producing)
        return;
    QStringList filters{pagesFilter, pdfFilter};
    if (m_exportWorkbook && !m_loaded)
        filters << workbookFilter;
    QFileDialog dialog(this, QStringLiteral("Oldalak mentése"), m_saveFolder);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(pagesFilter);
    if (!m_suggestedFileName.isEmpty())
        dialog.selectFile(m_suggestedFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().constFirst();
    const SaveKind *kind = kindOfSuffix(path);
    if (!kind) {
        kind = &kindOfFilter(dialog.selectedNameFilter());
        path += QLatin1Char('.') + QLatin1String(kind->suffix);
        if (QFileInfo::exists(path) && !confirmReplace(path))
            return;
    }
    m_saveFolder = QFileInfo(path).absolutePath();
    savePagesTo(path, kind->format);
}

bool PreviewWindow::confirmReplace(const QString &path)
{
    return QMessageBox::question(this, QStringLiteral("Oldalak mentése"),
                                 QStringLiteral("A(z) „%1” már létezik.\nLecseréli?")
                                     .arg(QDir::toNativeSeparators(path)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void PreviewWindow::askLoadPath()
{
    if (m_producing)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Oldalak betöltése"),
                                                      QString(), pagesFilter);
    if (!path.isEmpty())
        loadPagesFrom(path);
}

void PreviewWindow::savePagesTo(const QString &path, SaveFormat format)
{
    try {
        switch (format) {
        case SaveFormat::Pages:
            PageFile::save(m_pages, path);
            break;
        case SaveFormat::Pdf:
            exportPdf(m_pages, path);
            break;
        case SaveFormat::Workbook:
            if (m_loaded)
                throw Error(noWorkbookOfLoadedPages);
            if (m_exportWorkbook)
                m_exportWorkbook(path);
            break;
        }
    } catch (const std::exception &error) {
        m_reportError(errorMessage(error));
    }
}

void PreviewWindow::loadPagesFrom(const QString &path)
{
    try {
        PageStore loaded = PageFile::load(path);
        if (loaded.empty())
            throw Error(QStringLiteral("A(z) „%1” nem tartalmaz oldalt")
                            .arg(QDir::toNativeSeparators(path)));
        m_pages = std::move(loaded);
        m_loaded = true;
        m_loadedFrom = QFileInfo(path).fileName();
        const QString producedAt = footerDateTimeOf(m_pages.page(0));
        if (!producedAt.isEmpty())
            m_loadedFrom += QStringLiteral(", készült: ") + producedAt;
        updateTitle();
        m_current = 0;
        m_view->setPage(m_pages.page(0), PageView::ScrollTo::Top);
        updateStatus();
        updateCommands();
    } catch (const std::exception &error) {
        m_reportError(errorMessage(error));
    }
}

void PreviewWindow::updateTitle()
{
    QString title = QStringLiteral("Nyomtatási kép");
    if (m_loaded)
        title += QStringLiteral(" – betöltött oldalak: ") + m_loadedFrom;
    else if (m_settlementDate.isValid())
        title += QStringLiteral(" – ") + QLocale().toString(m_settlementDate, QLocale::ShortFormat);
    setWindowTitle(title);
}

void PreviewWindow::updateStatus()
{
    if (m_producing)
        m_progressLabel->setText(QStringLiteral("Előállítás: %1%").arg(m_percent));
    else if (m_loaded)
        m_progressLabel->setText(QStringLiteral("Betöltött oldalak: ") + m_loadedFrom);
    else
        m_progressLabel->clear();
    m_zoomLabel->setText(
        QStringLiteral("Nagyítás: %1%").arg(int(std::lround(m_view->zoom() * 100))));
    m_pageLabel->setText(QStringLiteral("Oldal: %1 / %2").arg(currentPage()).arg(pageCount()));
    m_view->setAccessibleDescription(m_pageLabel->text());
}

void PreviewWindow::updateCommands()
{
    const bool hasPrevious = currentPage() > 1;
    const bool hasNext = currentPage() < pageCount();
    m_commands.firstPage->setEnabled(hasPrevious);
    m_commands.previousPage->setEnabled(hasPrevious);
    m_commands.nextPage->setEnabled(hasNext);
    m_commands.lastPage->setEnabled(hasNext);
    m_commands.goToPage->setEnabled(pageCount() > 1);
    m_commands.print->setEnabled(!m_producing);
    m_commands.savePages->setEnabled(!m_producing && !m_pages.empty());
    m_commands.savePages->setToolTip(
        withKeys(saveTip, *m_commands.savePages)
        + (m_loaded && m_exportWorkbook
               ? QStringLiteral(": PDF vagy oldalfájl. ") + noWorkbookOfLoadedPages
               : QString()));
    m_commands.loadPages->setEnabled(!m_producing);
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    m_cancelled = m_producing;
    QMainWindow::closeEvent(event);
    Q_EMIT closed();
}

} // namespace vetrana
