#include "ui/PaivoApp.h"

#include "book/BookText.h"
#include "foundation/io/TextCodec.h"
#include "platform/qt/QtText.h"
#include "session/Reader.h"
#include "store/BookList.h"
#include "store/DisplayPrefs.h"
#include "ui/Commands.h"
#include "ui/MainFrame.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// Qt's own texts (the buttons of message boxes, the file, font and colour
// dialogs) in Chinese like the rest of the window, once per process. Without
// the translations installed, they stay in English.
void installChineseTranslations()
{
    static QTranslator* translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

QString u8(const char* s) { return QString::fromUtf8(s); }

// Title bars draw their title bold and often larger than the window's text
// (a quarter larger is allowed for); beside it they hold an icon, three
// buttons and the gaps: this many lines of the caption font.
constexpr double kCaptionScale = 1.25;
constexpr int kCaptionControls = 7;

struct BookProblem {
    const char* chinese; // for the message box
    const char* english; // for the console
};

// Why a book file could not be opened, as far as the file system tells. Asked
// on the path's own bytes, so that a name that is not UTF-8 is asked about
// itself.
BookProblem bookProblem(const bs::wstring& path)
{
    const std::string native = io::wideToPath(path);
    struct stat st;
    if (::stat(native.c_str(), &st) != 0)
        return errno == EACCES ? BookProblem{"没有读取它的权限", "permission denied"}
                               : BookProblem{"文件不存在", "no such file"};
    if (S_ISDIR(st.st_mode))
        return {"这是一个文件夹", "it is a folder"};
    if (!S_ISREG(st.st_mode))
        return {"这不是普通文件", "it is not a regular file"};
    if (::access(native.c_str(), R_OK) != 0)
        return {"没有读取它的权限", "permission denied"};
    if (st.st_size >= BookText::kMaxFileSize)
        return {"文件太大（2 GiB 或更大）", "the file is 2 GiB or larger"};
    return {"文件无法读取", "the file cannot be read"};
}

} // namespace

CPaivoApp::CPaivoApp() = default;

CPaivoApp::~CPaivoApp() { exitInstance(); }

bool CPaivoApp::initInstance(const QStringList& arguments)
{
    if (frame_)
        return true;
    installChineseTranslations();
    // The reader first; the frame and its panes borrow it.
    reader_ = std::make_unique<Reader>();
    reader_->start();
    if (readerMade)
        readerMade(*reader_);
    frame_ = new CMainFrame(*reader_);
    connect(frame_, &CMainFrame::aboutRequested, this, &CPaivoApp::about);
    QSettings settings("Paivo", "Paivo");
    // The whole available screen as the normal geometry until one was saved:
    // maximising is the window manager's job, and without one the window
    // would otherwise come up at its smallest size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!frame_->restoreGeometry(settings.value("frame/geometry").toByteArray())) {
        if (screen)
            frame_->setGeometry(screen->availableGeometry());
    } else if (screen) {
        // Without a window manager a restored geometry can land lower than it
        // was saved (the frame's border is guessed): it is pulled back inside
        // the screen, so the status line stays in view.
        const QRect area = screen->availableGeometry();
        QRect g = frame_->geometry();
        g.setSize(g.size().boundedTo(area.size()));
        g.moveLeft(std::clamp(g.left(), area.left(), area.right() + 1 - g.width()));
        g.moveTop(std::clamp(g.top(), area.top(), area.bottom() + 1 - g.height()));
        if (g != frame_->geometry())
            frame_->setGeometry(g);
    }
    frame_->restoreState(settings.value("frame/state").toByteArray());
    frame_->showMaximized();
    if (!arguments.isEmpty()) {
        // Made absolute here: the history, the reading-state file's name and
        // a later start from another directory all need the whole path.
        // Lexically, on the units: a name kept whole with escaped bytes
        // (see io::pathToWide) must not go through the file system's codec.
        QString given = arguments.first();
        if (!QDir::isAbsolutePath(given))
            given = QDir::currentPath() + QLatin1Char('/') + given;
        const bs::wstring path = toWide(QDir::cleanPath(given));
        QTimer::singleShot(0, frame_, [this, path] { openFromCommandLine(path); });
    } else {
        DisplayPrefs prefs;
        loadDisplayPrefs(prefs);
        // The bookshelf has read the history while the frame was made.
        const auto* last = reader_->shelf().history.head();
        if (prefs.reopenLastBook && last) {
            const bs::wstring path = last->value.path;
            QTimer::singleShot(0, frame_, [this, path] { openLastBook(path); });
        }
    }
    return true;
}

void CPaivoApp::openFromCommandLine(const bs::wstring& path)
{
    if (reader_->book().startOpening(path))
        return;
    const BookProblem problem = bookProblem(path);
    std::fprintf(stderr, "paivo: cannot open %s: %s\n", io::wideToPath(path).c_str(), problem.english);
    // A file name may look like markup: it is shown as it is spelt.
    QMessageBox box(QMessageBox::Warning, u8(texts::kFrameTitle),
                    u8("无法打开“%1”：%2。").arg(QDir::toNativeSeparators(toQString(path)), u8(problem.chinese)),
                    QMessageBox::Ok, frame_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void CPaivoApp::openLastBook(const bs::wstring& path)
{
    if (reader_->book().startOpening(path))
        return;
    // Told once in the status bar: a box at every start would be in the way
    // until the choice is turned off.
    frame_->showNotice(toWide(u8("上次阅读的书“%1”无法打开：%2。")
                                  .arg(QDir::toNativeSeparators(toQString(path)), u8(bookProblem(path).chinese))));
}

void CPaivoApp::exitInstance()
{
    if (!frame_)
        return;
    delete frame_; // the frame's own destruction first, then the shutdown step
    frame_ = nullptr;
    reader_->shutdown();
    reader_.reset();
}

void CPaivoApp::about()
{
    CAboutDlg dialog(frame_);
    dialog.exec();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("aboutDialog");
    setWindowTitle(QString::fromUtf8("关于 墨舟TXT阅读器"));
    auto* icon = new QLabel;
    icon->setPixmap(
        QPixmap(QStringLiteral(":/icons/paivo.png")).scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(u8("墨舟TXT阅读器，%1 版").arg(QStringLiteral(PAIVO_VERSION))), 0, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("开心墨舟每一天")), 1, 1);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1); // the text beside the icon takes the width
    // The caption is wider than the box's text: the box is made wide enough
    // for the whole title beside the title bar's icon and buttons, which the
    // window manager would otherwise cut it for.
    QFont caption = font();
    caption.setBold(true);
    if (caption.pointSizeF() > 0)
        caption.setPointSizeF(caption.pointSizeF() * kCaptionScale);
    const QFontMetrics metrics(caption);
    setMinimumWidth(metrics.horizontalAdvance(windowTitle()) + kCaptionControls * metrics.height());
}
