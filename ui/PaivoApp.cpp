#include "ui/PaivoApp.h"

#include "book/BookText.h"
#include "platform/qt/QtText.h"
#include "session/SharedObjects.h"
#include "ui/MainFrame.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QGridLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>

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

} // namespace

CPaivoApp::~CPaivoApp() { exitInstance(); }

bool CPaivoApp::initInstance(const QStringList& arguments)
{
    if (frame_)
        return true;
    installChineseTranslations();
    // The process-wide objects first, in their one order; the frame and its
    // panes borrow them.
    createSharedObjects();
    frame_ = new CMainFrame;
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
        QTimer::singleShot(0, frame_, [path] { bookText().openBook(path); });
    }
    return true;
}

void CPaivoApp::exitInstance()
{
    if (!frame_)
        return;
    delete frame_; // the frame's own destruction first, then the shutdown step
    frame_ = nullptr;
    releaseSharedObjects();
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
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/paivo.png")).scaled(40, 40, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation));
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(new QLabel(QString::fromUtf8("墨舟TXT阅读器，1.0 版")), 0, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("开心墨舟每一天")), 1, 1);
    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QString::fromUtf8("确定"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons, 2, 0, 1, 2);
}
