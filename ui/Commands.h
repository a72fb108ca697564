#pragma once
// Command identifiers of the menus, the toolbar and the context menus, and the
// fixed texts of the reader window.

namespace cmd {

enum Id : int {
    FileOpen = 57601,
    FileReopen = 32774,
    AppExit = 57665,
    AppAbout = 57664,
    ReopenUtf8 = 32806,
    ReopenUtf16 = 32807,
    Favourite = 32798,
    Font = 32772,
    Settings = 32799,
    FileInfo = 32789,
    Progress = 32787,
    ToggleMode = 32788,
    HomePage = 32800,
    PreviousPage = 32805,
    NextPage = 32803,
    Repaint = 32771,
    GoBack = 32820,
    GoForward = 32821,
    AddBookmark = 32822,
    EncodingMenu = 32823,
    Find = 32830,
    FindNext = 32831,
    FindPrevious = 32832,
    ChapterRules = 32833,
    CleanRules = 32834, // 净化规则
    ReadAloud = 32840,
    AutoTurn = 32841,
    ScriptOriginal = 32850, // 原文; the next three follow Script's order
    ScriptSimplified = 32851,
    ScriptTaiwan = 32852,
    ScriptHongKong = 32853,
    ScriptException = 32854, // 简繁例外 on the page's selected text
    TwoPagesAuto = 32860,    // 双页: by the view's width; the next two follow TwoPages::Mode
    TwoPagesAlways = 32861,
    TwoPagesNever = 32862,
    ReadingPages = 32863,        // 阅读方式: 翻页; the next follows ReadingMode::Mode
    ReadingScroll = 32864,       // 滚动
    ReadingVertical = 32865,     // 竖排
    ReadingModeThisBook = 32866, // 仅用于本书: the mode for the book on screen alone
};

} // namespace cmd

namespace texts {

inline constexpr const char* kFrameTitle = "墨舟TXT阅读器";
inline constexpr const char* kDocumentTitle = "开心墨舟每一天";
inline constexpr const char* kBookshelfCaption = "我的书籍";
inline constexpr const char* kChapterCaption = "章节目录";
inline constexpr const char* kBookmarkCaption = "书签";
inline constexpr const char* kWebCaption = "推荐书籍";
inline constexpr const char* kSearchCaption = "查找结果";
inline constexpr const char* kToolbarTitle = "标准";
inline constexpr const char* kViewMenuTitle = "主视图";
// The scripts' names, in Script's order.
inline constexpr const char* kScriptNames[] = {"原文", "简体", "繁體(台灣)", "繁體(香港)"};
// The choices of 双页, in TwoPages::Mode's order.
inline constexpr const char* kTwoPagesNames[] = {"窗口够宽时双页", "总是双页", "总是单页"};
// The reading modes, in ReadingMode::Mode's order.
inline constexpr const char* kReadingModeNames[] = {"翻页", "滚动", "竖排"};

} // namespace texts
