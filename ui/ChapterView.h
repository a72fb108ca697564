#pragma once
// CChapterView: the chapter pane. The current book's title at the root and
// one row per chapter under it. A selection in the list moves the reader to
// that chapter; after every page layout the pane selects the chapter that
// holds the page's end. Each direction would set off the other, so each side
// ignores the other once, for 200 ms, after it acted.
//
// The rows are a model over the book's chapter list (ChapterListModel): a
// row's title is made when the list shows it, so a book of a hundred
// thousand headings costs the pane no object per chapter and is listed at
// once. The list shows the title as its first row and the chapters indented
// under it.

#include "platform/qt/PaneFrame.h"
#include "session/ReaderEvents.h"

#include <QAbstractListModel>
#include <QFont>
#include <QIcon>

#include <cstdint>

class Reader;
class CChapterList;
class QListView;

// Row 0 is the root: the book's title, or "还没有打开书籍" without a book; row
// i + 1 is chapter i.
class ChapterListModel : public QAbstractListModel {
public:
    // The data of the root row (Qt::UserRole): the root shown without a book,
    // and a book's root, which jumps to its start. A chapter's is its offset.
    static constexpr int kNoBookData = -1;
    static constexpr int kBookRootData = 0;

    ChapterListModel(Reader& reader, QIcon chapterIcon, QObject* parent);

    // Takes the current book's title and chapter list: a reset of the model.
    void refill();
    // Follows a change of the chapter list (one that grows while the book
    // loads): the new rows are added after those listed when the list kept
    // them all, else the model is reset. True when it was reset.
    bool follow();
    uint32_t chapterCount() const { return count_; }
    QModelIndex rootIndex() const { return index(0); }
    QModelIndex chapterIndex(uint32_t i) const { return index(int(i) + 1); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    Reader& reader_;
    QString rootText_;
    bool hasBook_ = false;
    uint32_t count_ = 0;   // chapters listed
    uint32_t version_ = 0; // of the list listed (ChapterMgr::listVersion)
    QIcon chapterIcon_;
    QIcon bookIcon_;
    QIcon noBookIcon_;
    QFont bold_;
};

class CChapterView : public PaneFrame, private ReaderListener {
    Q_OBJECT
public:
    // The items of the context menu (the action's data). None of them does
    // anything in this pane.
    enum Command : int {
        Open = 136,
        OpenWith = 137,
        Compile = 138,
        Cut = 57635,
        Copy = 57634,
        Delete = 57632,
        Properties = 135,
    };

    // How long each side ignores the other after it acted.
    static constexpr uint32_t kGuardMs = 200;

    explicit CChapterView(Reader& reader, QWidget* parent = nullptr);
    ~CChapterView() override;

    // Lists the current book's title and chapters again; no row is selected
    // afterwards.
    void FillChapters();
    // Selects the last chapter that starts before position while a later one
    // starts at or after it (position is the page's end). Leaves the
    // selection alone when the page lies in the last chapter.
    void SelectChapterAt(int position);
    // Day or night colours of the list.
    void applyColours(bool night);

    QListView* tree() const;
    const ChapterListModel& model() const { return *model_; }

protected:
    // A click on the pane's border around the tree does nothing.
    void mousePressEvent(QMouseEvent* event) override;

private:
    Reader& reader_;

    // The list follows the book and its chapter rules; the selection follows
    // the page.
    void bookOpened() override;
    void chaptersChanged() override { followList(); }
    // A book read again (another encoding) lists no chapters of the text it
    // replaces while its own are found.
    void loadProgressed() override { followList(); }
    // Lists what changed in the chapter list: rows added when it grew,
    // else everything again.
    void followList();
    void positionChanged() override;
    void onCurrentChanged(const QModelIndex& current);
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos);

    CChapterList* tree_ = nullptr;
    ChapterListModel* model_ = nullptr;
    bool followGuard_ = false; // the pane selected a row to follow the reader
    uint32_t followTime_ = 0;
    bool jumpGuard_ = false; // a selection in the list moved the reader
    uint32_t jumpTime_ = 0;
};
