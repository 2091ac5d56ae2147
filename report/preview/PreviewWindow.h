#pragma once

#include "report/pages/PageSink.h"
#include "report/pages/PageStore.h"
#include "report/preview/PageView.h"

#include <QDate>
#include <QMainWindow>

#include <functional>
#include <vector>

class QAction;
class QLabel;

namespace vetrana {

// The print preview: a page sink whose pages appear the moment each is complete, with
// zoom, paging, printer setup, print, save and load commands. Closing it while pages are
// produced cancels the production. Failures of its own commands go to the error reporter.
class PreviewWindow : public QMainWindow, public PageSink
{
    Q_OBJECT

public:
    enum class SaveFormat { Pages, Pdf, Workbook };
    using WorkbookExport = std::function<void(const QString &path)>;
    using ErrorReporter = std::function<void(const QString &message)>;

    // The toolbar's commands, in its order, then the zoom steps that only keys and the
    // wheel give; each with its icon, keys, and a tooltip that names the keys.
    struct Commands
    {
        QAction *fitPage;
        QAction *fitWidth;
        QAction *actualSize;
        QAction *firstPage;
        QAction *previousPage;
        QAction *nextPage;
        QAction *lastPage;
        QAction *goToPage;
        QAction *printerSetup;
        QAction *print;
        QAction *savePages;
        QAction *loadPages;
        QAction *closePreview;
        QAction *zoomIn;
        QAction *zoomOut;
    };

    PreviewWindow(QSizeF sheetMm, ErrorReporter reportError, QWidget *parent = nullptr);

    void addPage(Page page) override;
    PageStore *pageStore() override { return &m_pages; }
    void pageStored() override;
    void progress(int percent) override;
    bool cancelled() const override { return m_cancelled; }

    // The title and the saved files name the date the report was produced for.
    void setSettlementDate(QDate date);
    // Forgets the pages shown and shows a blank sheet of that size while a production
    // (which has begun) hands its pages in.
    void startPages(QSizeF sheetMm);
    // While producing, print, save and load do nothing and the status bar shows progress.
    void setProducing(bool producing);
    // The production under way stops before its next row, as if the window were closed.
    void stopProducing() { m_cancelled = m_producing; }
    bool producing() const { return m_producing; }

    const PageStore &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    // The page shown, counted from 1; 0 while none exists.
    int currentPage() const { return m_pages.empty() ? 0 : m_current + 1; }
    void showPage(int pageNumber, PageView::ScrollTo where = PageView::ScrollTo::Top);
    PageView *view() const { return m_view; }
    const Commands &commands() const { return m_commands; }

    // Offers workbook files in the save dialog; without it only pages and PDF.
    void setWorkbookExport(WorkbookExport exportWorkbook);
    // The name the save dialog suggests, without an ending ("zaras-2026-11-30"). The dialog
    // opens in the user's documents folder, then where the last file was saved.
    void setSuggestedFileName(const QString &baseName);
    // What the save and load commands do once a file is chosen; failures go to the error
    // reporter and leave the preview as it was.
    void savePagesTo(const QString &path, SaveFormat format);
    void loadPagesFrom(const QString &path);
    // Whether the pages shown were loaded from a file: print and PDF take them as they are,
    // and no workbook can be made, having no rows behind them.
    bool showsLoadedPages() const { return m_loaded; }

Q_SIGNALS:
    void printerSetupRequested();
    void printRequested();
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *newCommand(const char *name, const QString &icon, const QString &tip,
                        const QList<QKeySequence> &keys, std::function<void()> run);
    void buildCommands();
    void buildToolBar();
    void nameForScreenReaders();
    void turn(int delta, PageView::ScrollTo where);
    void askPageNumber();
    // The page number typed, or 0 when it names no page of the report.
    int pageNumberOf(const QString &typed) const;
    void askSavePath();
    bool confirmReplace(const QString &path);
    void askLoadPath();
    void updateStatus();
    void updateCommands();
    void updateTitle();

    ErrorReporter m_reportError;
    PageView *m_view;
    Commands m_commands{};
    QLabel *m_progressLabel;
    QLabel *m_pageLabel;
    QLabel *m_zoomLabel;
    PageStore m_pages;
    int m_current = 0;
    int m_percent = 0;
    bool m_producing = false;
    bool m_cancelled = false;
    bool m_loaded = false;
    QDate m_settlementDate;
    // What the loaded pages are: their file and the time they were produced.
    QString m_loadedFrom;
    WorkbookExport m_exportWorkbook;
    QString m_suggestedFileName;
    QString m_saveFolder;
};

} // namespace vetrana
