#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <vector>

namespace vetrana::test {

// What one message box showed.
struct ShownBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Records every message box that opens while it lives and closes it as the user would, so a
// handler that shows one runs to its end.
class MessageBoxCatcher : public QObject
{
public:
    MessageBoxCatcher();
    ~MessageBoxCatcher() override;

    const std::vector<ShownBox> &boxes() const { return m_boxes; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<ShownBox> m_boxes;
};

} // namespace vetrana::test
