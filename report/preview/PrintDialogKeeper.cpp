#include "report/preview/PrintDialogKeeper.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

namespace vetrana {

namespace {

QPageSize paperOf(const QComboBox &papers)
{
    return papers.currentData().value<QPageSize>();
}

} // namespace

PrintDialogKeeper::PrintDialogKeeper(QPrintDialog &dialog)
    : m_copies(dialog.findChild<QSpinBox *>(QStringLiteral("copies")))
{
    if (m_copies)
        m_typedCopies = m_copies->value();
    if (auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"))) {
        printers->installEventFilter(this);
        // After Qt's own handler, which resets the copies and makes new properties.
        connect(printers, &QComboBox::currentIndexChanged, this,
                [this] { QTimer::singleShot(0, this, &PrintDialogKeeper::printerChosen); });
    }
    // The properties are a modal window of their own: looked at from its event loop.
    if (auto *properties = dialog.findChild<QPushButton *>(QStringLiteral("properties")))
        connect(properties, &QPushButton::pressed, this, [this] {
            QTimer::singleShot(0, this, &PrintDialogKeeper::presetA4InOpenProperties);
        });
}

// The copies as they stand when the user turns to the list of printers.
bool PrintDialogKeeper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (m_copies)
            m_typedCopies = m_copies->value();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void PrintDialogKeeper::printerChosen()
{
    if (m_copies)
        m_copies->setValue(m_typedCopies);
    m_propertiesOpened = false;
    m_paperChosen = QPageSize();
}

void PrintDialogKeeper::presetA4InOpenProperties()
{
    QWidget *properties = QApplication::activeModalWidget();
    auto *papers = properties ? properties->findChild<QComboBox *>(QStringLiteral("pageSizeCombo"))
                              : nullptr;
    if (!papers)
        return;
    if (!m_propertiesOpened) {
        m_propertiesOpened = true;
        // The first of the printer's A4 papers: the plain one, not a borderless kind.
        for (int i = 0; i < papers->count(); ++i)
            if (papers->itemData(i).value<QPageSize>().id() == QPageSize::A4) {
                papers->setCurrentIndex(i);
                break;
            }
    }
    m_paperChosen = paperOf(*papers);
    if (!papers->property("watched").toBool()) {
        papers->setProperty("watched", true);
        connect(papers, &QComboBox::currentIndexChanged, this,
                [this, papers] { m_paperChosen = paperOf(*papers); });
    }
}

QString PrintDialogKeeper::otherPaperChosen() const
{
    const bool other = m_propertiesOpened && m_paperChosen.isValid()
        && !m_paperChosen.isEquivalentTo(QPageSize(QPageSize::A4));
    return other ? m_paperChosen.name() : QString();
}

} // namespace vetrana
