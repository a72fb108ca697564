#pragma once
// CSpeechUi: reading aloud in the reader window. It owns the speech engine
// and the controller (made on the first 朗读), the checkable 朗读 action the
// Options menu, the toolbar and the view's menu share (F5), and the small
// panel at the bottom of the window shown while speech is on: pause/resume,
// stop, rate, voice, sleep timer and what speech is doing. The rate and the
// voice chosen are kept in the toolkit's settings; the voices are listed the
// first time their list is opened.
//
// The engine's reports reach the controller through this object's event
// loop; a timer ticks the controller once a second while speech is on.

#include "session/SpeechController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class Reader;
class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMessageBox;
class QSettings;
class QSlider;
class QToolBar;
class QToolButton;

class CSpeechUi : public QObject, public SpeechObserver {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<platform::SpeechEngine>(platform::SpeechPoster)>;
    // The engine made on the first 朗读; speech-dispatcher unless a test
    // installs another. An empty factory restores the default.
    static void setEngineFactory(EngineFactory factory);

    // The action and the panel, the panel added to the frame's bottom; the
    // reading view gets the keyboard back after the panel was used.
    CSpeechUi(Reader& reader, QMainWindow* frame, QWidget* view);
    ~CSpeechUi() override;

    QAction* readAloudAction() const { return action_; }
    QToolBar* panel() const { return panel_; }
    // Null before the first 朗读.
    SpeechController* controller() const { return controller_.get(); }
    bool active() const { return controller_ && controller_->active(); }

    // The key F5 and the 朗读 commands: start at the page on screen, or stop.
    void toggleReadAloud();
    // Space while speaking.
    void togglePause();
    // Esc while speaking.
    void stop();

    static constexpr int kTickMs = 1000;

private:
    Reader& reader_;
    void ensureController();
    // The panel: its buttons, then the rate, the voice and the sleep timer.
    void buildPanel();
    void addPanelButtons();
    void addRateControl(const QSettings& settings);
    void addVoiceControl(const QSettings& settings);
    void addSleepControl();
    void updatePanel();
    void fillVoices(const std::vector<platform::SpeechVoice>& voices);
    void showStatus(const QString& text);
    void returnFocus();

    void speechStateChanged() override;
    void speechFailed(const bs::wstring& reason) override;
    void speechVoicesListed(const std::vector<platform::SpeechVoice>& voices) override;

    QMainWindow* frame_;
    QWidget* view_;
    std::unique_ptr<platform::SpeechEngine> engine_;
    std::unique_ptr<SpeechController> controller_;
    QAction* action_ = nullptr;
    QToolBar* panel_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QSlider* rate_ = nullptr;
    QComboBox* voices_ = nullptr;
    QComboBox* sleep_ = nullptr;
    QLabel* state_ = nullptr;
    QPointer<QMessageBox> failure_;
    QTimer tick_;
};
