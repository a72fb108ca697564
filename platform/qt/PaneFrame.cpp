#include "platform/qt/PaneFrame.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>

PaneFrame::PaneFrame(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

void PaneFrame::setChild(QWidget* child)
{
    child_ = child;
    child_->setParent(this);
    setFocusProxy(child_);
    adjustLayout();
    child_->show();
}

void PaneFrame::adjustLayout()
{
    if (child_)
        child_->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
}

void PaneFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustLayout();
}

void PaneFrame::paintEvent(QPaintEvent*)
{
    if (!child_)
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // One pixel around the child: the pen runs along the inflated rectangle.
    const QRect around = child_->geometry().adjusted(-1, -1, 0, 0);
    p.drawRect(around);
}

void PaneFrame::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (child_)
        child_->setFocus();
}

QDockWidget* makeDock(QMainWindow* frame, PaneFrame* pane, const QString& caption, const QString& objectName)
{
    auto* dock = new QDockWidget(caption, frame);
    dock->setObjectName(objectName);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* noTitle = new QWidget(dock); // no caption bar, no buttons
    noTitle->setFixedSize(0, 0);
    dock->setTitleBarWidget(noTitle);
    dock->setWidget(pane);
    return dock;
}
