#include "ui/SpeechUi.h"

#include "platform/qt/QtText.h"
#include "platform/qt/ThreadHandOver.h"
#include "platform/speechd/SpeechDispatcherEngine.h"
#include "session/Reader.h"
#include "ui/Commands.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

const char* const kRateKey = "speech/rate";
const char* const kVoiceKey = "speech/voice";
constexpr int kRateStep = 10;
constexpr int kStatusMs = 5000;

// The voice list, asked for the first time its list is opened: listing the
// voices keeps the speech service busy for seconds, which no reader who never
// looks at them should wait for.
class VoiceBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforeFirstPopup;

    void showPopup() override
    {
        if (beforeFirstPopup) {
            const std::function<void()> ask = std::move(beforeFirstPopup);
            beforeFirstPopup = nullptr;
            ask();
        }
        QComboBox::showPopup();
    }
};

CSpeechUi::EngineFactory& engineFactory()
{
    static CSpeechUi::EngineFactory factory;
    return factory;
}

// Chinese voices first, then by name.
bool isChineseVoice(const platform::SpeechVoice& v)
{
    const std::string& l = v.language;
    return l.rfind("cmn", 0) == 0 || l.rfind("zh", 0) == 0 || l.rfind("yue", 0) == 0;
}

QString clock(int64_t ms)
{
    const int64_t seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

void CSpeechUi::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

CSpeechUi::CSpeechUi(Reader& reader, QMainWindow* frame, QWidget* view)
    : QObject(frame), reader_(reader), frame_(frame), view_(view)
{
    action_ = new QAction(
        QIcon::fromTheme(QStringLiteral("media-playback-start"), frame->style()->standardIcon(QStyle::SP_MediaPlay)),
        u8("朗读(&R)"), this);
    action_->setCheckable(true);
    action_->setShortcut(QKeySequence(Qt::Key_F5));
    action_->setToolTip(u8("朗读 (F5)"));
    action_->setStatusTip(u8("从本页开始朗读，再按一次停止"));
    action_->setData(int(cmd::ReadAloud));
    connect(action_, &QAction::triggered, this, [this] { toggleReadAloud(); });
    buildPanel();
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (controller_)
            controller_->tick();
        updatePanel();
    });
}

CSpeechUi::~CSpeechUi()
{
    // The controller first (it cancels what the engine speaks), then the
    // engine, which stops posting to this object.
    controller_.reset();
    engine_.reset();
}

