#include "ui/ChapterView.h"

#include "book/BookText.h"
#include "book/ChapterMgr.h"
#include "platform/Clock.h"
#include "platform/qt/QtText.h"
#include "render/PageRenderer.h"
#include "session/AppConfig.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"
#include "ui/TreeColours.h"
#include "ui/ViewTree.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// A one-shot guard: the first event after it was set clears it, and is to be
// ignored when it came within the guard time. The clock wraps, so the
// difference is taken unsigned.
bool swallowedBy(bool& guard, uint32_t since)
{
    if (!guard)
        return false;
    guard = false;
    return platform::tickCount() - since < CChapterView::kGuardMs;
}

} // namespace

// ---- The rows -------------------------------------------------------------------------

ChapterListModel::ChapterListModel(Reader& reader, QIcon chapterIcon, QObject* parent)
    : QAbstractListModel(parent), reader_(reader), chapterIcon_(std::move(chapterIcon)),
      bookIcon_(QStringLiteral(":/icons/book.png")), noBookIcon_(QStringLiteral(":/icons/branch.png"))
{
    bold_.setBold(true); // only the weight: the rest is the tree's font
    refill();
}

void ChapterListModel::refill()
{
    beginResetModel();
    const bs::wstring title = reader_.book().title;
    hasBook_ = !title.empty();
    rootText_ = hasBook_ ? toQString(reader_.renderer().shownText(title)) : u8("还没有打开书籍");
    count_ = hasBook_ ? reader_.chapters().chapterList().count() : 0;
    version_ = reader_.chapters().listVersion();
    endResetModel();
}

bool ChapterListModel::follow()
{
    const ChapterMgr& mgr = reader_.chapters();
    if (mgr.listVersion() == version_)
        return false;
    const uint32_t count = mgr.chapterList().count();
    if (hasBook_ && mgr.listVersion() == version_ + 1 && mgr.keptEntries() >= count_ && count > count_) {
        // The rows listed stay, with the reader's selection and scroll.
        beginInsertRows(QModelIndex(), int(count_) + 1, int(count));
        count_ = count;
        version_ = mgr.listVersion();
        endInsertRows();
        return false;
    }
    refill();
    return true;
}

int ChapterListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(count_) + 1; }

QVariant ChapterListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() < 0)
        return {};
    if (index.row() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return rootText_;
        case Qt::DecorationRole:
            return hasBook_ ? bookIcon_ : noBookIcon_;
        case Qt::FontRole:
            return bold_;
        case Qt::UserRole:
            return hasBook_ ? kBookRootData : kNoBookData;
        default:
            return {};
        }
    }
    const ChapterMgr& mgr = reader_.chapters();
    const auto i = uint32_t(index.row() - 1);
    // A list changed without a refill yet is never read past its end.
    if (i >= count_ || i >= mgr.chapterList().count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The title in the script pages are shown in.
        return toQString(reader_.renderer().shownText(trimmedTitle(mgr.title(i))));
    case Qt::DecorationRole:
        return chapterIcon_;
    case Qt::UserRole:
        return mgr.chapterList()[i].offset;
    default:
        return {};
    }
}

// ---- The pane -------------------------------------------------------------------------

CChapterView::CChapterView(Reader& reader, QWidget* parent) : PaneFrame(parent), reader_(reader)
{
    reader_.events().subscribe(this);
    tree_ = new CChapterList;
    tree_->setObjectName("chapterTree");
    // Every row is one line of text: lets a list of tens of thousands of
    // chapters lay out and scroll without measuring each row.
    tree_->setUniformItemSizes(true);
    model_ = new ChapterListModel(reader_, style()->standardIcon(QStyle::SP_FileIcon), this);
    tree_->setModel(model_);
    setChild(tree_);
    // Day mode keeps the system colours until the first switch.
    if (reader_.config().nightMode)
        applyColours(true);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &CChapterView::onCurrentChanged);
    connect(tree_, &CChapterList::contextMenuAsked, this, &CChapterView::showContextMenu);
    FillChapters();
}

CChapterView::~CChapterView() { reader_.events().unsubscribe(this); }

QListView* CChapterView::tree() const { return tree_; }

void CChapterView::applyColours(bool night) { applyTreeColours(tree_, night); }

void CChapterView::FillChapters()
{
    // A new list is no selection: the selection's signals stay quiet.
    const QSignalBlocker quiet(tree_->selectionModel());
    model_->refill();
    tree_->selectionModel()->clearCurrentIndex();
}

void CChapterView::SelectChapterAt(int position)
{
    // Keeps the row the user just chose, even when its first page already
    // ends in the next chapter.
    if (swallowedBy(jumpGuard_, jumpTime_))
        return;
    const uint32_t count = std::min(model_->chapterCount(), reader_.chapters().chapterList().count());
    if (count == 0)
        return;
    // The first chapter from the second on that starts at or after position;
    // none: the page lies in the last chapter.
    const uint32_t next = std::max(reader_.chapters().firstChapterAtOrAfter(position), 1u);
    if (next >= count)
        return;
    const QModelIndex index = model_->chapterIndex(next - 1);
    if (tree_->currentIndex() == index)
        return;
    followGuard_ = true;
    followTime_ = platform::tickCount();
    tree_->setCurrentIndex(index); // its selection signal meets the fresh guard
}

void CChapterView::onCurrentChanged(const QModelIndex& current)
{
    // Swallows the signal of the pane's own follow selection.
    if (swallowedBy(followGuard_, followTime_))
        return;
    if (!current.isValid())
        return;
    const int offset = current.data(Qt::UserRole).toInt();
    if (offset < 0)
        return; // the root shown without a book
    jumpGuard_ = true;
    jumpTime_ = platform::tickCount();
    reader_.session().goTo(offset);
}

void CChapterView::showContextMenu(const QModelIndex& index, const QPoint& globalPos)
{
    // An ordinary selection: the reader moves to that chapter.
    if (index.isValid())
        tree_->setCurrentIndex(index);
    tree_->setFocus(Qt::PopupFocusReason);

    QMenu menu(this);
    menu.setObjectName("chapterMenu");
    const std::pair<const char*, Command> entries[] = {
        {"打开(&O)", Open},          {"打开方式(&W)....", OpenWith}, {"编译(&C)", Compile},
        {"剪切(&T)\tCtrl+X", Cut},   {"复制(&C)\tCtrl+C", Copy},     {"删除(&R)", Delete},
        {"属性(&P)...", Properties},
    };
    for (const auto& [text, id] : entries)
        menu.addAction(u8(text))->setData(int(id));
    menu.exec(globalPos);
}

void CChapterView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CChapterView::bookOpened()
{
    FillChapters();
    SelectChapterAt(reader_.renderer().pageEnd);
}

void CChapterView::followList()
{
    // The chapters found so far come in as the book loads.
    const QSignalBlocker quiet(tree_->selectionModel());
    if (model_->follow())
        tree_->selectionModel()->clearCurrentIndex();
}

void CChapterView::positionChanged() { SelectChapterAt(reader_.renderer().pageEnd); }
