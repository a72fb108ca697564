#include "ui/DlgProcCtrl.h"

#include "book/BookText.h"
#include "render/PageRenderer.h"
#include "session/Reader.h"
#include "session/ReadingSession.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

CDlgProcCtrl* single = nullptr;

constexpr double kPercentPerStep = 0.01;
constexpr double kFractionPerStep = 0.0001;
// Width of the slider: room to place the reader finely.
constexpr int kSliderWidthChars = 60;

int saturateToInt(double v)
{
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v); // truncated toward zero
}

// Exponents are read up to this size: far beyond the range of a double.
constexpr int64_t kExponentCap = 100000;

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Units of the book on screen, 0 when there is none. Taken at every move, so
// that a dialog left open across a change of book places the reader in the
// book now on screen.
uint64_t bookUnits(const BookText& book)
{
    if (book.path.length() < 2)
        return 0;
    return book.text.length();
}

} // namespace

namespace progress {

int64_t trackPositionFor(int pageStart, uint64_t total)
{
    return total ? int64_t(pageStart) * kSteps / int64_t(total) : 0;
}

QString percentText(int64_t trackPosition)
{
    return QString::asprintf("%4.2f", double(trackPosition) * kPercentPerStep);
}

int startFromTrack(int trackPosition, uint64_t total)
{
    return saturateToInt(double(int64_t(trackPosition) * int64_t(total)) * kFractionPerStep);
}

int trackFromPercent(double percent)
{
    const double position = std::trunc(percent * 100.0);
    return position <= 0 ? 0 : position >= kSteps ? kSteps : int(position);
}

int startFromPercent(double percent, uint64_t total)
{
    return saturateToInt(double(total) * percent * kPercentPerStep);
}

double leadingNumber(const QString& text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n && text[i].isSpace())
        ++i;
    std::string number; // the matched number, without a plus sign
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    if (negative)
        number += '-';
    // The decimal order of the first significant digit, for a number beyond
    // the range of a double.
    int64_t order = 0;
    int digits = 0;
    bool significant = false;
    for (; i < n && isAsciiDigit(text[i]); ++i, ++digits) {
        number += char(text[i].unicode());
        significant = significant || text[i] != u'0';
        order += significant ? 1 : 0;
    }
    if (i < n && text[i] == u'.') {
        number += '.';
        for (++i; i < n && isAsciiDigit(text[i]); ++i, ++digits) {
            number += char(text[i].unicode());
            if (!significant && text[i] == u'0')
                --order;
            significant = significant || text[i] != u'0';
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only with at least one digit.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        const bool down = j < n && text[j] == u'-';
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && isAsciiDigit(text[j])) {
            int64_t exponent = 0;
            for (; j < n && isAsciiDigit(text[j]); ++j)
                exponent = std::min<int64_t>(exponent * 10 + (text[j].unicode() - u'0'), kExponentCap);
            number += down ? "e-" : "e";
            number += std::to_string(exponent);
            order += down ? -exponent : exponent;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) // HUGE_VAL when too large, 0 when too small
        value = order > 0 ? (negative ? -HUGE_VAL : HUGE_VAL) : (negative ? -0.0 : 0.0);
    return value;
}

} // namespace progress

CDlgProcCtrl::CDlgProcCtrl(Reader& reader, QWidget* parent) : QDialog(parent), reader_(reader)
{
    single = this;
    setObjectName("progressDialog");
    setWindowTitle(QString::fromUtf8("进度控制"));

    slider_ = new QSlider(Qt::Horizontal);
    slider_->setRange(0, progress::kSteps);
    slider_->setTickInterval(progress::kTickInterval);
    slider_->setTickPosition(QSlider::TicksBothSides);
    slider_->setPageStep(progress::kPageStep);
    slider_->setMinimumWidth(slider_->fontMetrics().averageCharWidth() * kSliderWidthChars);
    percent_ = new QLineEdit;
    percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("100.00 ")) * 3 / 2);
    go_ = new QPushButton(QString::fromUtf8("跳转"));
    go_->setObjectName("goButton");
    // Enter, in the field or anywhere in the dialog, jumps as the button does.
    go_->setDefault(true);

    auto* row = new QHBoxLayout(this);
    row->addWidget(slider_, 1);
    row->addWidget(percent_);
    row->addWidget(new QLabel(QStringLiteral("%")));
    row->addWidget(go_);

    // The reader's place in the book on screen, when there is one.
    const uint64_t total = bookUnits(reader_.book());
    if (total) {
        const int64_t position = progress::trackPositionFor(reader_.renderer().pageStart, total);
        slider_->setValue(int(std::clamp<int64_t>(position, 0, progress::kSteps)));
        percent_->setText(progress::percentText(position));
    }
    connect(slider_, &QSlider::valueChanged, this, &CDlgProcCtrl::onSliderMoved);
    connect(go_, &QPushButton::clicked, this, &CDlgProcCtrl::go);
}

CDlgProcCtrl::~CDlgProcCtrl()
{
    if (single == this)
        single = nullptr;
}

CDlgProcCtrl* CDlgProcCtrl::instance() { return single; }

void CDlgProcCtrl::onSliderMoved(int position)
{
    percent_->setText(progress::percentText(position));
    moveReaderTo(progress::startFromTrack(position, bookUnits(reader_.book())));
}

void CDlgProcCtrl::go()
{
    const double percent = progress::leadingNumber(percent_->text());
    {
        // Placing the thumb is not a move of its own.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(progress::trackFromPercent(percent));
    }
    moveReaderTo(progress::startFromPercent(percent, bookUnits(reader_.book())));
}

void CDlgProcCtrl::moveReaderTo(int position)
{
    // The first move while the dialog is open is the jump the way back
    // returns from; the rest of the drag only moves.
    if (jumped_) {
        reader_.session().moveTo(position);
    } else {
        jumped_ = true;
        reader_.session().goTo(position);
    }
}

void CDlgProcCtrl::closeEvent(QCloseEvent* event)
{
    // The caption's close button ends the dialog for good.
    event->accept();
    if (single == this)
        single = nullptr;
    deleteLater();
}
