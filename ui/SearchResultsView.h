#pragma once
// The results pane: every hit of the book search, one row each, with the
// title of the chapter holding it and about twenty characters either side,
// the hit in bold, all in the script the page is shown in. Choosing a row (click, arrow keys) takes the reader
// there; a step of the find bar selects its row.
//
// A book can hold a hundred thousand hits: the rows are a list model over
// the search's hit array, nothing is made per hit, and a row's text is cut
// from the book only when the list asks for it (the rows on screen).

#include "platform/qt/PaneFrame.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class Reader;
class QListView;

class SearchResultsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role : int {
        OffsetRole = Qt::UserRole, // the hit's text offset
        ChapterRole,               // the title of the chapter holding it
        ContextRole,               // the hit with its context
        HitStartRole,              // where the hit begins in the context
        HitLengthRole,             // and its length there
    };

    SearchResultsModel(Reader& reader, QObject* parent) : QAbstractListModel(parent), reader_(reader) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The rows follow the search's hits: those found since the last call
    // are added; reset() starts over from what the search holds now.
    void addNewHits();
    void reset();
    // The rows' texts are cut and converted again (the script changed).
    void textsChanged();

private:
    Reader& reader_;
    struct Row {
        int row = -1;
        QString chapter;
        QString context;
        int hitStart = 0;
        int hitLength = 0;
    };
    // The row's texts; the last one is kept, since the delegate asks for
    // each of its parts in turn.
    const Row& rowAt(int row) const;

    int rows_ = 0;
    mutable Row last_;
};

// Paints a row as chapter, context before, the hit in bold, context after;
// the hit stays in view however narrow the pane.
class SearchHitDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class FindBar;

class SearchResultsView : public PaneFrame {
    Q_OBJECT
public:
    explicit SearchResultsView(Reader& reader, QWidget* parent = nullptr);

    // Lists the hits of bar's searches and follows its current hit.
    void listSearchesOf(const FindBar& bar);

    QListView* list() const { return list_; }
    SearchResultsModel* model() const { return model_; }

    void applyColours(bool night);

public slots:
    void hitsCleared();
    void hitsAdded();
    // The page is shown in another script: so are the rows.
    void scriptChanged();
    // Selects the row of hit index, without taking the reader anywhere.
    void followHit(int index);

signals:
    // The reader chose the row of hit index.
    void hitChosen(int index);

private:
    Reader& reader_;
    QListView* list_ = nullptr;
    SearchResultsModel* model_ = nullptr;
    bool following_ = false; // followHit is selecting: not a choice
};
