#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace vetrana {

// A filled panel with an optional outer and inner bevel of one pixel each and an optional
// caption centred in it.
class Panel : public QWidget
{
    Q_OBJECT

public:
    enum class Bevel { None, Raised, Lowered };

    explicit Panel(QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    void setBevels(Bevel outer, Bevel inner);
    void setCaption(const QString &caption);
    QString caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBevel(QPainter &painter, const QRect &rect, Bevel bevel) const;

    QColor m_color;
    Bevel m_outer = Bevel::None;
    Bevel m_inner = Bevel::None;
    QString m_caption;
};

} // namespace vetrana
