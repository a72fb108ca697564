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
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int kNoBookData = -1;  // item data of the root shown without a book
constexpr int kBookRootData = 0; // the root of a book jumps to its start

QString u8(const char* s) { return QString::fromUtf8(s); }

QTreeWidgetItem* boldItem(const QString& text, const QIcon& icon, int data)
{
    auto* item = new QTreeWidgetItem(QStringList(text));
    item->setIcon(0, icon);
    item->setData(0, Qt::UserRole, data);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    return item;
}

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

CChapterView::CChapterView(Reader& reader, QWidget* parent) : PaneFrame(parent), reader_(reader)
{
    reader_.events().subscribe(this);
    tree_ = new CViewTree;
    tree_->setObjectName("chapterTree");
    // Every row is one line of text: lets a list of tens of thousands of
    // chapters lay out and scroll without measuring each row.
    tree_->setUniformRowHeights(true);
    setChild(tree_);
    // Day mode keeps the system colours until the first switch.
    if (reader_.config().nightMode)
        applyColours(true);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &CChapterView::onCurrentItemChanged);
    connect(tree_, &CViewTree::contextMenuAsked, this, &CChapterView::showContextMenu);
    FillChapters();
}

CChapterView::~CChapterView() { reader_.events().unsubscribe(this); }

QTreeWidget* CChapterView::tree() const { return tree_; }

void CChapterView::applyColours(bool night) { applyTreeColours(tree_, night); }

void CChapterView::FillChapters()
{
    ++fillGeneration_;
    pendingFollow_ = -1;
    std::vector<std::pair<int, QTreeWidgetItem*>>().swap(chapterItems_);
    // A rebuild is no selection: the tree's signals stay quiet meanwhile.
    const QSignalBlocker quiet(tree_);
    // The old list leaves the tree at once; its items are freed in steps.
    while (tree_->topLevelItemCount() > 0)
        disposeInSteps(tree_->takeTopLevelItem(0));
    tree_->clear();

    const bs::wstring title = reader_.book().title;
    if (title.empty()) {
        tree_->addTopLevelItem(
            boldItem(u8("还没有打开书籍"), QIcon(QStringLiteral(":/icons/branch.png")), kNoBookData));
        return;
    }
    QTreeWidgetItem* root = boldItem(toQString(reader_.renderer().shownText(title)),
                                     QIcon(QStringLiteral(":/icons/book.png")), kBookRootData);
    chapterItems_.reserve(reader_.chapters().chapterList().count());
    addChapterItems(root, kFillStep);
    tree_->addTopLevelItem(root);
    root->setExpanded(true);
    // A book with a great many headings is filled in steps: the window stays
    // responsive meanwhile, and the follow selection waits for its chapter.
    if (chapterItems_.size() < reader_.chapters().chapterList().count())
        QTimer::singleShot(0, this, [this, generation = fillGeneration_] { continueFill(generation); });
}

namespace {

// Items taken out of a tree, freed a slice at a time; what is left when the
// last step is dropped (the application ends first) goes with it.
struct Disposal {
    QList<QTreeWidgetItem*> items;
    Disposal() = default;
    Disposal(const Disposal&) = delete;
    Disposal& operator=(const Disposal&) = delete;
    ~Disposal() { qDeleteAll(items); }
};

void disposeSome(const std::shared_ptr<Disposal>& disposal)
{
    QList<QTreeWidgetItem*>& items = disposal->items;
    const qsizetype slice = qsizetype(CChapterView::kFillStep) * 4;
    const qsizetype from = items.size() > slice ? items.size() - slice : 0;
    for (qsizetype i = from; i < items.size(); ++i)
        delete items[i];
    items.resize(from);
    if (from > 0)
        QTimer::singleShot(0, [disposal] { disposeSome(disposal); });
}

} // namespace

void CChapterView::disposeInSteps(QTreeWidgetItem* root)
{
    auto disposal = std::make_shared<Disposal>();
    disposal->items = root->takeChildren();
    delete root;
    disposeSome(disposal);
}

void CChapterView::addChapterItems(QTreeWidgetItem* root, uint32_t count)
{
    const ChapterMgr& mgr = reader_.chapters();
    const ChapterEntries& chapters = mgr.chapterList();
    const PageRenderer& renderer = reader_.renderer(); // titles in the script pages are shown in
    const QIcon chapterIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const uint32_t first = uint32_t(chapterItems_.size());
    const uint32_t end = std::min(chapters.count(), first + count);
    // The children are attached as one batch: one insertion instead of one
    // per chapter.
    QList<QTreeWidgetItem*> children;
    children.reserve(qsizetype(end - first));
    for (uint32_t i = first; i < end; ++i) {
        auto* item = new QTreeWidgetItem(QStringList(toQString(renderer.shownText(trimmedTitle(mgr.title(i))))));
        item->setIcon(0, chapterIcon);
        item->setData(0, Qt::UserRole, chapters[i].offset);
        children.append(item);
        chapterItems_.emplace_back(chapters[i].offset, item);
    }
    const QSignalBlocker quiet(tree_);
    root->addChildren(children);
}

void CChapterView::continueFill(uint64_t generation)
{
    // A newer fill (another book) started: this one is over.
    if (generation != fillGeneration_ || tree_->topLevelItemCount() != 1)
        return;
    addChapterItems(tree_->topLevelItem(0), kFillStep);
    if (chapterItems_.size() < reader_.chapters().chapterList().count()) {
        QTimer::singleShot(0, this, [this, generation] { continueFill(generation); });
        return;
    }
    if (pendingFollow_ >= 0) {
        const int position = pendingFollow_;
        pendingFollow_ = -1;
        SelectChapterAt(position);
    }
}

void CChapterView::SelectChapterAt(int position)
{
    // Keeps the item the user just chose, even when its first page already
    // ends in the next chapter.
    if (swallowedBy(jumpGuard_, jumpTime_))
        return;
    if (chapterItems_.empty())
        return;
    // The first chapter from the second on that starts at or after position.
    const auto next = std::lower_bound(chapterItems_.begin() + 1, chapterItems_.end(), position,
                                       [](const std::pair<int, QTreeWidgetItem*>& e, int p) { return e.first < p; });
    if (next == chapterItems_.end()) {
        // Its chapter may not be filled in yet: tried again once it is.
        if (chapterItems_.size() < reader_.chapters().chapterList().count())
            pendingFollow_ = position;
        return;
    }
    QTreeWidgetItem* item = std::prev(next)->second;
    if (tree_->currentItem() == item)
        return;
    followGuard_ = true;
    followTime_ = platform::tickCount();
    tree_->setCurrentItem(item); // its selection signal meets the fresh guard
}

void CChapterView::onCurrentItemChanged(QTreeWidgetItem* current)
{
    // Swallows the signal of the pane's own follow selection.
    if (swallowedBy(followGuard_, followTime_))
        return;
    if (!current)
        return;
    const int offset = current->data(0, Qt::UserRole).toInt();
    if (offset < 0)
        return; // the root shown without a book
    jumpGuard_ = true;
    jumpTime_ = platform::tickCount();
    reader_.session().goTo(offset);
}

void CChapterView::showContextMenu(QTreeWidgetItem* item, const QPoint& globalPos)
{
    // An ordinary selection: the reader moves to that chapter.
    if (item)
        tree_->setCurrentItem(item);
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

void CChapterView::positionChanged() { SelectChapterAt(reader_.renderer().pageEnd); }
