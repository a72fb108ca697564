#pragma once
// The frame shared by the three docking panes: one child inset by one pixel
// inside a thin grey border, which takes the keyboard focus whenever the pane
// is given it. makeDock wraps a pane in a dock widget that cannot be floated,
// closed or torn off and shows no title bar; it can still be resized along its
// dividers.

#include <QWidget>

class QDockWidget;
class QMainWindow;

class PaneFrame : public QWidget {
    Q_OBJECT
public:
    explicit PaneFrame(QWidget* parent = nullptr);

    // Makes child the pane's one child (the pane takes ownership).
    void setChild(QWidget* child);
    QWidget* child() const { return child_; }

    // Places the child at (1, 1) with the pane's size less two pixels.
    void adjustLayout();

    // The panes' initial size (300 x 200), and room for the frame at least.
    QSize sizeHint() const override { return QSize(300, 200); }
    QSize minimumSizeHint() const override { return QSize(20, 20); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QWidget* child_ = nullptr;
};

// A dock for pane with the given caption and object name, without features or
// title bar.
QDockWidget* makeDock(QMainWindow* frame, PaneFrame* pane, const QString& caption, const QString& objectName);