void CSpeechUi::buildPanel()
{
    panel_ = new QToolBar(u8("朗读"), frame_);
    panel_->setObjectName("speechPanel");
    panel_->setMovable(false);
    panel_->setFloatable(false);
    panel_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addPanelButtons();
    panel_->addSeparator();

    // Each label names the control after it for assistive technology (as its
    // buddy), and each control has that name of its own as well.
    const QSettings settings("Paivo", "Paivo");
    addRateControl(settings);
    addVoiceControl(settings);
    addSleepControl();
    panel_->addSeparator();

    state_ = new QLabel(panel_);
    state_->setObjectName("speechState");
    panel_->addWidget(state_);

    // The button the toolbar has for the controls that do not fit shows
    // no words: a name for assistive technology.
    for (QToolButton* button : panel_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (button->text().isEmpty() && button->accessibleName().isEmpty())
            button->setAccessibleName(u8("更多"));

    frame_->addToolBar(Qt::BottomToolBarArea, panel_);
    panel_->hide();
}

// 暂停 and 停止, which never take the focus from the page.
void CSpeechUi::addPanelButtons()
{
    pauseButton_ = new QToolButton(panel_);
    pauseButton_->setObjectName("speechPause");
    pauseButton_->setText(u8("暂停 (空格)"));
    pauseButton_->setFocusPolicy(Qt::NoFocus);
    connect(pauseButton_, &QToolButton::clicked, this, [this] { togglePause(); });
    panel_->addWidget(pauseButton_);
    auto* stopButton = new QToolButton(panel_);
    stopButton->setObjectName("speechStop");
    stopButton->setText(u8("停止 (Esc)"));
    stopButton->setFocusPolicy(Qt::NoFocus);
    connect(stopButton, &QToolButton::clicked, this, [this] { stop(); });
    panel_->addWidget(stopButton);
}

// 语速: the rate, kept in the settings.
void CSpeechUi::addRateControl(const QSettings& settings)
{
    auto* rateLabel = new QLabel(u8(" 语速 "), panel_);
    panel_->addWidget(rateLabel);
    rate_ = new QSlider(Qt::Horizontal, panel_);
    rateLabel->setBuddy(rate_);
    rate_->setObjectName("speechRate");
    rate_->setAccessibleName(u8("语速"));
    rate_->setRange(-100, 100);
    rate_->setSingleStep(kRateStep);
    rate_->setPageStep(2 * kRateStep);
    rate_->setFixedWidth(140);
    rate_->setFocusPolicy(Qt::ClickFocus);
    rate_->setValue(settings.value(kRateKey, 0).toInt());
    connect(rate_, &QSlider::valueChanged, this, [this](int value) {
        QSettings("Paivo", "Paivo").setValue(kRateKey, value);
        if (controller_)
            controller_->setRate(value);
    });
    connect(rate_, &QSlider::sliderReleased, this, [this] { returnFocus(); });
    panel_->addWidget(rate_);
}

// 声音: the default voice or the one chosen (kept in the settings); the
// engine's list is asked for when the box first opens.
void CSpeechUi::addVoiceControl(const QSettings& settings)
{
    auto* voiceLabel = new QLabel(u8(" 声音 "), panel_);
    panel_->addWidget(voiceLabel);
    auto* voiceBox = new VoiceBox(panel_);
    voiceLabel->setBuddy(voiceBox);
    voiceBox->beforeFirstPopup = [this] {
        if (!controller_)
            return;
        voices_->addItem(u8("正在读取声音列表…"));
        qobject_cast<QStandardItemModel*>(voices_->model())->item(voices_->count() - 1)->setEnabled(false);
        controller_->requestVoices();
    };
    voices_ = voiceBox;
    voices_->setObjectName("speechVoice");
    voices_->setAccessibleName(u8("声音"));
    voices_->setFocusPolicy(Qt::ClickFocus);
    voices_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    voices_->addItem(u8("默认（按书的语言）"), QString());
    const QString chosen = settings.value(kVoiceKey).toString();
    if (!chosen.isEmpty()) {
        voices_->addItem(chosen, chosen);
        voices_->setCurrentIndex(1);
    }
    connect(voices_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const QString name = voices_->itemData(index).toString();
        QSettings("Paivo", "Paivo").setValue(kVoiceKey, name);
        if (controller_)
            controller_->setVoice(name.toStdString());
        returnFocus();
    });
    panel_->addWidget(voices_);
}

// 定时: stop after some minutes or at the chapter's end.
void CSpeechUi::addSleepControl()
{
    auto* sleepLabel = new QLabel(u8(" 定时 "), panel_);
    panel_->addWidget(sleepLabel);
    sleep_ = new QComboBox(panel_);
    sleepLabel->setBuddy(sleep_);
    sleep_->setObjectName("speechSleep");
    sleep_->setAccessibleName(u8("定时"));
    sleep_->setFocusPolicy(Qt::ClickFocus);
    sleep_->addItem(u8("不定时"), 0);
    for (int minutes : SpeechController::kSleepChoices)
        sleep_->addItem(u8("%1 分钟").arg(minutes), minutes);
    sleep_->addItem(u8("本章结束"), -1);
    connect(sleep_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        if (controller_) {
            const int minutes = sleep_->itemData(index).toInt();
            if (minutes < 0)
                controller_->sleepAtChapterEnd();
            else
                controller_->sleepAfter(minutes);
        }
        updatePanel();
        returnFocus();
    });
    panel_->addWidget(sleep_);
}

