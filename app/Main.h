#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QLabel;

namespace vetrana {

class ActionToolBar;
class DateEdit;
class IconList;
class Panel;

// The main window: a title strip, the settlement date and the command bar. It wires the
// commands to the pieces that do the work and holds no state beyond its controls.
class TMainForm : public QWidget
{
    Q_OBJECT

public:
    // The client area inside the window's 8 pixel border.
    static constexpr QSize ClientSize{397, 141};
    static constexpr int BorderWidth = 8;

    // executableFolder holds "help.html".
    explicit TMainForm(const QString &executableFolder, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Takes the command icons from the data module's icon list, which comes into being
    // after the window.
    void useActionIcons(const IconList &icons);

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

    // Handlers; each runs through the handler guard when Qt calls it.
    void FormShow();
    void FormClose();
    void KilepExecute();
    void SegitsegExecute();

Q_SIGNALS:
    // The window has closed and its close handler has run: the program ends.
    void closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildTitleStrip();
    void buildDatePanel();
    void buildCommandBar();
    void layOutWindow();
    void centreOnScreen();
    QAction *newAction(const QString &name, const QString &caption);
    void connectCommand(QAction *action, void (TMainForm::*handler)());

    QString m_executableFolder;
    bool m_shown = false;
    bool m_closed = false;
};

} // namespace vetrana
