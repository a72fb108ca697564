#pragma once
// FindBar: the find bar below the reading view (Ctrl+F). A query typed into
// it is searched after a short pause, on the book search's worker; the hits
// are marked on the page and listed in the results pane, and the reader is
// taken to the first hit from the page as soon as it is found (the page moves
// only when it does not show that hit). The counter shows "current/all", or
// 未找到. Enter or F3 goes to the next hit from the page on screen,
// Shift+Enter or Shift+F3 to the previous one; Esc closes the bar and gives
// the keys back to the page. While the bar has the focus, every key types
// into it and none turns a page.
//
// The searcher reports on its worker thread: each report is posted to this
// object's thread and handed to the book search there, which drops those of
// a search that is no longer the current one.

#include "book/Search.h"
#include "book/Searcher.h"

#include <QString>
#include <QTimer>
#include <QWidget>

class Reader;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class FindBar : public QWidget {
    Q_OBJECT
public:
    // page: the reading view, repainted when the marks on it change and
    // given the keys when the bar closes.
    FindBar(Reader& reader, QWidget* page, QWidget* parent = nullptr);
    ~FindBar() override;

    // The pause after the last key before the query is searched.
    static constexpr int kTypingPauseMs = 250;

    // Shows the bar with its query selected, ready to type over.
    void open();
    // Hides the bar; the page takes the keys. The hits stay.
    void closeBar();
    // A step to the next or previous hit (Enter, F3; with Shift). A query
    // not searched yet is searched first, and the step taken once its hit
    // is known. Without a query the bar opens.
    void findNext() { step(true); }
    void findPrevious() { step(false); }
    // Goes to hit index (chosen in the results pane).
    void goToHit(int index);
    // Catches up with the book search after the session changed it behind
    // the bar's back: another book forgot the hits (the query is searched
    // afresh at the next step), a new chapter list renames the rows.
    void searchChanged();
    // Searches the query searched last afresh, where the reader is, when
    // the page shows the book's text otherwise (the replacement rules
    // changed): the hits are those of what is shown now.
    void searchAgain();

    SearchOptions options() const;

    QLineEdit* edit() const { return edit_; }
    QLabel* counter() const { return counter_; }
    QLabel* message() const { return message_; }
    QCheckBox* matchCaseBox() const { return matchCase_; }
    QCheckBox* foldWidthBox() const { return foldWidth_; }
    QCheckBox* foldChineseBox() const { return foldChinese_; }
    QCheckBox* regexBox() const { return regex_; }
    QTimer& typingTimer() { return typingTimer_; }

signals:
    // The hits are gone (a new search, no query, another book).
    void hitsCleared();
    // More hits were found: reader_.search().hits() grew.
    void hitsAdded();
    // The reader was taken to hit index.
    void currentHitChanged(int index);
    // A search of a query began.
    void searchStarted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The message line follows the bar (see placeMessage).
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Reader& reader_;
    // The pieces of the bar's row, left to right, made by the constructor.
    void addQueryField(QHBoxLayout* layout);
    void addStepButtons(QHBoxLayout* layout);
    void addOptionBoxes(QHBoxLayout* layout);
    // The message line, a child of owner (see placeMessage).
    void makeMessageLine(QWidget* owner);
    // Searches the query after a pause in the typing, or at once when the
    // query is emptied.
    void connectQuery();
    void step(bool forward);
    // Searches the query as it stands now.
    void startSearch();
    void runSearch(const QString& query, const SearchOptions& searchOptions);
    // Whether the query or the options differ from those searched.
    bool searchIsStale() const;
    void takeReport(Searcher::Report& report);
    // Takes the step waiting for its hit, once the hit is known.
    void runPendingStep();
    void updateCounter();
    void showMessage(const QString& text);
    // Shows the message line just above the bar while the bar is shown and
    // there is a message; hides it otherwise.
    void placeMessage();

    QWidget* page_;
    QLineEdit* edit_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* counter_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* foldWidth_ = nullptr;
    QCheckBox* foldChinese_ = nullptr;
    QCheckBox* regex_ = nullptr;
    QLabel* message_ = nullptr; // a child of the bar's parent, floating above the bar
    QTimer typingTimer_;

    bool searched_ = false; // searchedQuery_ and searchedOptions_ were searched
    QString searchedQuery_;
    SearchOptions searchedOptions_;
    int pendingStep_ = 0; // +1 or -1: a step waiting for its hit
};