void CSpeechUi::ensureController()
{
    if (controller_)
        return;
    platform::SpeechPoster post = [this](std::function<void()> task) {
        // Queued to this object: dropped should it be gone by then.
        platform::postToThreadOf(this, std::move(task));
    };
    if (engineFactory())
        engine_ = engineFactory()(post);
    else
        engine_ = std::make_unique<platform::SpeechDispatcherEngine>(post);
    controller_ = std::make_unique<SpeechController>(reader_, *engine_);
    controller_->setObserver(this);
    controller_->setRate(rate_->value());
    controller_->setVoice(voices_->currentData().toString().toStdString());
}

void CSpeechUi::toggleReadAloud()
{
    if (active()) {
        stop();
        return;
    }
    ensureController();
    if (!controller_->start()) {
        showStatus(u8("本页之后没有可以朗读的文字"));
        updatePanel();
        return;
    }
    sleep_->setCurrentIndex(0);
    tick_.start();
    updatePanel();
}

void CSpeechUi::togglePause()
{
    if (controller_)
        controller_->togglePause();
}

void CSpeechUi::stop()
{
    if (controller_)
        controller_->stop();
}

void CSpeechUi::returnFocus() { view_->setFocus(Qt::OtherFocusReason); }

void CSpeechUi::showStatus(const QString& text) { frame_->statusBar()->showMessage(text, kStatusMs); }

void CSpeechUi::updatePanel()
{
    const bool on = active();
    action_->setChecked(on);
    if (!on) {
        tick_.stop();
        panel_->hide();
        return;
    }
    panel_->show();
    using State = SpeechController::State;
    const State state = controller_->state();
    pauseButton_->setText(state == State::Paused ? u8("继续 (空格)") : u8("暂停 (空格)"));
    QString text = state == State::Starting ? u8("正在启动朗读…")
                   : state == State::Paused ? u8("已暂停")
                                            : u8("正在朗读");
    const int64_t left = controller_->sleepLeftMs();
    if (left >= 0)
        text += u8(" · %1 后停止").arg(clock(left));
    else if (controller_->sleepsAtChapterEnd())
        text += u8(" · 读完本章后停止");
    state_->setText(text);
}

void CSpeechUi::fillVoices(const std::vector<platform::SpeechVoice>& voices)
{
    std::vector<platform::SpeechVoice> sorted = voices;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const bool ca = isChineseVoice(a);
        const bool cb = isChineseVoice(b);
        return ca != cb ? ca : a.name < b.name;
    });
    const QString current = voices_->currentData().toString();
    voices_->clear();
    voices_->addItem(u8("默认（按书的语言）"), QString());
    for (const platform::SpeechVoice& v : sorted) {
        const QString name = QString::fromStdString(v.name);
        voices_->addItem(name, name);
        voices_->setItemData(voices_->count() - 1, QString::fromStdString(v.language), Qt::ToolTipRole);
    }
    int index = voices_->findData(current);
    if (index < 0 && !current.isEmpty()) {
        voices_->addItem(current, current); // chosen before, not listed now
        index = voices_->count() - 1;
    }
    voices_->setCurrentIndex(index < 0 ? 0 : index);
}

// ---- What the controller tells ------------------------------------------------

void CSpeechUi::speechStateChanged()
{
    if (!active() && controller_) {
        using Reason = SpeechController::StopReason;
        switch (controller_->lastStopReason()) {
        case Reason::SleepTimer:
            showStatus(u8("定时已到，朗读停止"));
            break;
        case Reason::EndOfChapter:
            showStatus(u8("本章读完，朗读停止"));
            break;
        case Reason::EndOfBook:
            showStatus(u8("全书读完"));
            break;
        default:
            break;
        }
    }
    updatePanel();
}

void CSpeechUi::speechFailed(const bs::wstring& reason)
{
    updatePanel();
    if (failure_)
        return; // one message at a time
    failure_ = new QMessageBox(QMessageBox::Warning, u8("朗读"), toQString(reason), QMessageBox::Ok, frame_);
    failure_->setObjectName("speechFailure");
    failure_->setAttribute(Qt::WA_DeleteOnClose);
    failure_->setModal(false); // the reader goes on reading while it shows
    failure_->show();
}

void CSpeechUi::speechVoicesListed(const std::vector<platform::SpeechVoice>& voices) { fillVoices(voices); }
