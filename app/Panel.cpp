#include "app/Panel.h"

#include <QPainter>

namespace vetrana {

Panel::Panel(QWidget *parent)
    : QWidget(parent)
    , m_color(palette().color(QPalette::Window))
{
}

void Panel::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void Panel::setBevels(Bevel outer, Bevel inner)
{
    m_outer = outer;
    m_inner = inner;
    update();
}

void Panel::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    painter.fillRect(area, m_color);
    for (const Bevel bevel : {m_outer, m_inner}) {
        if (bevel == Bevel::None)
            continue;
        drawBevel(painter, area, bevel);
        area.adjust(1, 1, -1, -1);
    }
    if (!m_caption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(area, Qt::AlignCenter, m_caption);
    }
}

void Panel::drawBevel(QPainter &painter, const QRect &rect, Bevel bevel) const
{
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor topLeft = bevel == Bevel::Raised ? light : shadow;
    const QColor bottomRight = bevel == Bevel::Raised ? shadow : light;
    painter.fillRect(rect.left(), rect.top(), rect.width(), 1, topLeft);
    painter.fillRect(rect.left(), rect.top(), 1, rect.height(), topLeft);
    painter.fillRect(rect.left(), rect.bottom(), rect.width(), 1, bottomRight);
    painter.fillRect(rect.right(), rect.top(), 1, rect.height(), bottomRight);
}

} // namespace vetrana
