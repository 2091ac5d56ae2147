#pragma once

#include <QObject>
#include <QPageSize>
#include <QString>

class QComboBox;
class QPrintDialog;
class QSpinBox;

namespace vetrana {

// Keeps what Qt's print dialog on CUPS would lose or preset wrongly while it is open: a
// printer chosen there sets the copies back to 1 (the copies typed before stay), and its
// properties preset the printer's own default paper instead of the report's A4 (A4 is
// preset the first time they open for a printer).
class PrintDialogKeeper : public QObject
{
public:
    explicit PrintDialogKeeper(QPrintDialog &dialog);

    // After the dialog was confirmed: the name of a paper other than A4 that the user chose
    // in the properties; empty when A4 stands or the properties were never opened (the
    // dialog then reports the printer's default paper, which nobody chose).
    QString otherPaperChosen() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void printerChosen();
    void presetA4InOpenProperties();

    QSpinBox *m_copies;
    int m_typedCopies = 1;
    bool m_propertiesOpened = false;
    QPageSize m_paperChosen;
};

} // namespace vetrana
